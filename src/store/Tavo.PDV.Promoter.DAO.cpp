/*
 * Registers the PROMOTER table as the `Promoter` record set, with the columns `TPDVTabelas` lists
 * for it.
 */
#include "store/Tavo.PDV.Promoter.DAO.h"

#include "store/Tavo.PDV.Tabelas.h"

namespace tavo {

TPDVPromoterDAO::TPDVPromoterDAO()
{
    m_promoter = &AddRecordSet(QStringLiteral("Promoter"), QStringLiteral("PROMOTER"),
                               TPDVTabelas::Campos(QStringLiteral("PROMOTER")));
}

} // namespace tavo
