/*
 * Inserts catalogue rows into the local database for tests: a point of sale, organizer, event,
 * ticket type and ticket copy, each with the caller's ids and fixed values in the other columns.
 * The rows refer to one another by the ids the caller passes (an event's orgId, a ticket's eveId,
 * a copy's ingId), so a test seeds them from organizer down to copy. Every call goes straight
 * through TPDVDatabase::Connection().
 */
#include "support/LocalSeed.h"

#include "store/Tavo.PDV.Database.h"

namespace tavo::test {

void SeedPontoVenda(qint64 id, const QString& apiKey, bool bilheteria, const QString& situacao)
{
    // Only id, situation, API key and the bilheteria flag vary; the description and the last two
    // columns are the same for every row.
    TPDVDatabase::Connection().exec(
        QStringLiteral("INSERT INTO PONTO_VENDA (POV_ID, POV_DESCRICAO, POV_SITUACAO, POV_APIKEY, POV_BILHETERIA, "
                       "POV_PROMOTER, POV_CAIXA_OBRIGATORIO) VALUES (?, ?, ?, ?, ?, 0, 1)"),
        {id, QStringLiteral("Bilheteria Central"), situacao, apiKey, bilheteria});
}

void SeedOrganizador(qint64 id, const QString& nome)
{
    TPDVDatabase::Connection().exec(QStringLiteral("INSERT INTO ORGANIZADOR (ORG_ID, ORG_NOME) VALUES (?, ?)"),
                                    {id, nome});
}

void SeedEvento(qint64 id, qint64 orgId, const QString& nome, const QDate& inicio)
{
    // Only id, organizer, name and start date vary; venue text, 'Aberto', 'N' and the two 1 flags
    // are fixed.
    TPDVDatabase::Connection().exec(
        QStringLiteral("INSERT INTO EVENTO (EVE_ID, EVE_ORG_ID, EVE_NOME, EVE_LOCAL, EVE_SITUACAO, EVE_EXCLUIDO, "
                       "EVE_RELATORIO, EVE_CAIXA, EVE_DT_INICIO) VALUES (?, ?, ?, 'Arena Tavo', 'Aberto', 'N', 1, 1, ?)"),
        {id, orgId, nome, inicio});
}

void SeedIngresso(qint64 id, qint64 eveId, const QString& descricao, Currency normal)
{
    // The one amount fills all three price columns, so normal, meia and outro prices are equal;
    // quantity is always 100 and status 'Ativo'.
    TPDVDatabase::Connection().exec(
        QStringLiteral("INSERT INTO INGRESSO (ING_ID, ING_EVE_ID, ING_DESCRICAO, ING_VLR_NORMAL, ING_VLR_MEIA, "
                       "ING_VLR_OUTRO, ING_SITUACAO, ING_BILHETERIA, ING_QTDE, ING_EXCLUIDO, ING_PASSAPORTE) "
                       "VALUES (?, ?, ?, ?, ?, ?, 'Ativo', 0, 100, 'N', 0)"),
        {id, eveId, descricao, QVariant::fromValue(normal), QVariant::fromValue(normal), QVariant::fromValue(normal)});
}

void SeedIngressoVia(qint64 id, qint64 ingId, qint64 numero, const QString& descricao, const QVariant& valor)
{
    // The value is passed as the caller's QVariant, unlike the Currency that SeedIngresso takes.
    TPDVDatabase::Connection().exec(
        QStringLiteral("INSERT INTO INGRESSO_VIA (IVI_ID, IVI_ING_ID, IVI_NUMERO, IVI_DESCRICAO, IVI_VALOR) "
                       "VALUES (?, ?, ?, ?, ?)"),
        {id, ingId, numero, descricao, valor});
}

} // namespace tavo::test
