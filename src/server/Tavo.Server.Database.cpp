#include "server/Tavo.Server.Database.h"

#include "config/Tavo.Server.Config.h"
#include "framework/Tavo.Aspect.Logging.h"
#include "framework/Tavo.Clock.h"
#include "framework/Tavo.Currency.h"
#include "framework/Tavo.ProgramFolder.h"
#include "framework/Tavo.PropertiesFile.h"
#include "server/Tavo.Server.Schema.h"

#include <QLibrary>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <thread>

namespace tavo {
namespace {

std::atomic<bool> g_autoConnect{true};
std::atomic<quint64> g_moduleCounter{0};

// Connection parameter of the QIBASE driver: the character set the terminal
// speaks; Firebird converts to and from each column's own set.
constexpr const char* ConnectOptions = "ISC_DPB_LC_CTYPE=UTF8";

QVariant boundValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    if (value.userType() == qMetaTypeId<Currency>())
        return value.value<Currency>().roundedToCents().toPlainText(); // exact decimal text
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    return value;
}

QString ErrorText(const QSqlError& error)
{
    const QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("Falha desconhecida no banco de dados do servidor local.") : text;
}

// A statement refused because another transaction wrote the same key first
// (SQLCODE -803); inside the route only the delivery key meets it.
TAVO_DECLARE_EXCEPTION(EServerDuplicateKey, EServerDatabaseException);

// Firebird's SQLCODE (the driver's native code) tells a conflict with another
// transaction (-913: update conflict or deadlock; -901: lock conflict or lock
// time-out) and a lost connection (-902) from other failures.
[[noreturn]] void ThrowStatementFailure(const QSqlError& error, const TServerLocation& location)
{
    const QString code = error.nativeErrorCode();
    const QString text = ErrorText(error);
    if (code == QLatin1String("-913") ||
        (code == QLatin1String("-901") && (text.contains(QLatin1String("lock conflict"), Qt::CaseInsensitive) ||
                                          text.contains(QLatin1String("lock time-out"), Qt::CaseInsensitive))))
        throw EServerConflictException(text);
    if (code == QLatin1String("-803"))
        throw EServerDuplicateKey(text);
    if (code == QLatin1String("-902") && location.IsRemote())
        throw EServerDatabaseException(
            QStringLiteral("Falha na comunicação com o servidor do banco de dados do local (%1): %2")
                .arg(location.ServerName(), text));
    throw EServerDatabaseException(text);
}

std::atomic<qint64> g_lockWaitLimitMs{10000};

// Cancels statements that wait too long. Firebird's transactions here wait
// without end for rows and names another transaction holds, and the driver
// cannot give them a lock time-out; a statement is watched while it runs and,
// past its deadline, cancelled through the client library
// (fb_cancel_operation), which makes it fail at once.
class StatementWatch {
public:
    static StatementWatch& Instance()
    {
        static StatementWatch watch;
        return watch;
    }

    ~StatementWatch()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    // Watches the statement running on `attachment` until Finish.
    quint64 Start(unsigned int attachment, std::chrono::milliseconds limit)
    {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Run(); });
        const quint64 ticket = ++m_lastTicket;
        m_entries[ticket] = {attachment, std::chrono::steady_clock::now() + limit, false};
        m_wake.notify_all();
        return ticket;
    }

    // Stops watching; answers whether the statement was cancelled.
    bool Finish(quint64 ticket)
    {
        std::lock_guard lock(m_mutex);
        const auto entry = m_entries.find(ticket);
        const bool cancelled = entry != m_entries.end() && entry->second.cancelled;
        if (entry != m_entries.end())
            m_entries.erase(entry);
        return cancelled;
    }

