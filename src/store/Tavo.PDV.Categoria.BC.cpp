/*
 * Saves a downloaded category by mapping it onto a fresh row of the CATEGORIA merge table, whose
 * defaults from the DAO are all null, and letting the table write it.
 */
#include "store/Tavo.PDV.Categoria.BC.h"

namespace tavo {

TPDVMergeTable TPDVCategoriaBC::Table()
{
    TPDVCategoriaDAO& dao = GetPersistence();
    return dao.MergeTable(dao.Categoria());
}

TPDVMergeTable::Row TPDVCategoriaBC::ToRow(const TPDVMergeTable& table, const TCategoriaDTO& pCategoria)
{
    TPDVMergeTable::Row row = table.NewRow();
    row.Set(QStringLiteral("CAT_ID"), pCategoria.id);
    row.Set(QStringLiteral("CAT_DESCRICAO"), pCategoria.descricao);
    return row;
}

void TPDVCategoriaBC::Save(const TCategoriaDTO* pCategoria)
{
    if (!pCategoria)
        return;
    TPDVMergeTable table = Table();
    table.Save(ToRow(table, *pCategoria));
}

} // namespace tavo
