/*
 * Prepares throwaway Firebird databases for tests, using the embedded engine.
 * PrepareEmbeddedFirebird runs once per process: it points the engine's lock files at a folder of
 * this process, loads the client library and registers the engine's shutdown for application exit.
 * VenueDatabase creates a database file in its temporary folder through the client C API, turns
 * off forced writes, and runs the statements of the base schema file. Its queries go through
 * VenueQueries, which opens a uniquely named QIBASE connection on first use. FirebirdFixture gives
 * each test a fresh VenueDatabase, and TearDown resets the shared server connection, its settings,
 * auto-connect and Clock; ScopedVenueRoute points the server configuration at the venue file.
 */
#include "support/FirebirdFixture.h"

#include "config/Tavo.Server.Config.h"
#include "framework/Tavo.Clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <ibase.h>
#include <atomic>
#include <mutex>
#include <stdexcept>

namespace tavo::test {
namespace {

// The Firebird client library the QIBASE driver is built on; the fixture uses
// it for what the driver cannot do: creating a database file and shutting the
// embedded engine down.
QLibrary& ClientLibrary()
{
    // Loaded once per process; on Linux, "fbclient" with version 2 is libfbclient.so.2. The error
    // is thrown on every call while the library stays unloaded.
    static QLibrary library(QStringLiteral("fbclient"), 2);
    if (!library.isLoaded() && !library.load())
        throw std::runtime_error("libfbclient.so.2 not found: " + library.errorString().toStdString());
    return library;
}

template <class F>
F* Resolve(const char* symbol)
{
    // F is the function type taken with decltype from ibase.h, so the pointer has the exact
    // declared signature.
    auto* function = reinterpret_cast<F*>(ClientLibrary().resolve(symbol));
    if (!function)
        throw std::runtime_error(std::string("libfbclient lacks ") + symbol);
    return function;
}

QString StatusText(const ISC_STATUS* status)
{
    auto* interpret = Resolve<decltype(fb_interpret)>("fb_interpret");
    QString text;
    char buffer[512];
    const ISC_STATUS* cursor = status;
    // fb_interpret moves cursor through the status vector and returns 0 after the last message;
    // the messages are joined with " - ".
    while (interpret(buffer, sizeof buffer, &cursor) > 0)
        text += (text.isEmpty() ? QString() : QStringLiteral(" - ")) + QString::fromLocal8Bit(buffer);
    return text;
}

// Set by PrepareEmbeddedFirebird and read at shutdown; stays empty when preparation never ran.
QString g_lockFolder;

// This runs as a Qt post routine during application teardown, so errors are swallowed rather than
// thrown from there.
void ShutDownEmbeddedFirebird()
{
    // Every attachment is gone by now; the engine releases its lock files and
    // their folder can go.
    try {
        auto* shutdown = Resolve<decltype(fb_shutdown)>("fb_shutdown");
        shutdown(0, fb_shutrsn_app_stopped);
    } catch (const std::exception&) {
    }
    if (!g_lockFolder.isEmpty())
        QDir(g_lockFolder).removeRecursively();
}

// The collecting application's base tables, as the demo builds them too: only
// what the terminal's route relies on, so that a query naming anything else
// fails here. Statements end with a semicolon at the end of a line; lines
// starting with "--" are comments.
QStringList BaseSchema()
{
    QFile file(QStringLiteral(TAVO_SOURCE_DIR "/tools/venue-db/venue-base.sql"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("venue base schema: " + file.errorString().toStdString());
    QStringList statements;
    QString statement;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString text = line.trimmed();
        if (text.isEmpty() || text.startsWith(QStringLiteral("--")))
            continue;
        statement += (statement.isEmpty() ? QString() : QStringLiteral(" ")) + text;
        if (statement.endsWith(QLatin1Char(';'))) {
            // The closing semicolon is dropped; only the statement itself goes to Exec.
            statement.chop(1);
            statements << statement;
            statement.clear();
        }
    }
    if (!statement.isEmpty())
        throw std::runtime_error("venue base schema: unterminated statement " + statement.toStdString());
    return statements;
}

} // namespace

void PrepareEmbeddedFirebird()
{
    static std::once_flag once;
    // call_once also makes concurrent first calls from several threads wait for a single setup.
    std::call_once(once, [] {
        // Lock files of the embedded engine: a folder of this process, not the
        // machine-wide /tmp/firebird, so that nothing stays behind.
        g_lockFolder = QDir::temp().filePath(QStringLiteral("tavo-firebird-%1").arg(QCoreApplication::applicationPid()));
        QDir().mkpath(g_lockFolder);
        // FIREBIRD_LOCK is set before ClientLibrary() loads the engine below, so the engine starts
        // with it.
        qputenv("FIREBIRD_LOCK", QFile::encodeName(g_lockFolder));
        ClientLibrary();
        // qAddPostRoutine runs the shutdown from the QCoreApplication destructor, so it happens
        // only in processes that create and destroy an application object.
        qAddPostRoutine(ShutDownEmbeddedFirebird);
    });
}

void VenueDatabase::CreateDatabaseFile(const QString& path)
{
    PrepareEmbeddedFirebird();
    // With zero handles, CREATE DATABASE through execute_immediate both creates the file and
    // leaves it attached in database, hence the detach.
    auto* execute = Resolve<decltype(isc_dsql_execute_immediate)>("isc_dsql_execute_immediate");
    auto* detach = Resolve<decltype(isc_detach_database)>("isc_detach_database");

    ISC_STATUS_ARRAY status{};
    isc_db_handle database = 0;
    isc_tr_handle transaction = 0;
    const QByteArray statement = QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' PASSWORD 'masterkey' "
                                                "PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8")
                                     .arg(path)
                                     .toUtf8();
    // A nonzero return means failure, with the details in status.
    if (execute(status, &database, &transaction, 0, statement.constData(), SQL_DIALECT_V6, nullptr))
        throw std::runtime_error("CREATE DATABASE failed: " + StatusText(status).toStdString());
    if (detach(status, &database))
        throw std::runtime_error("detach failed: " + StatusText(status).toStdString());