private:
    struct Entry {
        unsigned int attachment;
        std::chrono::steady_clock::time_point deadline;
        bool cancelled;
    };
    // ISC_STATUS fb_cancel_operation(ISC_STATUS*, isc_db_handle*, USHORT)
    using CancelOperation = intptr_t (*)(intptr_t*, unsigned int*, unsigned short);
    static constexpr unsigned short CancelRaise = 3; // fb_cancel_raise

    static CancelOperation Cancel()
    {
        // The client library the QIBASE driver already loaded.
        static const CancelOperation cancel = reinterpret_cast<CancelOperation>(
            QLibrary::resolve(QStringLiteral("fbclient"), 2, "fb_cancel_operation"));
        return cancel;
    }

    void Run()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stopping) {
            auto next = std::chrono::steady_clock::time_point::max();
            const auto now = std::chrono::steady_clock::now();
            for (auto& [ticket, entry] : m_entries) {
                if (entry.cancelled)
                    continue;
                if (entry.deadline <= now) {
                    // Under the lock: the statement's connection cannot be
                    // closed before Finish, so the handle is still its own.
                    if (CancelOperation cancel = Cancel()) {
                        intptr_t status[20] = {};
                        unsigned int attachment = entry.attachment;
                        cancel(status, &attachment, CancelRaise);
                    }
                    entry.cancelled = true;
                } else {
                    next = std::min(next, entry.deadline);
                }
            }
            if (next == std::chrono::steady_clock::time_point::max())
                m_wake.wait(lock);
            else
                m_wake.wait_until(lock, next);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<quint64, Entry> m_entries;
    quint64 m_lastTicket = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

// Runs `query` watched by StatementWatch; answers exec's result and raises
// when the statement was cancelled for waiting too long.
bool ExecWatched(QSqlQuery& query, const QSqlDatabase& database)
{
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    bool number = false;
    const unsigned int attachment = handle.toUInt(&number);
    if (!number || attachment == 0)
        return query.exec();
    const auto limit = TServerConnection::LockWaitLimit();
    const quint64 ticket = StatementWatch::Instance().Start(attachment, limit);
    const bool done = query.exec();
    if (StatementWatch::Instance().Finish(ticket))
        throw EServerDatabaseException(
            QStringLiteral("O banco de dados do servidor local ficou preso por outra transação (outro terminal ou o "
                           "aplicativo de coleta) por mais de %1 s; a operação foi cancelada, nada desta entrega foi "
                           "gravado e ela será feita de novo.")
                .arg(QString::number(limit.count() / 1000.0, 'f', limit.count() % 1000 ? 1 : 0)));
    return done;
}

} // namespace

void ServerConflictBackOff(int attempt)
{
    const int base = 20 << std::min(attempt - 1, 5); // 20, 40, 80 ... ms
    const int pause = base + static_cast<int>(QRandomGenerator::global()->bounded(base));
    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
}

QString ServerConflictPersisted(const QString& message)
{
    return QStringLiteral("O banco de dados do servidor local continuou ocupado por outra transação (outro terminal "
                          "ou o aplicativo de coleta) depois de %1 tentativas; nada desta entrega foi gravado e ela "
                          "será feita de novo. Detalhe: %2")
        .arg(ServerConflictAttempts)
        .arg(message);
}

// ------------------------------------------------------------ TServerLocation

QString TServerLocation::ServerName() const
{
    return port > 0 ? QStringLiteral("%1/%2").arg(host).arg(port) : host;
}

