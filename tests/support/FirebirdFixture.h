#pragma once

#include "server/Tavo.Server.Database.h"
#include "support/QtPrinting.h"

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

// A venue database of its own per test: a fresh Firebird file in a temporary
// folder with the collecting application's base tables (ORGANIZADOR, EVENTO,
// PONTO_VENDA, INGRESSO, VENDA with "SEQ_VEN_ID", FICHA, EQUIPAMENTO), opened
// embedded with the local protocol. The fixture reads and writes it through a
// connection of its own, each statement committed at once.
class FirebirdFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString databasePath() const { return m_databasePath; }
    QString folder() const { return m_folder.path(); }

    // The collecting application's side of the database.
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

    // The route's connection adapter on this database (the schema additions
    // run while it is built); `observer` sees every statement it runs.
    std::unique_ptr<TServerConnection> BuildRoute(TServerStatementObserver observer = {});

    // Creates an empty Firebird database file at `path`.
    static void CreateDatabaseFile(const QString& path);

private:
    QSqlDatabase FixtureConnection();

    QTemporaryDir m_folder;
    QString m_databasePath;
    QString m_connectionName;
};

} // namespace tavo::test
