#pragma once

#include "store/Tavo.PDV.Base.DAO.h"

namespace tavo {

// Event organizers as the central service publishes them (ORGANIZADOR).
class TPDVOrganizadorDAO : public TPDVBaseDAO {
public:
    TPDVOrganizadorDAO();

    TTavoRecordSet& Organizador() { return *m_organizador; }

    // Downloaded rows keep the server's key: nothing to fill on insert.
    void AfterInsert(TTavoRecordSet&, TTavoRow&) override {}

private:
    TTavoRecordSet* m_organizador;
};

} // namespace tavo
