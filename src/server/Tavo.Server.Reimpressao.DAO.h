#pragma once

#include "server/Tavo.Server.Base.DAO.h"

namespace tavo {

// Reprinted tickets in the venue database: the record set
// `IngressoReimpressao` (INGRESSO_REIMPRESSAO joined with its ticket type and
// event). New rows take their key from "SEQ_IRE_ID" and start with
// IRE_ONLINE = 0 (not yet sent to the web by the collecting application).
class TServerReimpressaoDAO : public TServerBaseDAO {
public:
    explicit TServerReimpressaoDAO(TServerConnection* connection = nullptr);

    TServerRecordSet& IngressoReimpressao() { return *m_ingressoReimpressao; }

    using TServerBaseDAO::AfterInsert;
    void AfterInsert(TServerRecordSet& recordSet, TTavoRow& row) override;

private:
    TServerRecordSet* m_ingressoReimpressao;
};

} // namespace tavo
