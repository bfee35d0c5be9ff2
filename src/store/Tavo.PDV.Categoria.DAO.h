#pragma once

#include "store/Tavo.PDV.Base.DAO.h"

namespace tavo {

// Event categories as the central service publishes them (CATEGORIA).
class TPDVCategoriaDAO : public TPDVBaseDAO {
public:
    TPDVCategoriaDAO();

    TTavoRecordSet& Categoria() { return *m_categoria; }

    // Downloaded rows keep the server's key: nothing to fill on insert.
    void AfterInsert(TTavoRecordSet&, TTavoRow&) override {}

private:
    TTavoRecordSet* m_categoria;
};

} // namespace tavo
