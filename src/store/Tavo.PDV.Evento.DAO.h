#pragma once

#include "store/Tavo.PDV.Base.DAO.h"

#include <QList>

namespace tavo {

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
