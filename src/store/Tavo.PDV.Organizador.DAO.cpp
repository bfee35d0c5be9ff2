/*
 * Registers the ORGANIZADOR record set, taking its fields from TPDVTabelas::Campos.
 */
#include "store/Tavo.PDV.Organizador.DAO.h"

#include "store/Tavo.PDV.Tabelas.h"

namespace tavo {

TPDVOrganizadorDAO::TPDVOrganizadorDAO()
{
    m_organizador = &AddRecordSet(QStringLiteral("Organizador"), QStringLiteral("ORGANIZADOR"),
                                  TPDVTabelas::Campos(QStringLiteral("ORGANIZADOR")));
}

} // namespace tavo
