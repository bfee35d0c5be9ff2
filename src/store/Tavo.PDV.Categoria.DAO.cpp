/*
 * Registers CATEGORIA as the module's one record set, with the columns the table list gives.
 */
#include "store/Tavo.PDV.Categoria.DAO.h"

#include "store/Tavo.PDV.Tabelas.h"

namespace tavo {

TPDVCategoriaDAO::TPDVCategoriaDAO()
{
    m_categoria = &AddRecordSet(QStringLiteral("Categoria"), QStringLiteral("CATEGORIA"),
                                TPDVTabelas::Campos(QStringLiteral("CATEGORIA")));
}

} // namespace tavo
