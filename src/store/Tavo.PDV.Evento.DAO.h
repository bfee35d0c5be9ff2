#pragma once

#include "store/Tavo.PDV.Base.DAO.h"

#include <QByteArray>
#include <QList>
#include <optional>

namespace tavo {

// The published version of the event list the catalogue was last merged from:
// the service's tag, the digest of the body and the program that merged it.
struct TCatalogoVersao {
    QByteArray etag;
    QByteArray resumo;
    QString programa;

    bool operator==(const TCatalogoVersao&) const = default;
};

// The event catalogue of the point of sale: events (EVENTO), their ticket
// types (INGRESSO) with print copies (INGRESSO_VIA), and their boxes
// (CAMAROTE) with print copies (CAMAROTE_VIA). Rows keep the server's ids;
// what the server stops publishing is marked excluded ("S"), never deleted.
class TPDVEventoDAO : public TPDVBaseDAO {
public:
    TPDVEventoDAO();

    TTavoRecordSet& Evento() { return *m_evento; }
    TTavoRecordSet& Ingresso() { return *m_ingresso; }
    TTavoRecordSet& Via() { return *m_via; }
    TTavoRecordSet& Camarote() { return *m_camarote; }
    TTavoRecordSet& CamaroteVia() { return *m_camaroteVia; }

    // Detail sets opened on the rows of one master row.
    void FilterIngressosByEvento(qint64 pEveId);
    void FilterViasByIngresso(qint64 pIngId);
    void FilterCamarotesByEvento(qint64 pEveId);
    void FilterCamaroteViasByCamarote(qint64 pCamId);

    // Defaults of new rows: EventoAfterInsert, IngressoAfterInsert,
    // ViaAfterInsert, CamaroteAfterInsert and CamaroteViaAfterInsert.
    void AfterInsert(TTavoRecordSet& recordSet, TTavoRow& row) override;

    // Each marks every row whose key is not in the list as excluded ("S"), in
    // one UPDATE with the ids bound; an empty list stands for the single id 0,
    // so every row is marked. Runs inside the caller's transaction, if any.
    void UpdateEventosParaExluidoNotInIds(const QList<qint64>& pIds);
    void UpdateIngressosParaExluidoNotInIds(const QList<qint64>& pIds);
    void UpdateCamarotesParaExluidoNotInIds(const QList<qint64>& pIds);

    // Marks every event, ticket type and box excluded, in a transaction of its
    // own; a failure rolls back and reaches the caller unchanged.
    void UpdateTodosParaExcluido();

    // The stored version; nothing once any catalogue row was written after
    // the merge that stored it (the schema's triggers delete it).
    std::optional<TCatalogoVersao> SelectVersaoCatalogo();
    // Replaces the stored version, inside the caller's transaction: called
    // by the merge after its last write.
    void UpdateVersaoCatalogo(const TCatalogoVersao& pVersao);
    // The service now tags the stored version (digest `pResumo`) with
    // `pEtag`; nothing when that version is no longer stored.
    void UpdateEtagCatalogo(const QByteArray& pResumo, const QByteArray& pEtag);

private:
    void EventoAfterInsert(TTavoRow& row);
    void IngressoAfterInsert(TTavoRow& row);
    void ViaAfterInsert(TTavoRow& row);
    void CamaroteAfterInsert(TTavoRow& row);
    void CamaroteViaAfterInsert(TTavoRow& row);

    void UpdateParaExcluidoNotInIds(const QString& table, const QString& flagColumn, const QString& keyColumn,
                                    const QList<qint64>& ids);

    TTavoRecordSet* m_evento;
    TTavoRecordSet* m_ingresso;
    TTavoRecordSet* m_via;
    TTavoRecordSet* m_camarote;
    TTavoRecordSet* m_camaroteVia;
};

} // namespace tavo
