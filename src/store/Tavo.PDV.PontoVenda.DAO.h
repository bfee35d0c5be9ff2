#pragma once

#include "store/Tavo.PDV.Base.DAO.h"

namespace tavo {

// The single PONTO_VENDA row: the point of sale this terminal is bound to.
class TPDVPontoVendaDAO : public TPDVBaseDAO {
public:
    TPDVPontoVendaDAO();
    TTavoRecordSet& PontoVenda() { return *m_pontoVenda; }

    // Rows downloaded from the server keep the server's key: no local defaults.
    void AfterInsert(TTavoRecordSet&, TTavoRow&) override {}

private:
    TTavoRecordSet* m_pontoVenda;
};

} // namespace tavo
