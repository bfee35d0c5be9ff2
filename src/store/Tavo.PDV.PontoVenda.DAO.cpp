/*
 * Registers the PONTO_VENDA table as the `PontoVenda` record set, with the columns `TPDVTabelas`
 * lists for it.
 */
#include "store/Tavo.PDV.PontoVenda.DAO.h"

#include "store/Tavo.PDV.Tabelas.h"

namespace tavo {

TPDVPontoVendaDAO::TPDVPontoVendaDAO()
{
    m_pontoVenda = &AddRecordSet(QStringLiteral("PontoVenda"), QStringLiteral("PONTO_VENDA"),
                                 TPDVTabelas::Campos(QStringLiteral("PONTO_VENDA")));
}

} // namespace tavo
