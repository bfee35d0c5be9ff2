#pragma once

// A Firebird server of the test's own: Debian's server binary started by
// scripts/firebird-server on a free loopback port, with its own configuration,
// lock and temporary folders, security database and administrator password
// in a temporary folder, and a venue database built from
// tools/venue-db/venue-base.sql. The server is stopped and its folder removed
// at the end (and stopped by the script's watcher should the test program
// die first).
//
// Where no server can run the test is skipped, except in CI (CI=true), where
// that is a failure: use TAVO_REQUIRE_FIREBIRD_SERVER at the start of a test.

#include "server/Tavo.Server.Database.h"
#include "support/FirebirdFixture.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace tavo::test {

class FirebirdServer {
public:
    FirebirdServer();
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer&) = delete;
    FirebirdServer& operator=(const FirebirdServer&) = delete;

    // Whether the server runs; otherwise why not.
    bool ok() const { return m_problem.isEmpty(); }
    QString problem() const { return m_problem; }

    // "127.0.0.1/PORT:/path/venue.fdb": the venue database through the server.
    QString connectionString() const { return m_connectionString; }
    QString user() const { return m_user; }
    QString password() const { return m_password; }
    int port() const { return m_port; }
    // The database file on the server's machine (this one).
    QString databasePath() const { return m_databasePath; }
    QString folder() const { return m_dir.path(); }

    // The route's settings for this server's venue database.
    TServerSettings Settings() const;
    // The route's connection adapter on it (schema additions applied).
    std::unique_ptr<TServerConnection> BuildRoute(TServerStatementObserver observer = {}) const;

    // The collecting application's side of the venue database, through the
    // server (disconnected while the server is stopped).
    VenueQueries& venue() { return *m_venue; }

    // Stops the server for a while, then starts it again on the same port
    // with the same database; answer whether it worked (the reason in problem()).
    bool stop();
    bool start();

    static bool requiredByCi();

private:
    bool run(const QString& command);

    QTemporaryDir m_dir;
    QString m_problem;
    QString m_connectionString;
    QString m_user;
    QString m_password;
    QString m_databasePath;
    int m_port = 0;
    std::unique_ptr<VenueQueries> m_venue;
};

} // namespace tavo::test

#define TAVO_REQUIRE_FIREBIRD_SERVER(server)                                                  \
    do {                                                                                      \
        if (!(server).ok()) {                                                                 \
            if (::tavo::test::FirebirdServer::requiredByCi())                                 \
                FAIL() << "no Firebird server: " << (server).problem().toStdString();         \
            else                                                                              \
                GTEST_SKIP() << "no Firebird server: " << (server).problem().toStdString();   \
        }                                                                                     \
    } while (false)
