/*
 * Tests the local point-of-sale database that TPDVDatabase opens: the tables and columns a fresh
 * or older file ends up with, the back-fills and the one-time template purge on an older file, and
 * the ageing clean-up on a later start. It also covers the indexes the pending-row and catalogue
 * look-ups use, encryption with the built-in password, the sync and journal settings, and the
 * catalogue of local tables checked against the declared schema. writeOldDatabase writes its file
 * at TPDVDatabase's own path before the first Connection() call, so that call meets the older
 * layout. reopen between two Connection() calls lets a test compare a second start against the
 * first. ScopedClock fixes the time that timestamps and ageing are judged by.
 */
#include "framework/Tavo.Clock.h"
#include "store/Tavo.PDV.Database.h"
#include "store/Tavo.PDV.Evento.DAO.h"
#include "store/Tavo.PDV.Outbox.h"
#include "store/Tavo.PDV.Tabelas.h"
#include "support/LocalDatabaseFixture.h"

#include <QFile>
#include <gmock/gmock.h>

using namespace tavo;

namespace {

class Schema : public test::LocalDatabaseFixture {
protected:
    // A database file as an older release left it: base tables without the
    // later columns, cash controls without their sent mark, stored templates
    // and no marker table.
    void writeOldDatabase()
    {
        // Same path and key that TPDVDatabase uses, so its later Connection() can read this file;
        // the local connection closes when the function returns, before that call.
        sql::Connection::Options options;
        options.key = TPDVDatabase::Password();
        sql::Connection db(TPDVDatabase::DatabasePath(), options);
        db.exec(QStringLiteral(
            "CREATE TABLE EVENTO ( EVE_ID INT64 NOT NULL PRIMARY KEY, EVE_CAT_ID INT64, EVE_ORG_ID INT64,"
            " EVE_NOME VARCHAR(200) NOT NULL, EVE_DESCRICAO TEXT, EVE_DT_INICIO DATE, EVE_HR_INICIO TIME,"
            " EVE_DT_FIM DATE, EVE_HR_FIM TIME, EVE_LOCAL VARCHAR(100) NOT NULL, EVE_CEP VARCHAR(15),"
            " EVE_ENDERECO VARCHAR(200), EVE_COMPLEMENTO VARCHAR(100), EVE_BAIRRO VARCHAR(100),"
            " EVE_CIDADE VARCHAR(100), EVE_ENDNRO VARCHAR(20), EVE_UF VARCHAR(2), EVE_SITUACAO VARCHAR(15) NOT NULL,"
            " EVE_EXCLUIDO VARCHAR(1) NOT NULL )"));
        // The situation decides the back-fill: a Finalizado event is expected to get 0 in
        // EVE_RELATORIO and EVE_CAIXA.
        db.exec(QStringLiteral("INSERT INTO EVENTO (EVE_ID, EVE_NOME, EVE_LOCAL, EVE_SITUACAO, EVE_EXCLUIDO, "
                               "EVE_DT_INICIO) VALUES (?, ?, 'Arena', ?, 'N', ?)"),
                {1, QStringLiteral("Show antigo"), QStringLiteral("Finalizado"), QStringLiteral("2026-12-01")});
        // An Aberto event is expected to get 1 in both back-filled columns.
        db.exec(QStringLiteral("INSERT INTO EVENTO (EVE_ID, EVE_NOME, EVE_LOCAL, EVE_SITUACAO, EVE_EXCLUIDO, "
                               "EVE_DT_INICIO) VALUES (?, ?, 'Arena', ?, 'N', ?)"),
                {2, QStringLiteral("Show novo"), QStringLiteral("Aberto"), QStringLiteral("2026-12-20")});
        db.exec(QStringLiteral(
            "CREATE TABLE CAIXA_CONTROLE ( CAC_ID INT64 NOT NULL PRIMARY KEY, CAC_POV_ID INT64 NOT NULL,"
            " CAC_EVE_ID INT64 NOT NULL, CAC_USUARIO VARCHAR(100), CAC_DTHR_ABERTURA TIMESTAMP NOT NULL,"
            " CAC_DTHR_FECHAMENTO TIMESTAMP )"));
        // A control row from before the sent mark existed; the upgrade is expected to mark it 'S'.
        db.exec(QStringLiteral("INSERT INTO CAIXA_CONTROLE (CAC_ID, CAC_POV_ID, CAC_EVE_ID, CAC_DTHR_ABERTURA) "
                               "VALUES (7, 1, 2, '2026-12-01 20:00:00.000')"));
        // A stored template row that the first start with an empty marker table must delete.
        db.exec(QStringLiteral("CREATE TABLE IMPRESSAO ( IMP_NOME VARCHAR(100) PRIMARY KEY, IMP_TEMPLATE BLOB )"));
        db.exec(QStringLiteral("INSERT INTO IMPRESSAO VALUES ('INGRESSO_IMPRESSAO', x'00')"));
    }

