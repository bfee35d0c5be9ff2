#include "store/Tavo.PDV.Categoria.DAO.h"

namespace tavo {

TPDVCategoriaDAO::TPDVCategoriaDAO()
{
    m_categoria = &AddRecordSet(QStringLiteral("Categoria"), QStringLiteral("CATEGORIA"),
                                {{QStringLiteral("CAT_ID"), true, true}, {QStringLiteral("CAT_DESCRICAO"), false, true}});
}

} // namespace tavo
