#pragma once

#include "store/Tavo.PDV.Base.DAO.h"

#include <QList>

namespace tavo {

// Ticket code of a sale: point of sale, ticket type, event and sale id in
// decimal, then the moment of the sale as whole seconds since 1970 with the
// local wall-clock time read as universal time (a moment given in another
// zone is first read on the local clock); no separators.
QString BuildVendaEan(qint64 povId, qint64 ingId, qint64 eveId, qint64 venId, const QDateTime& moment);

// Sale rows (one per ticket) and the box rows used by the box sale.
class TPDVVendaDAO : public TPDVBaseDAO {
public:
    TPDVVendaDAO();

    TTavoRecordSet& Venda() { return *m_venda; }
    TTavoRecordSet& Camarote() { return *m_camarote; }

    void AfterInsert(TTavoRecordSet& recordSet, TTavoRow& row) override;

    void FilterVendasOffline();
    // Raises "Não foi possível localizar o camarote na base de dados do sistema." when no box has that id.
    void FilterCamarotePorId(qint64 id);
    void UpdateVendaToImpressa(qint64 id);

    // Copies of a sale (copy number 0 for a ticket type without copies).
    // The print form tells for each copy whether it came out (VIA_IMPRESSA
    // "S"/"N"; every copy of a sale marked printed counts) and the print job
    // it waits on (VVI_TRABALHO, VVI_IMPRESSORA; null when none).
    //
    // The job a copy was just given to, committed at once.
    void RegistrarTrabalhoDaVia(qint64 venId, qint64 numero, const QString& impressora, qint64 trabalho);
    // The copy came out: marked printed, its job forgotten, and the sale
    // marked printed when every copy its ticket type prints has come out;
    // one transaction. Harmless twice.
    void UpdateViaToImpressa(qint64 venId, qint64 numero);
    // The copy's job ended without printing it: the copy waits on nothing.
    void LiberarViaDoTrabalho(qint64 venId, qint64 numero);
    // Copies still waiting on a job: VVI_VEN_ID, VVI_NUMERO, VVI_TRABALHO, VVI_IMPRESSORA.
    std::vector<TTavoRow> FindViasAguardandoTrabalho();
    // Sales stored but never (wholly) printed.
    int CountVendasNaoImpressas();

    // Print form: one row per printed copy of each ticket.
    std::vector<TTavoRow> FindUltimasVendasByIds(const QList<qint64>& ids);
    // How many of these sales are marked printed.
    int CountVendasImpressasByIds(const QList<qint64>& ids);
    std::vector<TTavoRow> FindVendasNaoImpressas();
    std::vector<TTavoRow> FindVendasByPeriodo(const QDateTime& inicio, const QDateTime& fim);
    // Report form: reportable tickets, printed or not yet printed (their cash
    // credits count in the cash report); event only when > 0, period only
    // when both are valid.
    std::vector<TTavoRow> FindVendasImpressasByEvento(qint64 eventoId, const QDateTime& inicio, const QDateTime& fim);
    std::vector<TTavoRow> FindCamarotesVendidosByEvento(qint64 eventoId, const QDateTime& inicio, const QDateTime& fim);
    // Box print form: one row per box copy.
    std::vector<TTavoRow> FindVendasCamarotesByIds(const QList<qint64>& ids);
    std::vector<TTavoRow> FindVendasCamarotesByPeriodo(const QDateTime& inicio, const QDateTime& fim);

private:
    TTavoRecordSet* m_venda;
    TTavoRecordSet* m_camarote;
};

} // namespace tavo
