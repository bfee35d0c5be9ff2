#pragma once

#include "framework/Tavo.Exceptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tavo::sql {

// A failure reported by the database engine, with its result codes, so that a
// caller can tell "busy" from "corrupt" from "constraint".
class SqlException : public Exception {
public:
    SqlException(QString message, int code, int extendedCode)
        : Exception(std::move(message)), m_code(code), m_extendedCode(extendedCode) {}
    int code() const noexcept { return m_code; }
    int extendedCode() const noexcept { return m_extendedCode; }

private:
    int m_code;
    int m_extendedCode;
};

// Stored text forms of the local database.
QString toStoredDate(const QDate& date);           // YYYY-MM-DD
QString toStoredTime(const QTime& time);           // HH:MM:SS
QString toStoredTimestamp(const QDateTime& value); // YYYY-MM-DD HH:MM:SS.zzz, local time

// A prepared statement. Values are always bound, never pasted into the text.
class Statement {
public:
    Statement(sqlite3* db, const QString& text);
    ~Statement();
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds by 1-based position. Invalid/null QVariant binds NULL; bool binds
    // 0/1; QDate/QTime/QDateTime bind their stored text forms; tavo::Currency
    // binds its value rounded to cents.
    Statement& bind(int position, const QVariant& value);
    Statement& bindAll(const QVariantList& values);

    // Advances to the next row; false when done.
    bool step();
    // Runs to completion; answers the number of changed rows.
    int exec();
    void reset();

    int columnCount() const;
    QString columnName(int index) const;
    QVariant value(int index) const;
    QVariantMap row() const;

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_text;
};

// One open, keyed database file. Not shared between threads: every thread
// opens its own (see TPDVDatabase).
class Connection {
public:
    struct Options {
        QByteArray key;              // empty: no encryption
        int busyTimeoutMs = 10000;
        bool walJournal = true;
    };

    Connection(const QString& path, const Options& options);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& path() const { return m_path; }

    Statement prepare(const QString& text);
    // One statement, values bound in order; answers the number of changed rows.
    int exec(const QString& text, const QVariantList& values = {});
    // First column of the first row (invalid QVariant when there is no row).
    QVariant scalar(const QString& text, const QVariantList& values = {});
    std::vector<QVariantMap> rows(const QString& text, const QVariantList& values = {});

    bool tableExists(const QString& table);
    bool columnExists(const QString& table, const QString& column);
    // Largest key of `table` (restricted by `filter`, a condition with bound
    // `values`) plus one, read as a 64-bit integer; 1 for an empty table.
    qint64 nextId(const QString& table, const QString& keyColumn,
                  const QString& filter = {}, const QVariantList& values = {});

    qint64 lastInsertRowId() const;
    bool inTransaction() const;
    sqlite3* handle() const { return m_db; }

private:
    QString m_path;
    sqlite3* m_db = nullptr;
};

// Write transaction guard: BEGIN IMMEDIATE on construction, so that two
// threads never interleave their writes; commit explicitly; the destructor
// rolls back what was not committed and never throws. A guard opened while the
// connection is already inside a transaction joins it instead.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback() noexcept;
    bool isActive() const { return m_active; }

private:
    Connection& m_connection;
    bool m_active = false;
    bool m_owner = false;
};

} // namespace tavo::sql
