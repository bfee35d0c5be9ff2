#include "support/FirebirdFixture.h"

#include "framework/Tavo.Clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <ibase.h>
#include <mutex>
#include <stdexcept>

namespace tavo::test {
namespace {

// The Firebird client library the QIBASE driver is built on; the fixture uses
// it for what the driver cannot do: creating a database file and shutting the
// embedded engine down.
QLibrary& ClientLibrary()
{
    static QLibrary library(QStringLiteral("fbclient"), 2);
    if (!library.isLoaded() && !library.load())
        throw std::runtime_error("libfbclient.so.2 not found: " + library.errorString().toStdString());
    return library;
}

template <class F>
F* Resolve(const char* symbol)
{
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
    while (interpret(buffer, sizeof buffer, &cursor) > 0)
        text += (text.isEmpty() ? QString() : QStringLiteral(" - ")) + QString::fromLocal8Bit(buffer);
    return text;
}

QString g_lockFolder;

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

// The collecting application's base tables: only what the terminal's route
// relies on, with the keys and references that make its inserts realistic.
const char* const BaseSchema[] = {
    "CREATE TABLE ORGANIZADOR (ORG_ID INTEGER NOT NULL PRIMARY KEY, ORG_NOME VARCHAR(100), "
    "ORG_CPF_CNPJ VARCHAR(20))",
    "CREATE TABLE EVENTO (EVE_ID INTEGER NOT NULL PRIMARY KEY, EVE_ORG_ID INTEGER NOT NULL, "
    "EVE_NOME VARCHAR(100), EVE_LOCAL VARCHAR(100), EVE_DT_INICIO DATE, "
    "CONSTRAINT FK_EVE_ORG FOREIGN KEY (EVE_ORG_ID) REFERENCES ORGANIZADOR (ORG_ID))",
    "CREATE TABLE PONTO_VENDA (POV_ID INTEGER NOT NULL PRIMARY KEY, POV_DESCRICAO VARCHAR(100), "
    "POV_BILHETERIA SMALLINT)",
    "CREATE TABLE INGRESSO (ING_ID INTEGER NOT NULL PRIMARY KEY, ING_EVE_ID INTEGER NOT NULL, "
    "ING_DESCRICAO VARCHAR(100), ING_TIPO VARCHAR(20), ING_VALOR NUMERIC(18,2), ING_PASSAPORTE SMALLINT, "
    "ING_VIAS INTEGER, CONSTRAINT FK_ING_EVE FOREIGN KEY (ING_EVE_ID) REFERENCES EVENTO (EVE_ID))",
    "CREATE TABLE VENDA (VEN_ID INTEGER NOT NULL PRIMARY KEY, VEN_POV_ID INTEGER NOT NULL, "
    "VEN_ING_ID INTEGER NOT NULL, VEN_EVE_ID INTEGER NOT NULL, VEN_EAN VARCHAR(128) NOT NULL, "
    "VEN_VALOR NUMERIC(18,2), VEN_TIPO VARCHAR(10), VEN_DTHR TIMESTAMP, VEN_ONLINE SMALLINT, "
    "VEN_ORIGEM VARCHAR(20), VEN_CHECKIN SMALLINT DEFAULT 0, VEN_CHECKIN_DTHR TIMESTAMP, VEN_QTDE_LIDA INTEGER, "
    "CONSTRAINT FK_VEN_POV FOREIGN KEY (VEN_POV_ID) REFERENCES PONTO_VENDA (POV_ID), "
    "CONSTRAINT FK_VEN_ING FOREIGN KEY (VEN_ING_ID) REFERENCES INGRESSO (ING_ID), "
    "CONSTRAINT FK_VEN_EVE FOREIGN KEY (VEN_EVE_ID) REFERENCES EVENTO (EVE_ID))",
    "CREATE SEQUENCE SEQ_VEN_ID",
    "CREATE TABLE FICHA (FIC_ID INTEGER NOT NULL PRIMARY KEY, FIC_EVE_ID INTEGER, FIC_DESCRICAO VARCHAR(100), "
    "FIC_VALOR NUMERIC(15,2))",
    "CREATE TABLE EQUIPAMENTO (EQP_ID INTEGER NOT NULL PRIMARY KEY, EQP_DESCRICAO VARCHAR(100))",
};

} // namespace

void PrepareEmbeddedFirebird()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Lock files of the embedded engine: a folder of this process, not the
        // machine-wide /tmp/firebird, so that nothing stays behind.
        g_lockFolder = QDir::temp().filePath(QStringLiteral("tavo-firebird-%1").arg(QCoreApplication::applicationPid()));
        QDir().mkpath(g_lockFolder);
        qputenv("FIREBIRD_LOCK", QFile::encodeName(g_lockFolder));
        ClientLibrary();
        qAddPostRoutine(ShutDownEmbeddedFirebird);
    });
}