    // Every schema object as "name:sql", sorted by name; two lists are equal only if no table,
    // index or trigger was added, dropped or redefined between them.
    static QStringList schemaTexts(sql::Connection& db)
    {
        QStringList texts;
        for (const auto& row : db.rows(QStringLiteral("SELECT name, sql FROM sqlite_master ORDER BY name")))
            texts << row.value(QStringLiteral("name")).toString() + QLatin1Char(':') +
                         row.value(QStringLiteral("sql")).toString();
        return texts;
    }

    // Called between two Connection() calls to compare what a second start does against the first.
    static void reopen() { TPDVDatabase::Reset(); }
};

TEST_F(Schema, FreshInstallationHasEveryTableAndColumn)
{
    // Fixed to the millisecond so the marker row's timestamp can be compared as exact text.
    ScopedClock clock(QDateTime(QDate(2026, 5, 20), QTime(21, 30, 15, 250)));
    sql::Connection& db = TPDVDatabase::Connection();
    // One pair per table and column the schema steps must provide; several tables appear more than
    // once.
    const std::pair<const char*, const char*> expected[] = {
        {"CATEGORIA", "CAT_DESCRICAO"},        {"ORGANIZADOR", "ORG_LOGO_CABECALHO"},
        {"EVENTO", "EVE_RELATORIO"},           {"EVENTO", "EVE_CAIXA"},
        {"EVENTO", "EVE_LOGO_CABECALHO"},      {"EVENTO", "EVE_MAPA"},
        {"EVENTO", "EVE_SENHA"},               {"INGRESSO", "ING_PASSAPORTE"},
        {"INGRESSO_VIA", "IVI_VALOR"},         {"PONTO_VENDA", "POV_APIKEY"},
        {"PONTO_VENDA", "POV_PROMOTER"},       {"PONTO_VENDA", "POV_CAIXA_OBRIGATORIO"},
        {"VENDA", "VEN_RELATORIO"},            {"VENDA", "VEN_PROMOTER_EMAIL"},
        {"CAIXA", "CAX_CAC_ID"},               {"CAIXA", "CAX_RELATORIO"},
        {"CAIXA", "CAX_CONTROLE_ID"},          {"CAIXA_CONTROLE", "CAC_CONTROLE_ID"},
        {"CAIXA_CONTROLE", "CAC_ONLINE"},      {"INGRESSO_REIMPRESSAO", "IRE_DATA_HORA"},
        {"CAMAROTE", "CAM_VENDA_PONTO"},       {"CAMAROTE", "CAM_RELATORIO"},
        {"CAMAROTE_VIA", "CAI_VALOR"},         {"PROMOTER", "PRO_EMAIL"},
        {"IMPRESSAO", "IMP_TEMPLATE"},         {"IMPRESSAO_CONTROLE", "IMC_ACAO"},
        {"VENDA_VIA", "VVI_IMPRESSA"},         {"VENDA_VIA", "VVI_TRABALHO"},
        {"VENDA_VIA", "VVI_IMPRESSORA"},
    };
    for (const auto& [table, column] : expected)
        EXPECT_TRUE(db.columnExists(QString::fromLatin1(table), QString::fromLatin1(column))) << table << "." << column;
    // columnExists compares names case-sensitively, so the lowercase spelling of an existing
    // column reports false.
    EXPECT_FALSE(db.columnExists(QStringLiteral("EVENTO"), QStringLiteral("eve_relatorio"))) << "case-sensitive";

    // A fresh install writes exactly one marker row: id 1, action EXCLUSAO, stamped from the fixed
    // clock with milliseconds.
    const auto marker = db.rows(QStringLiteral("SELECT IMC_ID, IMC_ACAO, IMC_DATA_HORA FROM IMPRESSAO_CONTROLE"));
    ASSERT_EQ(marker.size(), 1u);
    EXPECT_EQ(marker[0].value(QStringLiteral("IMC_ID")).toLongLong(), 1);
    EXPECT_EQ(marker[0].value(QStringLiteral("IMC_ACAO")).toString(), QStringLiteral("EXCLUSAO"));
    EXPECT_EQ(marker[0].value(QStringLiteral("IMC_DATA_HORA")).toString(), QStringLiteral("2026-05-20 21:30:15.250"))
        << "stamped on the local clock";
}

// The insert leaves CAX_ONLINE and CAX_TIPO out, so the values read back are the column defaults.
TEST_F(Schema, CashMovementsDefaultToNotSent)
{
    sql::Connection& db = TPDVDatabase::Connection();
    db.exec(QStringLiteral("INSERT INTO CAIXA (CAX_ID, CAX_POV_ID, CAX_EVE_ID, CAX_DTHR) VALUES (1, 1, 1, ?)"),
            {QDateTime::currentDateTime()});
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT CAX_ONLINE FROM CAIXA")).toString(), QStringLiteral("N"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT CAX_TIPO FROM CAIXA")).toLongLong(), 1);
}

