#pragma once

#include "framework/Tavo.Base.Database.h"
#include "framework/Tavo.Exceptions.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

namespace tavo {

// Login of the terminal on the venue's Firebird database: the administrator
// account. The values come from "TavoServer.properties" ("Server.Usuario",
// "Server.Senha"); an installation that sets neither logs in with Firebird's
// stock administrator password. They are never written to the log.
struct TServerCredentials {
    static constexpr const char* DefaultUserName = "SYSDBA";
    static constexpr const char* DefaultPassword = "masterkey";

    QString userName = QString::fromLatin1(DefaultUserName);
    QString password = QString::fromLatin1(DefaultPassword);
};

// A failure caused by another transaction on the venue database (an update
// or a lock on the same rows, a key written at the same moment by another
// terminal): the transaction that met it is worth running again.
TAVO_DECLARE_EXCEPTION(EServerConflictException, EServerDatabaseException);

// Where the venue database is, read from "Server.Database" in Firebird's own
// connection-string forms:
//   /path/SERVIDOR.FDB              a file on this machine (in-process engine)
//   host:/path/SERVIDOR.FDB         the file on the Firebird server at `host`
//   host/3051:/path/SERVIDOR.FDB    the same on another port
// A Windows drive letter ("C:\x.fdb", "C:/x.fdb") is a plain path, not a
// server named "C"; so is any text starting with "/", "." or "\".
struct TServerLocation {
    QString host;  // empty: a file on this machine
    int port = -1; // -1: the server's standard port (3050)
    QString path;  // the database as the server (or this machine) names it

    bool IsRemote() const { return !host.isEmpty(); }
    // "host" or "host/port", for messages.
    QString ServerName() const;

    // Splits `text`; a form Firebird would not take raises
    // EServerDatabaseException naming the setting and the accepted forms.
    static TServerLocation Parse(const QString& text);
};

// Everything the route needs to reach the venue database.
struct TServerSettings {
    QString database; // where the venue database is (TServerLocation); empty: not configured
    TServerCredentials credentials;

    // "Server.Database", "Server.Usuario" and "Server.Senha" of
    // "TavoServer.properties" (an empty user or password keeps the default).
    static TServerSettings FromConfig();
};

// The venue's Firebird database, reached through Qt's QIBASE driver: a file
// on this machine with the local protocol, or a database on the venue's
// Firebird server through the network (see TServerLocation).
//
// A Qt connection belongs to the thread that opened it, so every thread that
// delivers gets a connection of its own to the configured file; Open and Close
// act on the calling thread's connection.
class TServerDatabase : public TTavoBaseDatabase {
public:
    static constexpr const char* DriverName = "QIBASE";

    explicit TServerDatabase(TServerCredentials credentials = {});
    ~TServerDatabase() override;

    // The process-wide auto-connect switch, on until the program body clears
    // it: while it is off, configuring never opens the connection.
    static void SetAutoConnect(bool on);
    static bool AutoConnect();

    // Closes the connection, points it at `database` (a connection string,
    // see TServerLocation) and opens it only while the auto-connect switch is
    // on. A bad connection string and failures raise EServerDatabaseException
    // with a clear message (the driver's, for a failure to open).
    void Configures(const QString& database);

    const QString& Database() const { return m_database; }
    const TServerLocation& Location() const { return m_location; }
    bool IsConfigured() const { return !m_database.isEmpty(); }

    // Opens the calling thread's connection (nothing when it is open already).
    void Open();
    // Closes the calling thread's connection and releases it; never throws.
    void Close() noexcept;
    bool IsOpen() const;

    // The calling thread's connection, opened when it is closed.
    QSqlDatabase Connection();

private:
    QString ConnectionName() const;

    TServerCredentials m_credentials;
    QString m_database;
    TServerLocation m_location;
    QString m_namePrefix;
};

// Receives the text of every statement the connection adapter runs (tests).
using TServerStatementObserver = std::function<void(const QString&)>;

// The connection adapter of the route: built once per run over the database
// module, it brings the venue database's schema up to date when it is built
// and then serves every server data module. It runs statements with bound
// values and serialises deliveries.
class TServerConnection {
public:
    // Wraps `database` and, when it is configured, applies the schema
    // additions; a failure there raises EServerDatabaseException and the
    // adapter is not built.
    explicit TServerConnection(std::unique_ptr<TServerDatabase> database, TServerStatementObserver observer = {});
    ~TServerConnection();
    TServerConnection(const TServerConnection&) = delete;
    TServerConnection& operator=(const TServerConnection&) = delete;

    // The process-wide adapter, built on first use from the configuration
    // (`TServerSettings` of "TavoServer.properties"). While its building
    // fails, every use tries again.
    static TServerConnection& Instance();
    // Releases the process-wide adapter; the next use builds it anew (tests,
    // program end).
    static void Reset();
    // Where Instance reads its settings from; the configuration file unless a
    // test replaces it (an empty function returns to the file).
    static void SetSettingsProvider(std::function<TServerSettings()> provider);

