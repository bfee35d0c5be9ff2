#include "store/Tavo.PDV.PontoVenda.DAO.h"

namespace tavo {

TPDVPontoVendaDAO::TPDVPontoVendaDAO()
{
    m_pontoVenda = &AddRecordSet(QStringLiteral("PontoVenda"), QStringLiteral("PONTO_VENDA"),
                                 {{QStringLiteral("POV_ID"), true, true},
                                  {QStringLiteral("POV_DESCRICAO"), false, true},
                                  {QStringLiteral("POV_SITUACAO"), false, true},
                                  {QStringLiteral("POV_RESPONSAVEL")},
                                  {QStringLiteral("POV_EMAIL")},
                                  {QStringLiteral("POV_FONE")},
                                  {QStringLiteral("POV_CEP")},
                                  {QStringLiteral("POV_ENDERECO")},
                                  {QStringLiteral("POV_COMPLEMENTO")},
                                  {QStringLiteral("POV_ENDNRO")},
                                  {QStringLiteral("POV_BAIRRO")},
                                  {QStringLiteral("POV_CIDADE")},
                                  {QStringLiteral("POV_UF")},
                                  {QStringLiteral("POV_APIKEY")},
                                  {QStringLiteral("POV_BILHETERIA")},
                                  {QStringLiteral("POV_PROMOTER")},
                                  {QStringLiteral("POV_CAIXA_OBRIGATORIO")}});
}

} // namespace tavo