TServerLocation TServerLocation::Parse(const QString& text)
{
    auto refuse = [&](const QString& reason) {
        return EServerDatabaseException(
            QStringLiteral("O endereço do banco de dados do servidor local (Server.Database) não é válido: \"%1\" "
                           "(%2). Informe o caminho do arquivo, servidor:caminho ou servidor/porta:caminho.")
                .arg(text, reason));
    };
    TServerLocation location;
    location.path = text;
    if (text.isEmpty())
        return location;
    // Paths of this machine, and Windows paths with a drive letter or a
    // share: never a server name.
    static const QRegularExpression plainStart(QStringLiteral("^(?:[/.\\\\]|[A-Za-z]:)"));
    if (plainStart.match(text).hasMatch())
        return location;
    static const QRegularExpression url(QStringLiteral("^[A-Za-z][A-Za-z0-9]*://"));
    if (url.match(text).hasMatch())
        throw refuse(QStringLiteral("a forma protocolo:// não é aceita"));

    qsizetype separator = -1;
    if (text.startsWith(QLatin1Char('['))) { // an IPv6 address: [::1]:path
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            throw refuse(QStringLiteral("falta o \"]\" do endereço do servidor"));
        separator = text.indexOf(QLatin1Char(':'), close);
    } else {
        separator = text.indexOf(QLatin1Char(':'));
    }
    if (separator < 0)
        return location; // a file name of this machine
    QString server = text.left(separator);
    location.path = text.mid(separator + 1);
    const qsizetype slash = server.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) {
        bool number = false;
        const int port = server.mid(slash + 1).toInt(&number);
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        if (!number || !digits.match(server.mid(slash + 1)).hasMatch() || port < 1 || port > 65535)
            throw refuse(QStringLiteral("a porta deve ser um número de 1 a 65535"));
        location.port = port;
        server.truncate(slash);
    }
    static const QRegularExpression hostName(QStringLiteral("^(?:\\[[0-9A-Fa-f:.]+\\]|[A-Za-z0-9._-]+)$"));
    if (server.isEmpty())
        throw refuse(QStringLiteral("falta o nome do servidor"));
    if (!hostName.match(server).hasMatch())
        throw refuse(QStringLiteral("o nome do servidor só pode ter letras, números, \".\", \"-\" e \"_\""));
    if (location.path.trimmed().isEmpty())
        throw refuse(QStringLiteral("falta o caminho do banco de dados no servidor"));
    location.host = server;
    return location;
}

QString ServerErrorText(const QSqlQuery& query) { return ErrorText(query.lastError()); }

QString ServerErrorText(const QSqlDatabase& database) { return ErrorText(database.lastError()); }

// ------------------------------------------------------------ TServerSettings

TServerSettings TServerSettings::FromConfig()
{
    TServerSettings settings;
    settings.database = TServerConfig::Instance().Database();
    // The administrator login sits in the same file; the settings object
    // leaves it alone, so it is read here, once, when the route is built.
    const TPropertiesFile file =
        TPropertiesFile::Load(ProgramFolder::file(QString::fromLatin1(TServerConfig::FileName)));
    const QString userName = file.Value(QStringLiteral("Server.Usuario")).trimmed();
    const QString password = file.Value(QStringLiteral("Server.Senha"));
    if (!userName.isEmpty())
        settings.credentials.userName = userName;
    if (!password.isEmpty())
        settings.credentials.password = password;
    return settings;
}

// ------------------------------------------------------------ TServerDatabase

TServerDatabase::TServerDatabase(TServerCredentials credentials)
    : m_credentials(std::move(credentials)),
      m_namePrefix(QStringLiteral("TavoServer.%1.").arg(g_moduleCounter.fetch_add(1)))
{
}