    // How long one statement may wait for rows or names another transaction
    // holds (Firebird waits without end otherwise): past it the statement is
    // cancelled and fails with a message saying so. 10 s unless a test sets
    // another.
    static void SetLockWaitLimit(std::chrono::milliseconds limit);
    static std::chrono::milliseconds LockWaitLimit();

    TServerDatabase& Database() { return *m_database; }

    // The calling thread's connection, opened when it is closed.
    QSqlDatabase Connection() { return m_database->Connection(); }
    void Open() { m_database->Open(); }
    void Close() noexcept { m_database->Close(); }

    // Runs one statement with `values` bound in order and answers the query,
    // positioned before its first row. Failures raise EServerDatabaseException
    // with the driver's message (EServerConflictException for a conflict with
    // another transaction); a statement cancelled after waiting longer than
    // LockWaitLimit raises EServerDatabaseException saying so.
    QSqlQuery Execute(const QString& text, const QVariantList& values = {});
    // First column of the first row; an invalid value when there is no row.
    QVariant Scalar(const QString& text, const QVariantList& values = {});

    // Held by a delivery from opening to closing the connection.
    std::mutex& DeliveryMutex() { return m_deliveryMutex; }

    // The delivery keys of the pages already written (table PDV_ENTREGA,
    // made on its first use, in a transaction of its own).
    void EnsureDeliveryKeys();
    // Inside the delivery's transaction: records `key` and answers true, or
    // answers false when a page with that key was written before.
    bool ClaimDeliveryKey(const QString& key);

private:
    std::unique_ptr<TServerDatabase> m_database;
    TServerStatementObserver m_observer;
    std::mutex m_deliveryMutex;
    bool m_deliveryKeysReady = false; // guarded by the delivery mutex
};

// One delivery into the venue database: waits for any other delivery of the
// process, opens the calling thread's connection and closes it when it ends,
// also when the work failed.
class TServerDelivery {
public:
    explicit TServerDelivery(TServerConnection& connection);
    ~TServerDelivery();
    TServerDelivery(const TServerDelivery&) = delete;
    TServerDelivery& operator=(const TServerDelivery&) = delete;

private:
    std::unique_lock<std::mutex> m_lock;
    TServerConnection& m_connection;
};

// Text of the driver's last failure on a query or a connection.
QString ServerErrorText(const QSqlQuery& query);
QString ServerErrorText(const QSqlDatabase& database);

// How often a transaction that met a conflict (EServerConflictException) is
// run in all, and the pause before the next run (short, growing, with a
// random part so that terminals that collided do not collide again).
inline constexpr int ServerConflictAttempts = 6;
void ServerConflictBackOff(int attempt);
// The message of a conflict that persisted through every attempt.
QString ServerConflictPersisted(const QString& message);

// One transaction on the calling thread's connection: start, work, commit; on
// failure roll back and raise `E` with the caught message. The rows written
// by `work` are committed together or not at all. A conflict with another
// transaction rolls back and runs `work` again, at most
// ServerConflictAttempts times with a short pause between; when it persists
// the message says so.
template <class E, class Work>
void RunInServerTransaction(TServerConnection& connection, Work&& work)
{
    for (int attempt = 1;; ++attempt) {
        QSqlDatabase database = connection.Connection();
        if (!database.transaction())
            throw E(ServerErrorText(database));
        try {
            work();
            if (!database.commit())
                throw E(ServerErrorText(database));
            return;
        } catch (const EServerConflictException& e) {
            database.rollback();
            if (attempt >= ServerConflictAttempts)
                throw E(ServerConflictPersisted(e.message()));
        } catch (const E&) {
            database.rollback();
            throw;
        } catch (const std::exception& e) {
            database.rollback();
            throw E(messageOf(e));
        }
        ServerConflictBackOff(attempt);
    }
}

// One page delivered under its delivery key (web/Tavo.Web.DeliveryKey.h):
// the key is recorded in the same transaction as the rows `work` writes, so a
// page delivered again after a crash or a lost answer finds its key and writes
// nothing new. All the rows of the page are committed together or not at all.
template <class E, class Work>
void RunKeyedServerDelivery(TServerConnection& connection, const QString& key, Work&& work)
{
    try {
        connection.EnsureDeliveryKeys();
    } catch (const std::exception& e) {
        throw E(messageOf(e));
    }
    RunInServerTransaction<E>(connection, [&] {
        if (connection.ClaimDeliveryKey(key))
            work();
    });
}

// One delivery of `records` into the venue database with a component of type
// BC (over a DAO of type DAO on `target`): the connection is opened and closed
// around it, also when it fails. Inside a delivery-key scope (an upload page)
// the page goes in under its key (RunKeyedServerDelivery); without one each
// record is saved by itself (BC::Save).
template <class BC, class DAO, class E, class Record>
void DeliverToVenue(const std::vector<Record>& records, TServerConnection& target, const QString& deliveryKey)
{
    TServerDelivery delivery(target);
    BC bc(new DAO(&target));
    if (deliveryKey.isEmpty()) {
        bc.Save(records);
        return;
    }
    RunKeyedServerDelivery<E>(target, deliveryKey, [&] {
        for (const Record& record : records)
            bc.Write(record);
    });
}

} // namespace tavo