void FirebirdFixture::CreateDatabaseFile(const QString& path)
{
    PrepareEmbeddedFirebird();
    auto* execute = Resolve<decltype(isc_dsql_execute_immediate)>("isc_dsql_execute_immediate");
    auto* detach = Resolve<decltype(isc_detach_database)>("isc_detach_database");

    ISC_STATUS_ARRAY status{};
    isc_db_handle database = 0;
    isc_tr_handle transaction = 0;
    const QByteArray statement = QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' PASSWORD 'masterkey' "
                                                "PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8")
                                     .arg(path)
                                     .toUtf8();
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
    parameters.append(char(isc_dpb_version1));
    parameters.append(char(isc_dpb_user_name)).append(char(sizeof user - 1)).append(user, sizeof user - 1);
    parameters.append(char(isc_dpb_force_write)).append(char(1)).append(char(0));
    database = 0;
    if (attach(status, static_cast<short>(file.size()), file.constData(), &database,
               static_cast<short>(parameters.size()), parameters.constData()))
        throw std::runtime_error("attach failed: " + StatusText(status).toStdString());
    if (detach(status, &database))
        throw std::runtime_error("detach failed: " + StatusText(status).toStdString());
}

void FirebirdFixture::SetUp()
{
    ASSERT_TRUE(m_folder.isValid());
    PrepareEmbeddedFirebird();
    TServerDatabase::SetAutoConnect(true);
    m_databasePath = m_folder.filePath(QStringLiteral("SERVIDOR.FDB"));
    m_connectionName = QStringLiteral("FirebirdFixture");
    ASSERT_NO_THROW(CreateDatabaseFile(m_databasePath));
    for (const char* statement : BaseSchema)
        ASSERT_NO_THROW(Exec(QString::fromLatin1(statement))) << statement;
}

void FirebirdFixture::TearDown()
{
    TServerConnection::Reset();
    TServerConnection::SetSettingsProvider({});
    TServerDatabase::SetAutoConnect(true);
    Clock::reset();
    if (QSqlDatabase::contains(m_connectionName)) {
        {
            QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
            database.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

QSqlDatabase FirebirdFixture::FixtureConnection()
{
    if (!QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_connectionName);
        database.setDatabaseName(m_databasePath);
        database.setUserName(QStringLiteral("SYSDBA"));
        database.setPassword(QStringLiteral("masterkey"));
        database.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    }
    QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
    if (!database.isOpen() && !database.open())
        throw std::runtime_error("fixture connection: " + database.lastError().text().toStdString());
    return database;
}

void FirebirdFixture::Exec(const QString& text, const QVariantList& values)
{
    QSqlQuery query(FixtureConnection());
    if (!query.prepare(text))
        throw std::runtime_error(query.lastError().text().toStdString() + " in " + text.toStdString());
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw std::runtime_error(query.lastError().text().toStdString() + " in " + text.toStdString());
}

std::vector<QVariantMap> FirebirdFixture::Rows(const QString& text, const QVariantList& values)
{
    QSqlQuery query(FixtureConnection());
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

QVariant FirebirdFixture::Scalar(const QString& text, const QVariantList& values)
{
    const auto rows = Rows(text, values);
    return rows.empty() || rows.front().isEmpty() ? QVariant() : rows.front().first();
}

bool FirebirdFixture::TableExists(const QString& table)
{
    return Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"), {table})
               .toLongLong() > 0;
}

bool FirebirdFixture::ColumnExists(const QString& table, const QString& column)
{
    return Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? AND "
                                 "RDB$FIELD_NAME = ?"),
                  {table, column})
               .toLongLong() > 0;
}

bool FirebirdFixture::SequenceExists(const QString& sequence)
{
    return Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?"), {sequence})
               .toLongLong() > 0;
}

void FirebirdFixture::SeedCatalogue()
{
    Exec(QStringLiteral("INSERT INTO ORGANIZADOR (ORG_ID, ORG_NOME) VALUES (1, 'Produtora Aurora')"));
    Exec(QStringLiteral("INSERT INTO EVENTO (EVE_ID, EVE_ORG_ID, EVE_NOME, EVE_LOCAL) "
                        "VALUES (10, 1, 'Festival de Verão', 'Arena Central')"));
    Exec(QStringLiteral("INSERT INTO PONTO_VENDA (POV_ID, POV_DESCRICAO, POV_BILHETERIA) VALUES (5, 'Bilheteria 1', 1)"));
    Exec(QStringLiteral("INSERT INTO INGRESSO (ING_ID, ING_EVE_ID, ING_DESCRICAO, ING_TIPO, ING_VALOR, ING_PASSAPORTE, "
                        "ING_VIAS) VALUES (100, 10, 'Pista', 'Inteira', 80.00, 0, 1)"));
    Exec(QStringLiteral("INSERT INTO INGRESSO (ING_ID, ING_EVE_ID, ING_DESCRICAO, ING_TIPO, ING_VALOR, ING_PASSAPORTE, "
                        "ING_VIAS) VALUES (101, 10, 'Camarote Open Bar', 'Inteira', 250.00, 1, 2)"));
    Exec(QStringLiteral("INSERT INTO FICHA (FIC_ID, FIC_EVE_ID, FIC_DESCRICAO, FIC_VALOR) VALUES (7, 10, 'Cerveja', 8.50)"));
    Exec(QStringLiteral("INSERT INTO EQUIPAMENTO (EQP_ID, EQP_DESCRICAO) VALUES (3, 'Caixa do bar')"));
}

std::unique_ptr<TServerConnection> FirebirdFixture::BuildRoute(TServerStatementObserver observer)
{
    auto database = std::make_unique<TServerDatabase>();
    database->Configures(m_databasePath);
    return std::make_unique<TServerConnection>(std::move(database), std::move(observer));
}

} // namespace tavo::test
