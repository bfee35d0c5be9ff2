#include "store/Tavo.PDV.Organizador.DAO.h"

namespace tavo {

TPDVOrganizadorDAO::TPDVOrganizadorDAO()
{
    m_organizador = &AddRecordSet(QStringLiteral("Organizador"), QStringLiteral("ORGANIZADOR"),
                                  {{QStringLiteral("ORG_ID"), true, true},
                                   {QStringLiteral("ORG_NOME"), false, true},
                                   {QStringLiteral("ORG_CPFCNPJ")},
                                   {QStringLiteral("ORG_RESPONSAVEL")},
                                   {QStringLiteral("ORG_EMAIL")},
                                   {QStringLiteral("ORG_FONE")},
                                   {QStringLiteral("ORG_CABECALHO")},
                                   {QStringLiteral("ORG_LOGO_CABECALHO")}});
}

} // namespace tavo