TEST_F(Schema, OlderFileGetsItsColumnsWithTheirBackFills)
{
    // The clock is fixed so that the start's date-dependent steps run against a known date.
    ScopedClock clock(QDateTime(QDate(2026, 12, 12), QTime(16, 0)));
    writeOldDatabase();
    sql::Connection& db = TPDVDatabase::Connection();

    const auto events = db.rows(QStringLiteral("SELECT EVE_ID, EVE_RELATORIO, EVE_CAIXA FROM EVENTO ORDER BY EVE_ID"));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].value(QStringLiteral("EVE_RELATORIO")).toInt(), 0) << "Finalizado";
    EXPECT_EQ(events[0].value(QStringLiteral("EVE_CAIXA")).toInt(), 0) << "Finalizado";
    EXPECT_EQ(events[1].value(QStringLiteral("EVE_RELATORIO")).toInt(), 1) << "Aberto";
    EXPECT_EQ(events[1].value(QStringLiteral("EVE_CAIXA")).toInt(), 1) << "Aberto";

    // A control row that predates the sent mark is taken as already sent.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT CAC_ONLINE FROM CAIXA_CONTROLE WHERE CAC_ID = 7")).toString(),
              QStringLiteral("S"));
    EXPECT_TRUE(db.columnExists(QStringLiteral("CAIXA_CONTROLE"), QStringLiteral("CAC_CONTROLE_ID")));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM IMPRESSAO")).toLongLong(), 0)
        << "stored templates are purged the first time the marker table is found empty";
}