    // A test database does not need to survive a power cut: without forced
    // writes its many small metadata commits skip the disk flush.
    auto* attach = Resolve<decltype(isc_attach_database)>("isc_attach_database");
    const QByteArray file = QFile::encodeName(path);
    const char user[] = "SYSDBA";
    QByteArray parameters;
    // The parameter block is a version byte followed by tag, length and value entries: the user
    // name "SYSDBA" has length 7 - 1 = 6 once its terminator is left out, and force_write gets a
    // length of 1 and the value 0, which switches forced writes off.
    parameters.append(char(isc_dpb_version1));
    parameters.append(char(isc_dpb_user_name)).append(char(sizeof user - 1)).append(user, sizeof user - 1);
    parameters.append(char(isc_dpb_force_write)).append(char(1)).append(char(0));
    // The attach call needs a zero handle to fill in.
    database = 0;
    if (attach(status, static_cast<short>(file.size()), file.constData(), &database,
               static_cast<short>(parameters.size()), parameters.constData()))
        throw std::runtime_error("attach failed: " + StatusText(status).toStdString());
    if (detach(status, &database))
        throw std::runtime_error("detach failed: " + StatusText(status).toStdString());
}

VenueDatabase::VenueDatabase()
{
    // The database file lives inside m_folder, so it goes away with the object.
    if (!m_folder.isValid())
        throw std::runtime_error("venue database: no temporary folder");
    m_databasePath = m_folder.filePath(QStringLiteral("SERVIDOR.FDB"));
    // Setting the target only records the connection parameters; nothing opens until the first
    // Exec, which runs after the file exists.
    SetTarget(m_databasePath, QString(), -1, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    CreateDatabaseFile(m_databasePath);
    for (const QString& statement : BaseSchema())
        Exec(statement);
}

VenueDatabase::~VenueDatabase() = default;

ScopedVenueRoute::ScopedVenueRoute(const TempProgramFolder& folder, const VenueDatabase& venue)
{
    // This line replaces the whole TavoServer.properties file in the program folder.
    folder.write(QStringLiteral("TavoServer.properties"),
                 (QStringLiteral("Server.Database=") + venue.path() + QLatin1Char('\n')).toUtf8());
    // Both resets come after the write, so the server side reads the new file when it is next
    // used.
    TServerConfig::Reset();
    TServerConnection::Reset();
}

// Resetting again on destruction keeps a later test from reaching a venue whose file is already
// deleted.
ScopedVenueRoute::~ScopedVenueRoute() { TServerConnection::Reset(); }

void FirebirdFixture::SetUp()
{
    PrepareEmbeddedFirebird();
    TServerDatabase::SetAutoConnect(true);
    // A throw becomes a test failure, leaving m_venue null and stopping SetUp.
    ASSERT_NO_THROW(m_venue = std::make_unique<VenueDatabase>());
}

void FirebirdFixture::TearDown()
{
    // All shared state is put back before m_venue.reset(), whose destruction deletes the database
    // folder.
    TServerConnection::Reset();
    TServerConnection::SetSettingsProvider({});
    TServerDatabase::SetAutoConnect(true);
    Clock::reset();
    m_venue.reset();
}

VenueQueries::VenueQueries(QString databaseName, QString hostName, int port, QString userName, QString password)
{
    SetTarget(std::move(databaseName), std::move(hostName), port, std::move(userName), std::move(password));
}

VenueQueries::~VenueQueries() { Disconnect(); }

void VenueQueries::SetTarget(QString databaseName, QString hostName, int port, QString userName, QString password)
{
    // Every call, from any object or thread, gets a fresh name such as "VenueQueries1", so no two
    // objects share a QSqlDatabase connection.
    static std::atomic<int> count{0};
    m_databaseName = std::move(databaseName);
    m_hostName = std::move(hostName);
    m_port = port;
    m_userName = std::move(userName);
    m_password = std::move(password);
    m_connectionName = QStringLiteral("VenueQueries%1").arg(++count);
}

void VenueQueries::Disconnect()
{
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
        database.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

void VenueQueries::Begin()
{
    QSqlDatabase database = FixtureConnection();
    // Begin and Commit act on the same named connection, so every Exec in between belongs to that
    // transaction.
    if (!database.transaction())
        throw std::runtime_error("fixture transaction: " + database.lastError().text().toStdString());
}

void VenueQueries::Commit()
{
    QSqlDatabase database = FixtureConnection();
    if (!database.commit())
        throw std::runtime_error("fixture commit: " + database.lastError().text().toStdString());
}

QSqlDatabase VenueQueries::FixtureConnection()
{
    // The connection is registered once per name and opened again whenever it was closed.
    if (!QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_connectionName);
        database.setHostName(m_hostName);
        database.setPort(m_port);
        database.setDatabaseName(m_databaseName);
        database.setUserName(m_userName);
        database.setPassword(m_password);
        // The UTF8 client character set matches the database's default character set from
        // CreateDatabaseFile.
        database.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    }
    QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
    if (!database.isOpen() && !database.open())
        throw std::runtime_error("fixture connection: " + database.lastError().text().toStdString());
    return database;
}

void VenueQueries::Exec(const QString& text, const QVariantList& values)
{
    QSqlQuery query(FixtureConnection());
    if (!query.prepare(text))
        throw std::runtime_error(query.lastError().text().toStdString() + " in " + text.toStdString());
    // Values bind to the "?" placeholders in order.
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw std::runtime_error(query.lastError().text().toStdString() + " in " + text.toStdString());
}

std::vector<QVariantMap> VenueQueries::Rows(const QString& text, const QVariantList& values)
{
    QSqlQuery query(FixtureConnection());
    // High precision keeps NUMERIC and DECIMAL values exact instead of turning them into doubles.
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!query.prepare(text))
        throw std::runtime_error(query.lastError().text().toStdString() + " in " + text.toStdString());
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw std::runtime_error(query.lastError().text().toStdString() + " in " + text.toStdString());
    std::vector<QVariantMap> rows;
    while (query.next()) {
        QVariantMap row;
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i), query.isNull(i) ? QVariant() : query.value(i));
        rows.push_back(std::move(row));
    }
    return rows;
}

