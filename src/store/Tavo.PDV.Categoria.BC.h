#pragma once

#include "framework/Tavo.Base.BC.h"
#include "store/Tavo.PDV.Categoria.DAO.h"
#include "web/Tavo.Web.DTO.h"

namespace tavo {

// Keeps the categories of the downloaded events.
class TPDVCategoriaBC : public TPDVBaseBC<TPDVCategoriaDAO> {
public:
    using TPDVBaseBC<TPDVCategoriaDAO>::TPDVBaseBC;

    // Updates the category's row or inserts it with the server's id. Does
    // nothing for a null record. Runs inside the caller's transaction.
    void Save(const TCategoriaDTO* pCategoria);
};

} // namespace tavo