// A second start must leave the schema text, the templates written after the first start and the
// single marker row as they were; only the events' ageing flags change.
TEST_F(Schema, SecondStartChangesNothingButTheAgeingCleanUp)
{
    ScopedClock clock(QDateTime(QDate(2026, 12, 12), QTime(16, 0)));
    QStringList before;
    {
        sql::Connection& db = TPDVDatabase::Connection();
        before = schemaTexts(db);
        // Written after the first start, so the purge, if it ran again, would remove it.
        db.exec(QStringLiteral("INSERT INTO IMPRESSAO (IMP_NOME, IMP_TEMPLATE) VALUES ('INGRESSO_IMPRESSAO', x'01')"));
        db.exec(QStringLiteral("INSERT INTO EVENTO (EVE_ID, EVE_NOME, EVE_LOCAL, EVE_SITUACAO, EVE_EXCLUIDO, "
                               "EVE_RELATORIO, EVE_CAIXA, EVE_DT_INICIO) VALUES (?, 'E', 'L', 'Aberto', 'N', 1, 1, ?)"),
                {1, QStringLiteral("2026-09-12")}); // 91 days before the clock
        // An event with no start date, to show the clean-up leaves undated events alone.
        db.exec(QStringLiteral("INSERT INTO EVENTO (EVE_ID, EVE_NOME, EVE_LOCAL, EVE_SITUACAO, EVE_EXCLUIDO, "
                               "EVE_RELATORIO, EVE_CAIXA, EVE_DT_INICIO) VALUES (?, 'E', 'L', 'Aberto', 'N', 1, 1, ?)"),
                {2, QVariant()});
        db.exec(QStringLiteral("INSERT INTO EVENTO (EVE_ID, EVE_NOME, EVE_LOCAL, EVE_SITUACAO, EVE_EXCLUIDO, "
                               "EVE_RELATORIO, EVE_CAIXA, EVE_DT_INICIO) VALUES (?, 'E', 'L', 'Aberto', 'N', 1, 1, ?)"),
                {3, QStringLiteral("2026-09-20")}); // 83 days before
    }
    reopen();
    sql::Connection& db = TPDVDatabase::Connection();
    EXPECT_EQ(schemaTexts(db), before);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM IMPRESSAO")).toLongLong(), 1)
        << "the purge of stored templates happens once only";
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM IMPRESSAO_CONTROLE")).toLongLong(), 1);

    const auto events = db.rows(QStringLiteral("SELECT EVE_ID, EVE_RELATORIO, EVE_CAIXA FROM EVENTO ORDER BY EVE_ID"));
    ASSERT_EQ(events.size(), 3u);
    // Event 1, ninety-one days old, loses both flags; event 2 (no date) and event 3 (eighty-three
    // days) keep them, so the cut-off lies between those two ages.
    const int expected[] = {0, 1, 1};
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].value(QStringLiteral("EVE_RELATORIO")).toInt(), expected[i]) << "event " << i + 1;
        EXPECT_EQ(events[i].value(QStringLiteral("EVE_CAIXA")).toInt(), expected[i]) << "event " << i + 1;
    }
}

TEST_F(Schema, FileIsEncryptedWithTheBuiltInPassword)
{
    // A known text is written so the raw file can be searched for it in plain form.
    TPDVDatabase::Connection().exec(QStringLiteral("INSERT INTO CATEGORIA VALUES (1, 'Shows ao vivo')"));
    reopen();

    QFile file(TPDVDatabase::DatabasePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // A readable file would begin with the SQLite header; an encrypted one does not.
    EXPECT_FALSE(content.startsWith("SQLite format 3"));
    EXPECT_FALSE(content.contains("Shows ao vivo"));
    file.close();

    sql::Connection::Options plain;
    // The failure comes from the constructor itself, with no key at all and with another one.
    EXPECT_THROW(sql::Connection(TPDVDatabase::DatabasePath(), plain), sql::SqlException);
    sql::Connection::Options wrong;
    wrong.key = "outra senha";
    EXPECT_THROW(sql::Connection(TPDVDatabase::DatabasePath(), wrong), sql::SqlException);

    // The built-in password still opens the file and reads the row back.
    EXPECT_EQ(TPDVDatabase::Connection().scalar(QStringLiteral("SELECT CAT_DESCRICAO FROM CATEGORIA")).toString(),
              QStringLiteral("Shows ao vivo"));
}

TEST_F(Schema, FileOfAnotherPasswordFailsWithTheDriverMessage)
{
    {
        // The file is created under another key before TPDVDatabase ever opens it.
        sql::Connection::Options other;
        other.key = "outra senha";
        sql::Connection db(TPDVDatabase::DatabasePath(), other);
        db.exec(QStringLiteral("CREATE TABLE T (A INTEGER)"));
    }
    try {
        TPDVDatabase::Connection();
        FAIL() << "a file keyed with another password must not open";
    } catch (const EPDVDatabaseException& e) {
        // The driver's own text is passed through inside EPDVDatabaseException's message.
        EXPECT_TRUE(e.message().contains(QStringLiteral("not a database"))) << e.message().toStdString();
    }
}

// Indexes every look-up by a non-key column needs; the partial ones hold only
// the rows still to be sent.
const char* const kIndexes[] = {"IX_CAC_PENDENTE", "IX_CAC_POV_EVE",  "IX_CAI_CAM_ID",  "IX_CAM_EVE_ID", "IX_CAM_VENDA_DATAHORA",
                                "IX_CAX_CAC_ID",   "IX_CAX_EVE_ID",   "IX_CAX_PENDENTE", "IX_ING_EVE_ID",
                                "IX_IRE_PENDENTE", "IX_IVI_ING_ID",   "IX_VEN_DTHR",     "IX_VEN_EVE_ID",
                                "IX_VEN_NAO_IMPRESSA", "IX_VEN_PENDENTE", "IX_VVI_TRABALHO"};

// Only indexes whose names begin with IX_; the backslash makes the underscore literal, since in
// LIKE a bare underscore matches any single character.
QStringList indexNames(sql::Connection& db)
{
    QStringList names;
    for (const auto& row : db.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE "
                                                  "'IX\\_%' ESCAPE '\\' ORDER BY name")))
        names << row.value(QStringLiteral("name")).toString();
    return names;
}

