/*
 * Builds the local database that report tests start from and sends every report to a folder of PDF
 * files. SetUp seeds one point of sale, one organizer, two events and three ticket types, then
 * installs the folder output and keeps the output it replaced; TearDown puts that output back
 * before the database fixture tears down. The sale, control and movement helpers insert rows with
 * plain SQL and always use point of sale 1, so a test picks exact moments and values. settings
 * rewrites the properties file and resets the config. reports, lastReportText, flag and log read
 * back what a report wrote or marked.
 */
#include "ReportsFixture.h"

#include "config/Tavo.PDV.Config.h"
#include "reportengine/PdfProbe.h"
#include "store/Tavo.PDV.Database.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "support/LocalSeed.h"

#include <QFile>
#include <QFileInfo>

namespace tavo::test {

void ReportsFixture::SetUp()
{
    // The base fixture runs first so the database and program folder exist before anything is
    // seeded or written.
    LocalDatabaseFixture::SetUp();
    settings("PDV.Printer=TermicaTavo\n");
    SeedPontoVenda(1);
    SeedOrganizador(1);
    SeedEvento(10, 1, QStringLiteral("Festival de Verão"));
    SeedEvento(20, 1, QStringLiteral("Rock na Praça"));
    SeedIngresso(100, 10, QStringLiteral("Pista"));
    SeedIngresso(101, 10, QStringLiteral("VIP"));
    SeedIngresso(200, 20, QStringLiteral("Pista"));
    // Refresh after seeding so the point-of-sale object loads the row just inserted;
    // makePromoterPoint refreshes for the same reason.
    PontoVendaBC().Refresh();
    m_output = std::make_unique<ReportPdfFolderOutput>(filePath(QStringLiteral("relatorios")));
    // install returns the output it replaces, kept in m_previous so TearDown can restore it.
    m_previous = ReportOutput::install(m_output.get());
}

void ReportsFixture::TearDown()
{
    // TAVO_KEEP_PDF=<folder> keeps every report of the test to look at.
    const QString keep = qEnvironmentVariable("TAVO_KEEP_PDF");
    if (!keep.isEmpty()) {
        // The test name prefixes each copy so reports of different tests in one keep folder do not
        // collide, e.g. test "Totais" with "a.pdf" becomes "<folder>/Totais-a.pdf".
        const QString test = QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        for (const QString& file : reports())
            QFile::copy(file, QStringLiteral("%1/%2-%3").arg(keep, test, QFileInfo(file).fileName()));
    }
    // The earlier output is restored before m_output is destroyed, so the installed output never
    // points at a deleted object.
    ReportOutput::install(m_previous);
    m_output.reset();
    LocalDatabaseFixture::TearDown();
}

void ReportsFixture::settings(const QByteArray& text)
{
    programFolder().write(QStringLiteral("TavoPDV.properties"), text);
    // Reset makes the next settings read load the file just written.
    TPDVConfig::Reset();
}

void ReportsFixture::makePromoterPoint(bool promoter)
{
    TPDVDatabase::Connection().exec(QStringLiteral("UPDATE PONTO_VENDA SET POV_PROMOTER = ?"), {promoter});
    PontoVendaBC().Refresh();
}

void ReportsFixture::venda(qint64 id, qint64 eveId, qint64 ingId, const QString& tipo, Currency valor,
                           const QDateTime& dthr, const QString& promoterCpf, const QString& promoterNome,
                           const QString& impressa)
{
    // VEN_EAN is the id as text, e.g. id 7 gives "7". The promoter phone is NULL when promoterNome
    // is empty and a fixed number otherwise.
    TPDVDatabase::Connection().exec(
        QStringLiteral("INSERT INTO VENDA (VEN_ID, VEN_POV_ID, VEN_ING_ID, VEN_EAN, VEN_EVE_ID, VEN_VALOR, VEN_TIPO, "
                       "VEN_DTHR, VEN_ONLINE, VEN_IMPRESSA, VEN_RELATORIO, VEN_PROMOTER_CPF, VEN_PROMOTER_NOME, "
                       "VEN_PROMOTER_FONE) VALUES (?, 1, ?, ?, ?, ?, ?, ?, 'N', ?, 1, ?, ?, ?)"),
        {id, ingId, QString::number(id), eveId, QVariant::fromValue(valor), tipo, dthr, impressa, promoterCpf,
         promoterNome, promoterNome.isEmpty() ? QString() : QStringLiteral("(41) 99999-0000")});
}

void ReportsFixture::controle(qint64 id, qint64 eveId, const QDateTime& abertura, const QDateTime& fechamento,
                              const QString& usuario)
{
    // An invalid fechamento stores NULL, leaving the control open. CAC_CONTROLE_ID is "controle"
    // plus the id, e.g. id 5 gives "controle5".
    TPDVDatabase::Connection().exec(
        QStringLiteral("INSERT INTO CAIXA_CONTROLE (CAC_ID, CAC_EVE_ID, CAC_POV_ID, CAC_USUARIO, CAC_DTHR_ABERTURA, "
                       "CAC_DTHR_FECHAMENTO, CAC_CONTROLE_ID, CAC_ONLINE) VALUES (?, ?, 1, ?, ?, ?, ?, 'N')"),
        {id, eveId, usuario, abertura, fechamento.isValid() ? QVariant(fechamento) : QVariant(),
         QStringLiteral("controle%1").arg(id)});
}

void ReportsFixture::lancamento(qint64 id, qint64 eveId, qint64 cacId, int tipo, Currency valor,
                                const QString& historico, const QDateTime& dthr)
{
    // cacId 0 or below stores NULL in both control columns. Otherwise CAX_CONTROLE_ID is rebuilt
    // as "controle<cacId>", the same text controle writes, so cacId 5 matches control 5.
    TPDVDatabase::Connection().exec(
        QStringLiteral("INSERT INTO CAIXA (CAX_ID, CAX_POV_ID, CAX_EVE_ID, CAX_CAC_ID, CAX_DTHR, CAX_TIPO, CAX_VALOR, "
                       "CAX_HISTORICO, CAX_RELATORIO, CAX_CONTROLE_ID, CAX_ONLINE) VALUES (?, 1, ?, ?, ?, ?, ?, ?, 1, ?, 'N')"),
        {id, eveId, cacId > 0 ? QVariant(cacId) : QVariant(), dthr, tipo, QVariant::fromValue(valor), historico,
         cacId > 0 ? QVariant(QStringLiteral("controle%1").arg(cacId)) : QVariant()});
}

void ReportsFixture::camarote(qint64 id, qint64 eveId, qint64 numero, const QString& descricao, Currency valor,
                              const QString& situacao, const QDateTime& vendidoEm, qint64 pontoVenda)
{
    // The buyer's name, CPF and phone are fixed; an invalid vendidoEm stores NULL for the sale
    // moment.
    TPDVDatabase::Connection().exec(
        QStringLiteral("INSERT INTO CAMAROTE (CAM_ID, CAM_EVE_ID, CAM_NUMERO, CAM_DESCRICAO, CAM_VALOR, CAM_SITUACAO, "
                       "CAM_VENDA_DATAHORA, CAM_VENDA_NOME, CAM_VENDA_CPF, CAM_VENDA_TELEFONE, CAM_EXCLUIDO, "
                       "CAM_VENDA_PONTO, CAM_RELATORIO) VALUES (?, ?, ?, ?, ?, ?, ?, 'JOANA SILVA', '123.456.789-09', "
                       "'(41) 3333-4444', 'N', ?, 1)"),
        {id, eveId, numero, descricao, QVariant::fromValue(valor), situacao,
         vendidoEm.isValid() ? QVariant(vendidoEm) : QVariant(), pontoVenda});
}

bool ReportsFixture::flag(const char* table, const char* keyColumn, const char* flagColumn, qint64 id)
{
    // Table and column names are pasted into the SQL text and only the id is bound, so callers
    // must pass plain names. The value is converted with QVariant::toBool.
    return TPDVDatabase::Connection()
        .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                    .arg(QLatin1String(flagColumn), QLatin1String(table), QLatin1String(keyColumn)),
                {id})
        .toBool();
}

QString ReportsFixture::lastReportText() const
{
    const QStringList files = reports();
    // Takes the last file of the output's list; with no report yet it returns an empty string.
    return files.isEmpty() ? QString() : PdfProbe::ofFile(files.back()).text;
}

QString ReportsFixture::log()
{
    // The log file is read from the program folder on each call, so it reflects everything written
    // so far.
    return QString::fromUtf8(programFolder().read(QStringLiteral("Logs/Logs.txt")));
}

} // namespace tavo::test
