#include "store/Tavo.PDV.Organizador.BC.h"

#include "framework/Tavo.Helpful.h"

namespace tavo {

bool IsServerTextEmpty(const QString& text) { return text.isEmpty() || text == QLatin1String("null"); }

void TPDVOrganizadorBC::Save(const TOrganizadorDTO* pOrganizador)
{
    if (!pOrganizador)
        return;
    TTavoRecordSet& organizador = GetPersistence().Organizador();
    GetPersistence().FilterById(&organizador, pOrganizador->id);
    if (organizador.IsEmpty()) {
        organizador.Insert();
    } else {
        organizador.First();
        organizador.Edit();
    }
    TTavoRow& row = organizador.Current();
    row.Set(QStringLiteral("ORG_ID"), pOrganizador->id);
    row.Set(QStringLiteral("ORG_NOME"), pOrganizador->nome);
    row.Set(QStringLiteral("ORG_CPFCNPJ"), pOrganizador->cpfCnpj);
    row.Set(QStringLiteral("ORG_RESPONSAVEL"), pOrganizador->responsavel);
    row.Set(QStringLiteral("ORG_EMAIL"), pOrganizador->email);
    row.Set(QStringLiteral("ORG_FONE"), pOrganizador->fone);

    row.SetNull(QStringLiteral("ORG_CABECALHO"));
    if (!IsServerTextEmpty(pOrganizador->impCabecalho))
        row.Set(QStringLiteral("ORG_CABECALHO"), pOrganizador->impCabecalho);

    row.SetNull(QStringLiteral("ORG_LOGO_CABECALHO"));
    if (!IsServerTextEmpty(pOrganizador->impLogomarca))
        row.Set(QStringLiteral("ORG_LOGO_CABECALHO"), Base64ToStream(pOrganizador->impLogomarca));
    organizador.Post();
}

} // namespace tavo