// The engine's plan of a statement, one detail line after the other.
QString plan(sql::Connection& db, const QString& statement, const QVariantList& values = {})
{
    QStringList lines;
    // Bound values are passed so statements with placeholders can be prepared for the plan.
    for (const auto& row : db.rows(QStringLiteral("EXPLAIN QUERY PLAN ") + statement, values))
        lines << row.value(QStringLiteral("detail")).toString();
    // The detail lines joined by " / ", so an index name can be found with a single contains
    // check.
    return lines.join(QStringLiteral(" / "));
}

TEST_F(Schema, OlderFileGetsTheIndexesOnceAndTheLookUpsUseThem)
{
    writeOldDatabase();
    QStringList expected;
    for (const char* name : kIndexes)
        expected << QString::fromLatin1(name);
    // Sorted to match the ORDER BY name of indexNames.
    expected.sort();

    QStringList first;
    {
        sql::Connection& db = TPDVDatabase::Connection();
        EXPECT_EQ(indexNames(db), expected);
        first = schemaTexts(db);
    }
    reopen();
    sql::Connection& db = TPDVDatabase::Connection();
    // Index creation on the first start must not repeat or change on the second.
    EXPECT_EQ(schemaTexts(db), first) << "a second start adds nothing";

    // The pending counts and the upload pages walk only the rows still to be
    // sent, through the partial index of their kind.
    const std::pair<const TPendingRows*, const char*> kinds[] = {{&PendingVendas(), "IX_VEN_PENDENTE"},
                                                                 {&PendingCaixas(), "IX_CAX_PENDENTE"},
                                                                 {&PendingControles(), "IX_CAC_PENDENTE"},
                                                                 {&PendingReimpressoes(), "IX_IRE_PENDENTE"}};
    // For each kind of pending row, both the count and the upload page must name that kind's
    // partial index.
    for (const auto& [kind, index] : kinds) {
        SCOPED_TRACE(kind->table.toStdString());
        EXPECT_TRUE(plan(db, PendingCountSql(*kind)).contains(QLatin1String(index))) << plan(db, PendingCountSql(*kind)).toStdString();
        const QString page = plan(db, TPDVOutbox::PageSql(*kind), {1, 100, 1000});
        EXPECT_TRUE(page.contains(QLatin1String(index))) << page.toStdString();
        // A TEMP B-TREE in the plan would mean a separate sort; its absence shows the index
        // already yields rows in key order.
        EXPECT_FALSE(page.contains(QLatin1String("TEMP B-TREE"))) << "the index gives the key order";
    }

    // The print copies of a ticket type and of a box, as the catalogue reads them.
    TPDVEventoDAO dao;
    // The catalogue reads the print copies of a ticket type by IVI_ING_ID, and this look-up must
    // use the index on that column.
    const QString vias = plan(db, dao.Via().BaseSql() + QStringLiteral(" WHERE IVI_ING_ID = ?"), {1});
    EXPECT_TRUE(vias.contains(QLatin1String("IX_IVI_ING_ID"))) << vias.toStdString();
    const QString camaroteVias = plan(db, dao.CamaroteVia().BaseSql() + QStringLiteral(" WHERE CAI_CAM_ID = ?"), {1});
    EXPECT_TRUE(camaroteVias.contains(QLatin1String("IX_CAI_CAM_ID"))) << camaroteVias.toStdString();
}

