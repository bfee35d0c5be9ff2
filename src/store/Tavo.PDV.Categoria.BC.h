#pragma once

#include "framework/Tavo.Base.BC.h"
#include "store/Tavo.PDV.Categoria.DAO.h"
#include "store/Tavo.PDV.MergeTable.h"
#include "web/Tavo.Web.DTO.h"

namespace tavo {

// Keeps the categories of the downloaded events.
class TPDVCategoriaBC : public TPDVBaseBC<TPDVCategoriaDAO> {
public:
    using TPDVBaseBC<TPDVCategoriaDAO>::TPDVBaseBC;

    // Updates the category's row or inserts it with the server's id; an
    // unchanged row is not written. Does nothing for a null record. Runs
    // inside the caller's transaction.
    void Save(const TCategoriaDTO* pCategoria);

    // The merge table of CATEGORIA, and a category as a row of it.
    TPDVMergeTable Table();
    static TPDVMergeTable::Row ToRow(const TPDVMergeTable& table, const TCategoriaDTO& pCategoria);
};

} // namespace tavo