QVariant VenueQueries::Scalar(const QString& text, const QVariantList& values)
{
    const auto rows = Rows(text, values);
    // QVariantMap is ordered by key, so first() is the alphabetically first column: with SELECT B,
    // A it is A's value. With a single column, as in the checks below, this does not matter.
    return rows.empty() || rows.front().isEmpty() ? QVariant() : rows.front().first();
}

bool VenueQueries::TableExists(const QString& table)
{
    // Firebird keeps unquoted identifiers in upper case, so table, column and sequence names must
    // be given in upper case to match.
    return Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"), {table})
               .toLongLong() > 0;
}

bool VenueQueries::ColumnExists(const QString& table, const QString& column)
{
    return Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? AND "
                                 "RDB$FIELD_NAME = ?"),
                  {table, column})
               .toLongLong() > 0;
}

bool VenueQueries::SequenceExists(const QString& sequence)
{
    return Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?"), {sequence})
               .toLongLong() > 0;
}

void VenueQueries::SeedCatalogue()
{
    // Parent rows first: one each of ORGANIZADOR, EVENTO and PONTO_VENDA, with fixed ids that
    // tests can refer to.
    Exec(QStringLiteral("INSERT INTO ORGANIZADOR (ORG_ID) VALUES (1)"));
    Exec(QStringLiteral("INSERT INTO EVENTO (EVE_ID) VALUES (10)"));
    Exec(QStringLiteral("INSERT INTO PONTO_VENDA (POV_ID) VALUES (5)"));
    const QString ingresso = QStringLiteral(
        "INSERT INTO INGRESSO (ING_ID, ING_DESCRICAO, ING_TIPO, ING_PASSAPORTE, ING_VIAS) VALUES (?, ?, ?, ?, ?)");
    // Two INGRESSO rows: 100 with ING_PASSAPORTE 0 and ING_VIAS 1, and 101 with ING_PASSAPORTE 1
    // and ING_VIAS 2.
    Exec(ingresso, {100, QStringLiteral("Pista"), QStringLiteral("Inteira"), 0, 1});
    Exec(ingresso, {101, QStringLiteral("Camarote Open Bar"), QStringLiteral("Inteira"), 1, 2});
    Exec(QStringLiteral("INSERT INTO FICHA (FIC_ID) VALUES (7)"));
    Exec(QStringLiteral("INSERT INTO EQUIPAMENTO (EQP_ID) VALUES (3)"));
}

std::unique_ptr<TServerConnection> VenueDatabase::BuildRoute(TServerStatementObserver observer)
{
    // Every call builds a separate database object aimed at this file, handed to the new
    // connection along with the observer.
    auto database = std::make_unique<TServerDatabase>();
    database->Configures(m_databasePath);
    return std::make_unique<TServerConnection>(std::move(database), std::move(observer));
}

} // namespace tavo::test