TEST_F(Schema, CommitsAreSyncedBeforeTheyCount)
{
    // FULL (2): a committed sale survives a power cut.
    EXPECT_EQ(TPDVDatabase::Connection().scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2);
    // The journal mode is checked on the same connection the application uses.
    EXPECT_EQ(TPDVDatabase::Connection().scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
}

} // namespace

// Every record set of the data modules takes its columns from the catalogue
// of the local tables: each catalogued column exists once the schema steps
// ran, is required exactly where the table declares it NOT NULL, and the key
// is the table's primary key where it declares one.
TEST_F(Schema, EveryCataloguedColumnExistsAsTheTableDeclaresIt)
{
    // The catalogue's table list must not be empty, or the loop below would pass without checking
    // anything.
    sql::Connection& db = TPDVDatabase::Connection();
    const QStringList tabelas = TPDVTabelas::Tabelas();
    ASSERT_FALSE(tabelas.isEmpty());
    for (const QString& tabela : tabelas) {
        SCOPED_TRACE(tabela.toStdString());
        QHash<QString, std::pair<bool, bool>> declared;  // NOT NULL, primary key
        bool hasPrimaryKey = false;
        // table_info gives notnull as 0 or 1 and pk as the column's position in the primary key, 0
        // when it is not part of it; for a two-column key the values are 1 and 2, hence the > 0
        // test.
        for (const QVariantMap& column : db.rows(QStringLiteral("PRAGMA table_info('%1')").arg(tabela))) {
            const bool pk = column.value(QStringLiteral("pk")).toInt() > 0;
            declared.insert(column.value(QStringLiteral("name")).toString(),
                            {column.value(QStringLiteral("notnull")).toInt() == 1, pk});
            hasPrimaryKey = hasPrimaryKey || pk;
        }
        for (const TTavoField& campo : TPDVTabelas::Campos(tabela)) {
            SCOPED_TRACE(campo.name.toStdString());
            // An ASSERT leaves the whole test, so the first catalogued column missing from its
            // table stops the checks of every later table.
            ASSERT_TRUE(declared.contains(campo.name)) << "catalogued but not in the table";
            EXPECT_EQ(campo.required, declared.value(campo.name).first) << "required against NOT NULL";
            // A table without a declared primary key has nothing to compare the catalogue's key
            // flag against.
            if (hasPrimaryKey)
                EXPECT_EQ(campo.key, declared.value(campo.name).second) << "key against PRIMARY KEY";
        }
    }
}

TEST(TablesCatalogue, AJoinedColumnIsOnlyReadAndAnUnknownOneIsRefused)
{
    // Asking for named columns returns them in the order asked; ORG_NOME belongs to another table.
    const std::vector<TTavoField> evento =
        TPDVTabelas::Campos(QStringLiteral("EVENTO"), {"EVE_ID", "ORG_NOME", "EVE_NOME"});
    ASSERT_EQ(evento.size(), 3u);
    EXPECT_TRUE(evento[0].key && evento[0].required);
    EXPECT_FALSE(evento[1].key || evento[1].required) << "the organizer's name is joined in, never written";
    EXPECT_TRUE(evento[2].required);
    try {
        // An unknown column is refused, and the exception names that column.
        TPDVTabelas::Campos(QStringLiteral("EVENTO"), {"EVE_ID", "EVE_NAO_EXISTE"});
        ADD_FAILURE() << "an unknown column was accepted";
    } catch (const ETavoBaseDAOException& e) {
        EXPECT_THAT(e.message().toStdString(), testing::HasSubstr("EVE_NAO_EXISTE"));
    }
    // An unknown table is refused as well.
    EXPECT_THROW(TPDVTabelas::Campos(QStringLiteral("NAO_EXISTE")), ETavoBaseDAOException);
}
