#pragma once

#include "server/Tavo.Server.Database.h"
#include "support/QtPrinting.h"
#include "support/TempProgramFolder.h"

#include <QTemporaryDir>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace tavo::test {

// Prepares this process for embedded Firebird (the engine runs inside the
// test, no server): its lock files go to a folder of the process's own, which
// is removed, after the engine is shut down, when the application ends.
// Call before the first Firebird connection; later calls do nothing.
void PrepareEmbeddedFirebird();

// The collecting application's side of a venue database: a connection of its
// own (named after the object, on the thread that uses it), each statement
// committed at once. Failures throw std::runtime_error.
class VenueQueries {
public:
    // `hostName` empty: the file `databaseName` through the in-process engine;
    // otherwise through the server at hostName/port.
    VenueQueries(QString databaseName, QString hostName, int port, QString userName, QString password);
    virtual ~VenueQueries();
    VenueQueries(const VenueQueries&) = delete;
    VenueQueries& operator=(const VenueQueries&) = delete;

    void Exec(const QString& text, const QVariantList& values = {});
    std::vector<QVariantMap> Rows(const QString& text, const QVariantList& values = {});
    QVariant Scalar(const QString& text, const QVariantList& values = {});
    // Whether a table or sequence exists.
    bool TableExists(const QString& table);
    bool ColumnExists(const QString& table, const QString& column);
    bool SequenceExists(const QString& sequence);

    // One organizer (1), event (10), point of sale (5), ticket types (100 and
    // 101), token (7) and device (3).
    void SeedCatalogue();

    // Closes the connection; the next statement opens it again.
    void Disconnect();

    // Until Commit, the statements run in one transaction (the collecting
    // application holding rows it changed).
    void Begin();
    void Commit();

protected:
    VenueQueries() = default;
    void SetTarget(QString databaseName, QString hostName, int port, QString userName, QString password);

private:
    QSqlDatabase FixtureConnection();

    QString m_databaseName;
    QString m_hostName;
    int m_port = -1;
    QString m_userName;
    QString m_password;
    QString m_connectionName;
};

// A venue database of its own: a fresh Firebird file in a temporary folder
// holding only the least the terminal's route relies on (the base schema of
// tools/venue-db/venue-base.sql, as the demo builds it too), opened embedded
// with the local protocol. Construction throws on failure.
class VenueDatabase : public VenueQueries {
public:
    VenueDatabase();
    ~VenueDatabase() override;

    QString path() const { return m_databasePath; }
    QString folder() const { return m_folder.path(); }

    // The route's connection adapter on this database (the schema additions
    // run while it is built); `observer` sees every statement it runs.
    std::unique_ptr<TServerConnection> BuildRoute(TServerStatementObserver observer = {});

    // Creates an empty Firebird database file at `path`.
    static void CreateDatabaseFile(const QString& path);

private:
    QTemporaryDir m_folder;
    QString m_databasePath;
};

// Points the terminal of `folder` at `venue` (its TavoServer.properties) for
// the guard's lifetime: the route is built anew on its next use, and forgotten
// again when the guard ends, before the venue database goes (declare the guard
// after the venue database).
class ScopedVenueRoute {
public:
    ScopedVenueRoute(const TempProgramFolder& folder, const VenueDatabase& venue);
    ~ScopedVenueRoute();
    ScopedVenueRoute(const ScopedVenueRoute&) = delete;
    ScopedVenueRoute& operator=(const ScopedVenueRoute&) = delete;
};

// A test with a venue database of its own (see VenueDatabase); the route's
// process-wide state is reset after each test.
class FirebirdFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    VenueDatabase& venue() { return *m_venue; }
    QString databasePath() const { return m_venue->path(); }
    QString folder() const { return m_venue->folder(); }

    void Exec(const QString& text, const QVariantList& values = {}) { m_venue->Exec(text, values); }
    std::vector<QVariantMap> Rows(const QString& text, const QVariantList& values = {})
    {
        return m_venue->Rows(text, values);
    }
    QVariant Scalar(const QString& text, const QVariantList& values = {}) { return m_venue->Scalar(text, values); }
    bool TableExists(const QString& table) { return m_venue->TableExists(table); }
    bool ColumnExists(const QString& table, const QString& column) { return m_venue->ColumnExists(table, column); }
    bool SequenceExists(const QString& sequence) { return m_venue->SequenceExists(sequence); }
    void SeedCatalogue() { m_venue->SeedCatalogue(); }
    std::unique_ptr<TServerConnection> BuildRoute(TServerStatementObserver observer = {})
    {
        return m_venue->BuildRoute(std::move(observer));
    }
    static void CreateDatabaseFile(const QString& path) { VenueDatabase::CreateDatabaseFile(path); }

private:
    std::unique_ptr<VenueDatabase> m_venue;
};

} // namespace tavo::test
