/*
 * Tests for the local-server database route. They cover how TServerDatabase reacts to
 * configuration under the process-wide auto-connect switch, the schema additions made once when a
 * route is built, and the process-wide TServerConnection built from settings. They also cover
 * reading those settings from the properties file and how TServerLocation splits a Firebird
 * connection string. Every database test runs against the FirebirdFixture database and checks the
 * catalogue directly afterwards. Auto-connect is a static switch shared by every TServerDatabase,
 * so tests that depend on it set it themselves before constructing one.
 */
#include "server/Tavo.Server.Reimpressao.BC.h"
#include "server/Tavo.Server.Venda.BC.h"
#include "framework/Tavo.Logger.h"
#include "support/FirebirdFixture.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace tavo;
using tavo::test::FirebirdFixture;

namespace {

class ServerDatabaseTest : public FirebirdFixture {
protected:
    // Statements run while a route is built.
    std::unique_ptr<TServerConnection> BuildObserved(QStringList& statements)
    {
        // The lambda holds the list by reference and appends each statement text as BuildRoute
        // executes it. The list is therefore complete as soon as the route is returned, and it
        // must outlive the build.
        return BuildRoute([&statements](const QString& text) { statements << text; });
    }

    QStringList Constraints()
    {
        QStringList names;
        // Firebird stores constraint names in a blank-padded fixed-width column, so TRIM is needed
        // for exact matches such as PK_CAIXA. ORDER BY 1 makes a failure message list the names in
        // a stable order.
        for (const QVariantMap& row : Rows(QStringLiteral("SELECT TRIM(RDB$CONSTRAINT_NAME) AS NAME FROM "
                                                          "RDB$RELATION_CONSTRAINTS ORDER BY 1")))
            names << row["NAME"].toString();
        return names;
    }
};

bool IsLookup(const QString& statement)
{
    // A prefix test: it matches counts on RDB$RELATIONS as well as RDB$RELATION_FIELDS, so
    // existence checks on both tables and columns are treated as look-ups.
    return statement.startsWith(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION"));
}

} // namespace

TEST_F(ServerDatabaseTest, ConfiguringOpensTheConnectionOnlyWhileAutoConnectIsOn)
{
    {
        // Set explicitly because the switch is static and would otherwise keep the value left by
        // an earlier test.
        TServerDatabase::SetAutoConnect(false);
        TServerDatabase database;
        database.Configures(databasePath());
        // Even without opening, Configures keeps the path, so Database() reports it.
        EXPECT_EQ(database.Database(), databasePath());
        EXPECT_FALSE(database.IsOpen());
    }
    {
        TServerDatabase::SetAutoConnect(true);
        TServerDatabase database;
        database.Configures(databasePath());
        EXPECT_TRUE(database.IsOpen());
        database.Close();
        EXPECT_FALSE(database.IsOpen());
    }
}

// With auto-connect off, a missing file is never touched, so no error is raised. With it on, the
// driver error must name the file but must not repeat the password from the credentials.
TEST_F(ServerDatabaseTest, ConfiguringAMissingFileRaisesTheDriverMessageWithoutTheCredentials)
{
    const QString missing = folder() + QStringLiteral("/NAO-EXISTE.FDB");
    TServerCredentials credentials;
    credentials.userName = QStringLiteral("SYSDBA");
    credentials.password = QStringLiteral("s3gr3d0-d4-c4s4");

    TServerDatabase::SetAutoConnect(false);
    TServerDatabase quiet(credentials);
    EXPECT_NO_THROW(quiet.Configures(missing)) << "nothing is opened while auto-connect is off";

    TServerDatabase::SetAutoConnect(true);
    TServerDatabase database(credentials);
    try {
        database.Configures(missing);
        FAIL() << "a missing database file must fail";
    } catch (const EServerDatabaseException& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("NAO-EXISTE.FDB"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(credentials.password));
    }
    EXPECT_FALSE(database.IsOpen());
    // The failed attach must not create the database file as a side effect.
    EXPECT_FALSE(QFile::exists(missing));
}

// Builds a route on the fixture's untouched database and checks all five additions: the
// ORGANIZADOR column plus four tables, each with its sequence and keys.
TEST_F(ServerDatabaseTest, FirstUseAddsTheFiveSchemaAdditions)
{
    ASSERT_FALSE(ColumnExists("ORGANIZADOR", "ORG_LOGO_CABECALHO"));
    // Auto-connect is off, yet the route still needs a connection for its look-ups; the check at
    // the end shows that connection is closed again afterwards.
    TServerDatabase::SetAutoConnect(false);

    auto route = BuildRoute();

    EXPECT_TRUE(ColumnExists("ORGANIZADOR", "ORG_LOGO_CABECALHO"));
    for (const char* table : {"CAIXA", "INGRESSO_REIMPRESSAO", "FICHA_REIMPRESSAO", "FICHA_VIA"})
        EXPECT_TRUE(TableExists(table)) << table;
    for (const char* sequence : {"SEQ_CAX_ID", "SEQ_IRE_ID", "SEQ_FRE_ID", "SEQ_FIV_ID"})
        EXPECT_TRUE(SequenceExists(sequence)) << sequence;
    const QStringList constraints = Constraints();
    for (const char* name : {"PK_CAIXA", "FK_CAX_EVE_ID", "FK_CAX_POV_ID", "PK_INGRESSO_REIMPRESSAO", "FK_IRE_ING",
                             "FK_IRE_POV", "PK_FICHA_REIMPRESSAO", "FK_FRE_EQP", "FK_FRE_FIC", "PK_FICHA_VIA",
                             "FK_FIV_FIC_ID"})
        EXPECT_TRUE(constraints.contains(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(route->Database().IsOpen()) << "the look-ups' connection is closed again";
}

TEST_F(ServerDatabaseTest, DatabaseWithTheFiveAdditionsRunsOnlyTheLookups)
{
    // The first build makes the additions, and its route is dropped at once. The second build,
    // observed, meets a complete schema.
    BuildRoute().reset();

    QStringList statements;
    auto route = BuildObserved(statements);

    // Exactly one existence check per addition, and nothing else: no CREATE, ALTER or other
    // statement runs on an up-to-date database.
    ASSERT_EQ(statements.size(), 5) << statements.join(QStringLiteral("\n")).toStdString();
    for (const QString& statement : statements)
        EXPECT_TRUE(IsLookup(statement)) << statement.toStdString();
}

// Each addition is checked and made on its own. A pre-existing ORGANIZADOR column and a
// differently shaped CAIXA table are left alone, and the other tables are still created.
TEST_F(ServerDatabaseTest, AdditionsAlreadyMadeByTheCollectingApplicationAreSkipped)
{
    Exec(QStringLiteral("ALTER TABLE ORGANIZADOR ADD ORG_LOGO_CABECALHO BLOB SUB_TYPE 0 SEGMENT SIZE 80"));
    Exec(QStringLiteral("CREATE TABLE CAIXA (CAX_ID INTEGER NOT NULL, CAX_OUTRA VARCHAR(10))"));

    QStringList statements;
    auto route = BuildObserved(statements);

    // Only schema-changing statements are kept, so the look-up SELECTs do not count as touching
    // CAIXA or ORGANIZADOR.
    const QStringList changes = statements.filter(QRegularExpression(QStringLiteral("^(CREATE|ALTER)")));
    EXPECT_TRUE(changes.filter(QStringLiteral("CAIXA")).isEmpty()) << changes.join('\n').toStdString();
    EXPECT_TRUE(changes.filter(QStringLiteral("ORGANIZADOR")).isEmpty());
    EXPECT_TRUE(ColumnExists("CAIXA", "CAX_OUTRA"));
    // SEQ_CAX_ID belongs to the CAIXA addition, so skipping that table also skips its sequence;
    // the existing CAIXA keeps its extra column.
    EXPECT_FALSE(SequenceExists("SEQ_CAX_ID"));
    EXPECT_TRUE(TableExists("INGRESSO_REIMPRESSAO"));
    EXPECT_TRUE(TableExists("FICHA_VIA"));
}

TEST_F(ServerDatabaseTest, FailedAdditionLeavesNothingOfItAndIsRetriedByTheNextRun)
{
    // Without EQUIPAMENTO the reference of FICHA_REIMPRESSAO cannot be made.
    Exec(QStringLiteral("DROP TABLE EQUIPAMENTO"));

    try {
        BuildRoute();
        FAIL() << "the addition must fail";
    } catch (const EServerDatabaseException& e) {
        // The exception carries the database message, which names the missing table.
        EXPECT_TRUE(e.message().contains(QStringLiteral("EQUIPAMENTO"))) << e.message().toStdString();
    }
    EXPECT_TRUE(TableExists("INGRESSO_REIMPRESSAO")) << "the additions before it are kept";
    // The failed addition leaves neither its table nor its sequence. Its look-up therefore still
    // reports it missing, so the next build retries it in full.
    EXPECT_FALSE(TableExists("FICHA_REIMPRESSAO")) << "a half-made addition would never be completed";
    EXPECT_FALSE(SequenceExists("SEQ_FRE_ID"));
    // FICHA_VIA comes after the failed addition and does not exist either.
    EXPECT_FALSE(TableExists("FICHA_VIA"));

    Exec(QStringLiteral("CREATE TABLE EQUIPAMENTO (EQP_ID INTEGER NOT NULL PRIMARY KEY)"));
    // With EQUIPAMENTO back, a plain rebuild finishes the interrupted addition, including its
    // foreign key, and the one after it.
    auto route = BuildRoute();
    EXPECT_TRUE(TableExists("FICHA_REIMPRESSAO"));
    EXPECT_TRUE(SequenceExists("SEQ_FRE_ID"));
    EXPECT_TRUE(Constraints().contains(QStringLiteral("FK_FRE_EQP")));
    EXPECT_TRUE(TableExists("FICHA_VIA"));
}

TEST_F(ServerDatabaseTest, ProcessWideRouteIsBuiltOnceFromTheSettings)
{
    SeedCatalogue();
    TServerDatabase::SetAutoConnect(false);
    int reads = 0;
    // The provider counts its calls. One read after two deliveries through different business
    // components shows that both used the same lazily built instance.
    TServerConnection::SetSettingsProvider([&] {
        ++reads;
        TServerSettings settings;
        settings.database = databasePath();
        return settings;
    });

    TVendaDTO sale;
    sale.eventoId = 10;
    sale.ingressoId = 100;
    sale.pontoVendaId = 5;
    sale.ean = QStringLiteral("123");
    sale.dtHr = QDateTime(QDate(2020, 2, 2), QTime(20, 0));
    TServerVendaBC::Deliver({sale});
    TIngressoReimpressaoDTO reprint{100, 5, QDateTime(QDate(2020, 2, 2), QTime(20, 5))};
    TServerReimpressaoBC::Deliver({reprint});

    // The settings are read once, the additions are made, and both rows are written. The shared
    // connection is closed again after the deliveries.
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(TableExists("FICHA_VIA"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM VENDA WHERE VEN_EAN = '123'")).toLongLong(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM INGRESSO_REIMPRESSAO")).toLongLong(), 1);
    EXPECT_FALSE(TServerConnection::Instance().Database().IsOpen());
}

TEST_F(ServerDatabaseTest, UnconfiguredRouteRefusesToDeliver)
{
    // A default TServerSettings has no database path. Delivery is refused with the configuration
    // message before any connection is tried, even for an empty list.
    TServerConnection::SetSettingsProvider([] { return TServerSettings{}; });
    try {
        TServerVendaBC::Deliver({});
        FAIL() << "an unconfigured route must refuse";
    } catch (const EServerDatabaseException& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("O banco de dados do servidor local não foi configurado (Server.Database)."));
    }
}

TEST_F(ServerDatabaseTest, RouteThatCouldNotBeBuiltIsBuiltAgainByTheNextUse)
{
    // The first use finds the configured file missing (the venue server was
    // still off); the next use reads the settings again and succeeds.
    QStringList paths{folder() + QStringLiteral("/AINDA-NAO.FDB"), databasePath()};
    TServerConnection::SetSettingsProvider([&] {
        TServerSettings settings;
        settings.database = paths.takeFirst();
        return settings;
    });
    // The first call takes the missing path from the list and throws; no instance is kept after
    // the failure.
    EXPECT_THROW(TServerConnection::Instance(), EServerDatabaseException);

    // This second call reads the settings again, now taking the real path, and builds the route.
    TServerConnection& route = TServerConnection::Instance();
    EXPECT_EQ(route.Database().Database(), databasePath());
    EXPECT_TRUE(TableExists("FICHA_VIA"));
    // Once built, the same instance is returned on every later call, without a further settings
    // read.
    EXPECT_EQ(&TServerConnection::Instance(), &route);
}

TEST_F(ServerDatabaseTest, SettingsComeFromTheServerPropertiesFile)
{
    // Each case pairs the properties text with the login FromConfig must produce. Absent or blank
    // Server.Usuario and Server.Senha both fall back to the default login of the first case.
    struct Case {
        const char* file;
        const char* userName;
        const char* password;
    };
    const Case cases[] = {
        {"Server.Database=/srv/venue/SERVIDOR.FDB\n", "SYSDBA", "masterkey"},
        {"Server.Database=/srv/venue/SERVIDOR.FDB\nServer.Usuario=\nServer.Senha=\n", "SYSDBA", "masterkey"},
        {"Server.Database=/srv/venue/SERVIDOR.FDB\nServer.Usuario=TAVO\nServer.Senha=c4ix4-Forte\n", "TAVO",
         "c4ix4-Forte"},
    };
    for (const Case& c : cases) {
        // A fresh temporary program folder per case, so one case's properties file cannot affect
        // the next.
        test::TempProgramFolder programFolder;
        programFolder.write(QStringLiteral("TavoServer.properties"), c.file);

        const TServerSettings settings = TServerSettings::FromConfig();

        EXPECT_EQ(settings.database, "/srv/venue/SERVIDOR.FDB") << c.file;
        EXPECT_EQ(settings.credentials.userName, c.userName) << c.file;
        EXPECT_EQ(settings.credentials.password, c.password) << c.file;
    }
    test::TempProgramFolder empty;
    // No properties file gives an empty database path, which is the unconfigured state refused in
    // UnconfiguredRouteRefusesToDeliver.
    EXPECT_TRUE(TServerSettings::FromConfig().database.isEmpty()) << "no file: not configured";
}

TEST_F(ServerDatabaseTest, ConfiguredRouteDeliversAndNeverLogsTheLogin)
{
    SeedCatalogue();
    test::TempProgramFolder programFolder;
    const QString password = QStringLiteral("s3nh4-d0-4dm1n");
    // The route here is configured only through the properties file, which carries an explicit
    // login.
    programFolder.write(QStringLiteral("TavoServer.properties"),
                        QStringLiteral("Server.Database=%1\nServer.Usuario=SYSDBA\nServer.Senha=%2\n")
                            .arg(databasePath(), password)
                            .toUtf8());

    TVendaDTO sale;
    sale.eventoId = 10;
    sale.ingressoId = 100;
    sale.pontoVendaId = 5;
    sale.ean = QStringLiteral("4242");
    TServerVendaBC::Deliver({sale});
    // A default-constructed sale has no barcode and is refused by the business component.
    EXPECT_THROW(TServerVendaBC::Deliver({TVendaDTO{}}), EServerVendaBCException);

    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM VENDA WHERE VEN_EAN = '4242'")).toLongLong(), 1);
    QFile log(LoggerFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << LoggerFileName().toStdString();
    const QString text = QString::fromUtf8(log.readAll());
    // This entry shows that the log covers the connection step, so its lack of any password below
    // is meaningful.
    EXPECT_TRUE(text.contains(QStringLiteral("Classe: TServerDatabase > Método: Configures"))) << text.toStdString();
    EXPECT_FALSE(text.contains(password));
    // Neither the configured password nor the default one may appear anywhere in the log.
    EXPECT_FALSE(text.contains(QStringLiteral("masterkey")));
}

TEST_F(ServerDatabaseTest, DatabaseInAFolderWithBlanksAndAccentsIsReached)
{
    // Blanks and non-ASCII letters in the folder name must reach the engine unchanged.
    const QString venueFolder = folder() + QStringLiteral("/Servidor Local/Bilheteria São João");
    ASSERT_TRUE(QDir().mkpath(venueFolder));
    const QString path = venueFolder + QStringLiteral("/SERVIDOR.FDB");
    CreateDatabaseFile(path);
    ASSERT_TRUE(QFile::exists(path));

    TServerDatabase::SetAutoConnect(true);
    TServerDatabase database;
    EXPECT_NO_THROW(database.Configures(path));
    EXPECT_TRUE(database.IsOpen());
    database.Close();
}

// Parse splits the host[/port]:path form. Text counts as remote only when a plausible host
// precedes the colon. A leading slash, a single drive letter or a share keeps the whole text as a
// local path, even with a colon in it. A port follows a slash before the colon, and -1 means none
// was given. Brackets delimit an IPv6 host.
TEST(ServerLocationTest, FirebirdConnectionStringFormsAreSplitIntoServerAndDatabase)
{
    struct Case {
        const char* text;
        const char* host;
        int port;
        const char* path;
    };
    const Case cases[] = {
        // A file on this machine, as stored settings have always named it.
        {"/var/lib/tavo/SERVIDOR.FDB", "", -1, "/var/lib/tavo/SERVIDOR.FDB"},
        {"SERVIDOR.FDB", "", -1, "SERVIDOR.FDB"},
        {"./dados/SERVIDOR.FDB", "", -1, "./dados/SERVIDOR.FDB"},
        {"/dados/caixa:2/SERVIDOR.FDB", "", -1, "/dados/caixa:2/SERVIDOR.FDB"},
        {"", "", -1, ""},
        // Windows paths: a drive letter or a share, never a server "C".
        {"C:\\Tavo\\SERVIDOR.FDB", "", -1, "C:\\Tavo\\SERVIDOR.FDB"},
        {"c:/Tavo/SERVIDOR.FDB", "", -1, "c:/Tavo/SERVIDOR.FDB"},
        {"\\\\caixa1\\dados\\SERVIDOR.FDB", "", -1, "\\\\caixa1\\dados\\SERVIDOR.FDB"},
        // The venue's server.
        {"servidor:/dados/SERVIDOR.FDB", "servidor", -1, "/dados/SERVIDOR.FDB"},
        {"localhost:/dados/SERVIDOR.FDB", "localhost", -1, "/dados/SERVIDOR.FDB"},
        {"192.168.0.10/3051:/dados/SERVIDOR.FDB", "192.168.0.10", 3051, "/dados/SERVIDOR.FDB"},
        {"servidor.local:C:\\Dados\\SERVIDOR.FDB", "servidor.local", -1, "C:\\Dados\\SERVIDOR.FDB"},
        {"servidor-bilheteria/3050:venue", "servidor-bilheteria", 3050, "venue"},
        {"[::1]/3050:/dados/SERVIDOR.FDB", "[::1]", 3050, "/dados/SERVIDOR.FDB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TServerLocation location = TServerLocation::Parse(QString::fromUtf8(c.text));
        EXPECT_EQ(location.host, QString::fromUtf8(c.host));
        EXPECT_EQ(location.port, c.port);
        EXPECT_EQ(location.path, QString::fromUtf8(c.path));
        // IsRemote agrees with a non-empty host in every case.
        EXPECT_EQ(location.IsRemote(), *c.host != '\0');
    }

    // On this machine a plain path with a colon cannot reach the engine (the
    // client library would look for a server "C"): refused with a clear message.
    for (const char* text : {"C:\\Tavo\\SERVIDOR.FDB", "/dados/caixa:2/SERVIDOR.FDB"}) {
        SCOPED_TRACE(text);
        // These paths parse as local, but Configures refuses them with its own message instead of
        // letting the driver look for a server. The message must not mention a host.
        TServerDatabase::SetAutoConnect(true);
        TServerDatabase database;
        try {
            database.Configures(QString::fromUtf8(text));
            ADD_FAILURE() << "opened";
        } catch (const EServerDatabaseException& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("o Firebird não aceita um caminho local com \":\""))) << e.what();
            EXPECT_FALSE(e.message().contains(QStringLiteral("host"))) << e.what();
        }
    }

    struct Bad {
        const char* text;
        const char* reason;
    };
    const Bad bad[] = {
        {":/dados/SERVIDOR.FDB", "falta o nome do servidor"},
        {"servidor/porta:/dados/SERVIDOR.FDB", "a porta deve ser um número de 1 a 65535"},
        {"servidor/0:/dados/SERVIDOR.FDB", "a porta deve ser um número de 1 a 65535"},
        {"servidor/70000:/dados/SERVIDOR.FDB", "a porta deve ser um número de 1 a 65535"},
        {"servidor/:/dados/SERVIDOR.FDB", "a porta deve ser um número de 1 a 65535"},
        {"servidor:", "falta o caminho do banco de dados no servidor"},
        {"servidor/3050: ", "falta o caminho do banco de dados no servidor"},
        {"inet://servidor/dados/SERVIDOR.FDB", "a forma protocolo:// não é aceita"},
        {"servidor da bilheteria:/dados/SERVIDOR.FDB", "o nome do servidor só pode ter"},
        {"[::1/3050:/dados/SERVIDOR.FDB", "falta o \"]\""},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text);
        // The auto-connect switch is still on from the loop above.
        TServerDatabase database;
        try {
            database.Configures(QString::fromUtf8(b.text));
            ADD_FAILURE() << "accepted";
        } catch (const EServerDatabaseException& e) {
            // The message is a fixed prefix quoting the text, then the specific reason, then a
            // fixed hint listing the accepted forms.
            EXPECT_TRUE(e.message().startsWith(
                QStringLiteral("O endereço do banco de dados do servidor local (Server.Database) não é válido: \"%1\"")
                    .arg(QString::fromUtf8(b.text))))
                << e.what();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(b.reason))) << e.what();
            EXPECT_TRUE(e.message().endsWith(
                QStringLiteral("Informe o caminho do arquivo, servidor:caminho ou servidor/porta:caminho.")))
                << e.what();
        }
        // A refused address leaves the object unconfigured, so no partially parsed location is
        // kept.
        EXPECT_FALSE(database.IsConfigured()) << "nothing is pointed at";
    }
}
