#pragma once

#include "server/Tavo.Server.Base.DAO.h"

namespace tavo {

// Sales in the venue database: the record set `Venda` (VENDA joined with its
// ticket type in INGRESSO). New rows take their key from "SEQ_VEN_ID" and
// start with VEN_ONLINE = 0 and VEN_QTDE_LIDA = 0 (not yet sent to the web by
// the collecting application). A row already used at the entrance
// (VEN_CHECKIN = 1) is never updated, not even by a delivery racing the
// check-in.
class TServerVendaDAO : public TServerBaseDAO {
public:
    explicit TServerVendaDAO(TServerConnection* connection = nullptr);

    TServerRecordSet& Venda() { return *m_venda; }

    // `Venda` := the rows whose VEN_EAN is `barCode`, oldest first. An empty
    // barcode raises EServerVendaDAOException.
    void FilterVendaByBarCode(const QString& barCode);

    using TServerBaseDAO::AfterInsert;
    void AfterInsert(TServerRecordSet& recordSet, TTavoRow& row) override;

private:
    TServerRecordSet* m_venda;
};

} // namespace tavo
