#pragma once

#include "store/Tavo.PDV.Base.DAO.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <optional>

namespace tavo {

// A flag maintenance that failed (and was rolled back as a whole).
TAVO_DECLARE_EXCEPTION(EPDVRelatorioDAOException, ETavoBaseDAOException);

// Price kinds a ticket is sold with; the sale's cash credit names the ticket
// type followed by the kind in parentheses ("PISTA (NORMAL)").
QStringList PrecoTipos();

// The history text of the cash credit a ticket sale records: the ticket
// type's description and the price kind, both in upper case.
QString HistoricoCreditoVenda(const QString& ingDescricao, const QString& vendaTipo);

// Opening and closing moments of a cash control.
struct TPeriodoControle {
    QDateTime abertura;
    QDateTime fechamento;
};

// What the reports read and change besides the sale and cash rows: the events
// listed for reports, the texts of sale credits (to group them), and the
// report flags of movements, sales and boxes.
class TPDVRelatorioDAO : public TPDVBaseDAO {
public:
    TPDVRelatorioDAO();

    // Events that may be reported on: open, cancelled or finished, not
    // excluded, still flagged for reports; newest first.
    TTavoRecordSet& Evento() { return *m_evento; }
    void FilterEventosRelatorio();
    // The event leaves the reports (EVE_RELATORIO = 0).
    void UpdateEventoForaDosRelatorios(qint64 pEventoId);

    // The history texts of the credits that sales record, per event: every
    // ticket type with every price kind, and every box (its description in
    // upper case). Read once per report, so that grouping costs no query per
    // movement and no history text ever becomes part of a statement.
    QHash<qint64, QSet<QString>> FindHistoricosDeVendaPorEvento();

    // Opening moment of the newest cash control still open (any event).
    std::optional<QDateTime> FindAberturaUltimoControleAberto();
    // The newest closed cash control (any event).
    std::optional<TPeriodoControle> FindUltimoControleFechado();

    // Movements, sales and boxes dated before `pMomento` leave the reports;
    // those from `pMomento` on return. One transaction: all flags or none.
    void UpdateRelatoriosAPartirDe(const QDateTime& pMomento);
    // Movements, sales and boxes dated between the two moments (both
    // included) return to the reports; all others leave them. One transaction.
    void UpdateRelatoriosNoPeriodo(const QDateTime& pInicio, const QDateTime& pFim);

private:
    TTavoRecordSet* m_evento;
};

} // namespace tavo
