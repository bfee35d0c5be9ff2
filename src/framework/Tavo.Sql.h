#pragma once

#include "framework/Tavo.Exceptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QHashFunctions>
#include <initializer_list>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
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

// A value in the form it is bound and read back: null, a 64-bit integer, a
// double, a text or bytes. bool gives 0/1; QDate/QTime/QDateTime give their
// stored text forms (an invalid one gives null); tavo::Currency gives its
// value rounded to cents; any other value its text.
QVariant storedValue(const QVariant& value);

// A prepared statement. Values are always bound, never pasted into the text.
class Statement {
public:
    Statement(sqlite3* db, const QString& text);
    ~Statement();
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds by 1-based position the stored value of `value` (storedValue).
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
    // The current row's values in column order.
    QVariantList values() const;
    // The same, where a text equal to the one the row before holds in its
    // column (`previous`, whose texts' bytes `previousTexts` keeps) shares
    // that copy: a table repeats the event's name on every sale.
    QVariantList values(const QVariantList& previous, std::vector<std::string>& previousTexts) const;

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_text;
};

// Rows of a statement: the column names once, each row's values in their order.
struct Table {
    QStringList columns;
    std::vector<QVariantList> rows;
};

class Connection;

// A statement of a connection's cache, lent for one use: reset and unbound
// when the lease ends, so that the next use of the same text skips the
// engine's compilation. Used only on the connection's own thread.
class CachedStatement {
public:
    CachedStatement(CachedStatement&& other) noexcept;
    CachedStatement& operator=(CachedStatement&&) = delete;
    CachedStatement(const CachedStatement&) = delete;
    CachedStatement& operator=(const CachedStatement&) = delete;
    ~CachedStatement();

    Statement& operator*() const { return *m_statement; }
    Statement* operator->() const { return m_statement; }

private:
    friend class Connection;
    CachedStatement(Statement* statement, bool* inUse, std::unique_ptr<Statement> own);

    Statement* m_statement;
    bool* m_inUse;                    // the cache entry's flag; null for a statement of its own
    std::unique_ptr<Statement> m_own; // when the cached one was already lent out
};

// One open, keyed database file. Not shared between threads: every thread
// opens its own (see TPDVDatabase).
class Connection {
public:
    struct Options {
        QByteArray key;              // empty: no encryption
        int busyTimeoutMs = 10000;
        bool walJournal = true;
        // FULL: a committed transaction survives a power cut (the write-ahead
        // log is synced at every commit); NORMAL may lose the last ones.
        bool synchronousFull = true;
    };

    // Statements kept prepared per connection (least recently used go first).
    static constexpr int StatementCacheSize = 96;

    Connection(const QString& path, const Options& options);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& path() const { return m_path; }

    // A statement of its own, prepared now.
    Statement prepare(const QString& text);
    // The prepared statement of `text` from this connection's cache (compiled
    // on its first use); a text already lent out gets a statement of its own.
    CachedStatement cached(const QString& text);
    // One statement, values bound in order; answers the number of changed rows.
    int exec(const QString& text, const QVariantList& values = {});
    // First column of the first row (invalid QVariant when there is no row).
    QVariant scalar(const QString& text, const QVariantList& values = {});
    std::vector<QVariantMap> rows(const QString& text, const QVariantList& values = {});
    Table table(const QString& text, const QVariantList& values = {});

    bool tableExists(const QString& table);
    bool columnExists(const QString& table, const QString& column);
    // Largest key of `table` (restricted by `filter`, a condition with bound
    // `values`) plus one, read as a 64-bit integer; 1 for an empty table.
    qint64 nextId(const QString& table, const QString& keyColumn,
                  const QString& filter = {}, const QVariantList& values = {});

    qint64 lastInsertRowId() const;
    // Rows inserted, changed or deleted through this connection since it opened.
    qint64 totalChanges() const;
    bool inTransaction() const;
    sqlite3* handle() const { return m_db; }

private:
    struct CacheEntry {
        std::unique_ptr<Statement> statement;
        bool inUse = false;
        std::list<QString>::iterator recency;
    };
    void clearCache() noexcept;

    QString m_path;
    sqlite3* m_db = nullptr;
    struct TextHash {
        size_t operator()(const QString& text) const noexcept { return qHash(text); }
    };
    // Node-based: an entry stays where it is while others come and go.
    std::unordered_map<QString, CacheEntry, TextHash> m_cache;
    std::list<QString> m_recency; // most recently used first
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
