/*
 * Turns an organizer record from the service into a row of the ORGANIZADOR merge table and saves
 * it through TPDVMergeTable. The table is built per call from the DAO's record set and is never
 * loaded, so Save looks the key up with one keyed SELECT.
 */
#include "store/Tavo.PDV.Organizador.BC.h"

#include "framework/Tavo.Helpful.h"

namespace tavo {

// Only the exact lowercase text "null" matches; "NULL" or " null" is kept as text.
bool IsServerTextEmpty(const QString& text) { return text.isEmpty() || text == QLatin1String("null"); }

TPDVMergeTable TPDVOrganizadorBC::Table()
{
    TPDVOrganizadorDAO& dao = GetPersistence();
    return dao.MergeTable(dao.Organizador());
}

TPDVMergeTable::Row TPDVOrganizadorBC::ToRow(const TPDVMergeTable& table, const TOrganizadorDTO& pOrganizador)
{
    TPDVMergeTable::Row row = table.NewRow();
    row.Set(QStringLiteral("ORG_ID"), pOrganizador.id);
    row.Set(QStringLiteral("ORG_NOME"), pOrganizador.nome);
    row.Set(QStringLiteral("ORG_CPFCNPJ"), pOrganizador.cpfCnpj);
    row.Set(QStringLiteral("ORG_RESPONSAVEL"), pOrganizador.responsavel);
    row.Set(QStringLiteral("ORG_EMAIL"), pOrganizador.email);
    row.Set(QStringLiteral("ORG_FONE"), pOrganizador.fone);
    // An empty header is set to null, not left unset, so a header the service cleared also clears
    // the stored one.
    row.Set(QStringLiteral("ORG_CABECALHO"),
            IsServerTextEmpty(pOrganizador.impCabecalho) ? QVariant() : QVariant(pOrganizador.impCabecalho));
    // The logo is decoded while the row is built, so a bad Base64 string throws before Save
    // reaches the database.
    row.Set(QStringLiteral("ORG_LOGO_CABECALHO"), IsServerTextEmpty(pOrganizador.impLogomarca)
                                                      ? QVariant()
                                                      : QVariant(Base64ToStream(pOrganizador.impLogomarca)));
    return row;
}

void TPDVOrganizadorBC::Save(const TOrganizadorDTO* pOrganizador)
{
    if (!pOrganizador)
        return;
    TPDVMergeTable table = Table();
    table.Save(ToRow(table, *pOrganizador));
}

} // namespace tavo