TServerDatabase::~TServerDatabase()
{
    // Connections left by threads that did not close theirs.
    for (const QString& name : QSqlDatabase::connectionNames()) {
        if (!name.startsWith(m_namePrefix))
            continue;
        {
            QSqlDatabase database = QSqlDatabase::database(name, false);
            database.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

void TServerDatabase::SetAutoConnect(bool on) { g_autoConnect.store(on); }

bool TServerDatabase::AutoConnect() { return g_autoConnect.load(); }

void TServerDatabase::Configures(const QString& database)
{
    // Traced without parameters: the login never reaches the log.
    TLoggingAspect::Invoke(this, "Configures", {}, [&] {
        try {
            Close();
            m_location = TServerLocation::Parse(database);
            m_database = database;
            if (AutoConnect())
                Open();
        } catch (const EServerDatabaseException&) {
            throw;
        } catch (const std::exception& e) {
            throw EServerDatabaseException(messageOf(e));
        }
    });
}

QString TServerDatabase::ConnectionName() const
{
    return m_namePrefix + QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()), 16);
}

void TServerDatabase::Open()
{
    if (!IsConfigured())
        throw EServerDatabaseException(
            QStringLiteral("O banco de dados do servidor local não foi configurado (Server.Database)."));
    if (!QSqlDatabase::isDriverAvailable(QLatin1String(DriverName)))
        throw EServerDatabaseException(
            QStringLiteral("O acesso ao Firebird (driver QIBASE do Qt) não está instalado neste computador."));

    // Firebird's client library takes everything before a colon for a server
    // name, so a path of this machine with one (a Windows drive letter, a
    // folder named so) cannot be handed to it: say so rather than let it
    // look for a server named "C".
    if (!m_location.IsRemote() && m_location.path.contains(QLatin1Char(':')))
        throw EServerDatabaseException(
            QStringLiteral("O banco de dados do servidor local \"%1\" (Server.Database) não pode ser aberto neste "
                           "computador: o Firebird não aceita um caminho local com \":\" (como a letra de unidade "
                           "do Windows). Informe o caminho do arquivo neste computador ou servidor:caminho.")
                .arg(m_location.path));

    const QString name = ConnectionName();
    // A connection left by an ended thread whose id this one reuses belongs
    // to no live thread: it is replaced.
    if (QSqlDatabase::contains(name) && !QSqlDatabase::database(name, false).isValid())
        QSqlDatabase::removeDatabase(name);
    QString failure;
    {
        QSqlDatabase database = QSqlDatabase::contains(name)
                                    ? QSqlDatabase::database(name, false)
                                    : QSqlDatabase::addDatabase(QLatin1String(DriverName), name);
        if (database.isOpen())
            return;
        // No host: the local protocol, the file path only.
        database.setHostName(m_location.host);
        database.setPort(m_location.port);
        database.setDatabaseName(m_location.path);
        database.setUserName(m_credentials.userName);
        database.setPassword(m_credentials.password);
        database.setConnectOptions(QLatin1String(ConnectOptions));
        if (database.open())
            return;
        failure = ServerErrorText(database);
        if (m_location.IsRemote())
            failure = QStringLiteral("Não foi possível abrir o banco de dados do servidor local em %1: %2")
                          .arg(m_location.ServerName(), failure);
    }
    QSqlDatabase::removeDatabase(name);
    throw EServerDatabaseException(failure);
}

void TServerDatabase::Close() noexcept
{
    const QString name = ConnectionName();
    if (!QSqlDatabase::contains(name))
        return;
    {
        QSqlDatabase database = QSqlDatabase::database(name, false);
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
}

bool TServerDatabase::IsOpen() const
{
    const QString name = ConnectionName();
    return QSqlDatabase::contains(name) && QSqlDatabase::database(name, false).isOpen();
}

QSqlDatabase TServerDatabase::Connection()
{
    Open();
    return QSqlDatabase::database(ConnectionName(), false);
}

// ---------------------------------------------------------- TServerConnection

namespace {

std::mutex g_instanceMutex;
std::unique_ptr<TServerConnection> g_instance;
std::function<TServerSettings()> g_settingsProvider;

} // namespace

TServerConnection::TServerConnection(std::unique_ptr<TServerDatabase> database, TServerStatementObserver observer)
    : m_database(std::move(database)), m_observer(std::move(observer))
{
    if (!m_database->IsConfigured())
        return;
    // The lookups open the connection when it is closed; it is closed again
    // afterwards, so that it stays closed between deliveries.
    const bool wasOpen = m_database->IsOpen();
    try {
        ApplyServerSchemaAdditions(*this);
    } catch (...) {
        if (!wasOpen)
            m_database->Close();
        throw;
    }
    if (!wasOpen)
        m_database->Close();
}

TServerConnection::~TServerConnection() = default;

TServerConnection& TServerConnection::Instance()
{
    std::lock_guard lock(g_instanceMutex);
    if (!g_instance) {
        TServerSettings settings;
        try {
            settings = g_settingsProvider ? g_settingsProvider() : TServerSettings::FromConfig();
        } catch (const std::exception& e) {
            throw EServerDatabaseException(messageOf(e));
        }
        auto database = std::make_unique<TServerDatabase>(settings.credentials);
        if (!settings.database.isEmpty())
            database->Configures(settings.database);
        g_instance = std::make_unique<TServerConnection>(std::move(database));
    }
    return *g_instance;
}

void TServerConnection::Reset()
{
    std::lock_guard lock(g_instanceMutex);
    g_instance.reset();
}

void TServerConnection::SetSettingsProvider(std::function<TServerSettings()> provider)
{
    std::lock_guard lock(g_instanceMutex);
    g_settingsProvider = std::move(provider);
}

void TServerConnection::SetLockWaitLimit(std::chrono::milliseconds limit) { g_lockWaitLimitMs.store(limit.count()); }

std::chrono::milliseconds TServerConnection::LockWaitLimit()
{
    return std::chrono::milliseconds(g_lockWaitLimitMs.load());
}

QSqlQuery TServerConnection::Execute(const QString& text, const QVariantList& values)
{
    if (m_observer)
        m_observer(text);
    const QSqlDatabase database = Connection();
    QSqlQuery query(database);
    // NUMERIC columns arrive as exact text, 64-bit integers as integers.
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    query.setForwardOnly(true);
    if (!query.prepare(text))
        ThrowStatementFailure(query.lastError(), m_database->Location());
    for (const QVariant& value : values)
        query.addBindValue(boundValue(value));
    if (!ExecWatched(query, database))
        ThrowStatementFailure(query.lastError(), m_database->Location());
    return query;
}

QVariant TServerConnection::Scalar(const QString& text, const QVariantList& values)
{
    QSqlQuery query = Execute(text, values);
    return query.next() ? query.value(0) : QVariant();
}

void TServerConnection::EnsureDeliveryKeys()
{
    if (m_deliveryKeysReady)
        return;
    EnsureServerObject(
        *this,
        [this] {
            return Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'PDV_ENTREGA'"))
                       .toLongLong() > 0;
        },
        {QStringLiteral("CREATE TABLE PDV_ENTREGA ( PEN_CHAVE VARCHAR(36) NOT NULL, PEN_DATA_HORA TIMESTAMP NOT NULL, "
                        "CONSTRAINT PK_PDV_ENTREGA PRIMARY KEY (PEN_CHAVE) )")});
    m_deliveryKeysReady = true;
}

bool TServerConnection::ClaimDeliveryKey(const QString& key)
{
    if (Scalar(QStringLiteral("SELECT COUNT(*) FROM PDV_ENTREGA WHERE PEN_CHAVE = ?"), {key}).toLongLong() > 0)
        return false;
    // The key goes in first: another terminal process delivering the same
    // page at the same moment stops at the key's primary key. Firebird makes
    // the second wait for the first; when the first committed, its page is
    // in and this delivery writes nothing (when it rolled back, this one goes
    // on with the key).
    try {
        Execute(QStringLiteral("INSERT INTO PDV_ENTREGA (PEN_CHAVE, PEN_DATA_HORA) VALUES (?, ?)"),
                {key, Clock::now()});
    } catch (const EServerDuplicateKey&) {
        return false;
    }
    return true;
}

// ------------------------------------------------------------ TServerDelivery

TServerDelivery::TServerDelivery(TServerConnection& connection)
    : m_lock(connection.DeliveryMutex()), m_connection(connection)
{
    m_connection.Open();
}

TServerDelivery::~TServerDelivery() { m_connection.Close(); }

} // namespace tavo
