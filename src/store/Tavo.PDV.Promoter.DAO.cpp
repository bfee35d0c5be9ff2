#include "store/Tavo.PDV.Promoter.DAO.h"

namespace tavo {

TPDVPromoterDAO::TPDVPromoterDAO()
{
    m_promoter = &AddRecordSet(QStringLiteral("Promoter"), QStringLiteral("PROMOTER"),
                               {{QStringLiteral("PRO_ID"), true, true},
                                {QStringLiteral("PRO_CPF"), false, true},
                                {QStringLiteral("PRO_NOME"), false, true},
                                {QStringLiteral("PRO_FONE")},
                                {QStringLiteral("PRO_EMAIL")}});
}

} // namespace tavo
