#include "store/Tavo.PDV.Categoria.BC.h"

namespace tavo {

void TPDVCategoriaBC::Save(const TCategoriaDTO* pCategoria)
{
    if (!pCategoria)
        return;
    TTavoRecordSet& categoria = GetPersistence().Categoria();
    GetPersistence().FilterById(&categoria, pCategoria->id);
    if (categoria.IsEmpty()) {
        categoria.Insert();
    } else {
        categoria.First();
        categoria.Edit();
    }
    TTavoRow& row = categoria.Current();
    row.Set(QStringLiteral("CAT_ID"), pCategoria->id);
    row.Set(QStringLiteral("CAT_DESCRICAO"), pCategoria->descricao);
    categoria.Post();
}

} // namespace tavo
