/*
 * Wraps the SQLite C API as used through SQLCipher: connections, prepared statements, a
 * per-connection statement cache and transaction guards, with every engine error turned into an
 * SqlException. Values reach the engine through storedValue, which gives each Qt type one stored
 * form: integers for booleans, fixed-format local texts for dates and times, and doubles for
 * money. They come back from Statement::value as qint64, double, QString or QByteArray.
 * Connection::exec, scalar, rows and table borrow a prepared statement from the cache, bind values
 * by position and step it; the CachedStatement they hold resets the statement and frees its slot
 * when it goes out of scope. Transaction begins only when no transaction is open, and it rolls
 * back on destruction unless committed.
 */
#include "framework/Tavo.Sql.h"

#include "framework/Tavo.Currency.h"
#include "framework/Tavo.PrivateFiles.h"
#include "framework/Tavo.Storage.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QTime>
#include <sqlcipher/sqlite3.h>
#include <string_view>

namespace tavo::sql {
namespace {

QString NativeFileName(sqlite3* db)
{
    // A null handle or a null file name gives an empty text.
    const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
    return QDir::toNativeSeparators(QString::fromUtf8(file ? file : ""));
}

[[noreturn]] void fail(sqlite3* db, int code, const QString& context = {})
{
    // With a connection, the engine's last message is used; without one, only the generic text for
    // the code is available.
    QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    if (!context.isEmpty())
        message += QStringLiteral(" (") + context + QLatin1Char(')');
    // Extended codes keep the primary code in their low 8 bits, so masking lets the checks below
    // match every extended variant.
    const int primary = code & 0xff;
    // The disk is full: a failed statement changed nothing (its transaction
    // is undone by the engine), so the operator is told where space is
    // missing and that what was stored is whole.
    if (db && primary == SQLITE_FULL)
        message = DiskFullText(NativeFileName(db), message);
    // The file or its folder cannot be written (permissions, a read-only
    // disk): nothing was written, and the operator is told where.
    if (db && primary == SQLITE_READONLY)
        message = QStringLiteral("Não foi possível gravar no banco de dados \"%1\": o arquivo ou a sua pasta não "
                                 "permite gravação. Nada do que já estava gravado foi perdido; procure o suporte "
                                 "técnico. Detalhe: %2")
                      .arg(NativeFileName(db), message);
    // A page that does not decrypt or does not hold together is a damaged
    // file (or another system's): the operator is told which file, in words
    // support can act on, with the engine's detail after them.
    if (db && (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)) {
        message = QStringLiteral("O arquivo de banco de dados \"%1\" está danificado ou não pertence a este sistema; "
                                 "procure o suporte técnico. Detalhe: %2")
                      .arg(NativeFileName(db), message);
    }
    // Without a connection, the code passed in serves as both primary and extended; with one, the
    // engine's extended code for the last failure is reported.
    const int extended = db ? sqlite3_extended_errcode(db) : code;
    throw SqlException(message, primary, extended);
}

void check(sqlite3* db, int code, const QString& context = {})
{
    if (code != SQLITE_OK)
        fail(db, code, context);
}

} // namespace

// Fixed-width, zero-padded formats, so stored texts sort in date and time order.
QString toStoredDate(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }
QString toStoredTime(const QTime& time) { return time.toString(QStringLiteral("HH:mm:ss")); }
// On the local clock whatever zone the moment was given in, so that text order
// stays time order and every stored moment reads the same way.
QString toStoredTimestamp(const QDateTime& value)
{
    return value.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QVariant storedValue(const QVariant& value)
{
    // Invalid and null values of any type become a null QVariant, which bind writes as NULL.
    if (!value.isValid() || value.isNull())
        return QVariant();
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>().roundedToCents().toDouble();
    switch (value.typeId()) {
    case QMetaType::Bool:
        // Booleans are stored as 0 or 1.
        return QVariant::fromValue<qint64>(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::ULongLong:
        // All integer types widen to qint64, so bind and SameStoredValue see one integer type.
        return QVariant::fromValue<qint64>(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QByteArray:
        return value;
    case QMetaType::QDate:
        // Invalid dates, times and moments are stored as NULL, not as empty text.
        return value.toDate().isValid() ? QVariant(toStoredDate(value.toDate())) : QVariant();
    case QMetaType::QTime:
        return value.toTime().isValid() ? QVariant(toStoredTime(value.toTime())) : QVariant();
    case QMetaType::QDateTime:
        return value.toDateTime().isValid() ? QVariant(toStoredTimestamp(value.toDateTime())) : QVariant();
    case QMetaType::QString:
        return value;
    default:
        // Any other type is stored as its toString text.
        return value.toString();
    }
}

// ---------------------------------------------------------------- Statement

Statement::Statement(sqlite3* db, const QString& text) : m_db(db), m_text(text)
{
    const QByteArray utf8 = text.toUtf8();
    // The text goes in with its byte length; only the first statement in it is compiled, because
    // the tail pointer is not kept.
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        // Finalize accepts the null handle that a failed prepare leaves. The statement text, with
        // its whitespace collapsed and cut to 200 characters, goes into the error message.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        fail(db, rc, text.simplified().left(200));
    }
}

Statement::~Statement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db), m_stmt(other.m_stmt), m_text(std::move(other.m_text))
{
    // The moved-from statement gives up its handle, so only one destructor finalizes it.
    other.m_stmt = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        // The handle this statement held is finalized before it takes the other's.
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_db = other.m_db;
        m_stmt = other.m_stmt;
        m_text = std::move(other.m_text);
        other.m_stmt = nullptr;
    }
    return *this;
}

Statement& Statement::bind(int position, const QVariant& value)
{
    const QVariant stored = storedValue(value);
    int rc = SQLITE_OK;
    // Dispatch is on the stored form, so every Qt type maps to one engine type; only a null stored
    // value reaches the NULL branch.
    switch (stored.typeId()) {
    case QMetaType::LongLong:
        rc = sqlite3_bind_int64(m_stmt, position, stored.toLongLong());
        break;
    case QMetaType::Double:
        rc = sqlite3_bind_double(m_stmt, position, stored.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = stored.toByteArray();
        // SQLITE_TRANSIENT makes the engine copy the bytes now, because the local QByteArray dies
        // when the case ends.
        rc = sqlite3_bind_blob64(m_stmt, position, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                                 SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QString: {
        const QByteArray utf8 = stored.toString().toUtf8();
        rc = sqlite3_bind_text64(m_stmt, position, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    default:
        rc = sqlite3_bind_null(m_stmt, position);
        break;
    }
    // A failing bind, for example a position past the statement's marks, throws with the position
    // in the message.
    check(m_db, rc, QStringLiteral("bind %1").arg(position));
    return *this;
}

Statement& Statement::bindAll(const QVariantList& values)
{
    // Engine positions start at 1, so list element 0 binds to the first mark; marks beyond the
    // list stay NULL on a fresh or reset statement.
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // sqlite3_step leaves the detailed message on the connection.
    sqlite3_reset(m_stmt);
    fail(m_db, rc);
}

int Statement::exec()
{
    // Steps to the end and discards any rows. The count is the rows changed by the connection's
    // most recent INSERT, UPDATE or DELETE, so a statement that changes nothing reports the count
    // left by an earlier one.
    while (step()) {
    }
    return sqlite3_changes(m_db);
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    // Reset ends the current run, and clearing the bindings sets every mark back to NULL, so the
    // next use starts from nothing.
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const { return sqlite3_column_count(m_stmt); }

QString Statement::columnName(int index) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, index));
}

QVariant Statement::value(int index) const
{
    // Each cell comes back in the type the engine holds for that row, so one column may answer an
    // integer on one row and text on another; NULL becomes an invalid QVariant.
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(m_stmt, index));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, index));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index)),
                                          sqlite3_column_bytes(m_stmt, index)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, index)),
                                   sqlite3_column_bytes(m_stmt, index)));
    default:
        return QVariant();
    }
}

QVariantMap Statement::row() const
{
    QVariantMap result;
    // A repeated column name keeps the later column's value in the map.
    for (int i = 0; i < columnCount(); ++i)
        result.insert(columnName(i), value(i));
    return result;
}

QVariantList Statement::values() const
{
    QVariantList result;
    const int count = columnCount();
    result.reserve(count);
    for (int i = 0; i < count; ++i)
        result.append(value(i));
    return result;
}

// When a text cell has the same bytes as the same column of the previous row, that row's QVariant
// is reused, so runs of equal texts share one QString instead of being decoded again.
// previousTexts holds the raw bytes last decoded for each column, must start empty for each query,
// and is resized to the column count.
QVariantList Statement::values(const QVariantList& previous, std::vector<std::string>& previousTexts) const
{
    QVariantList result;
    const int count = columnCount();
    result.reserve(count);
    previousTexts.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (sqlite3_column_type(m_stmt, i) != SQLITE_TEXT) {
            result.append(value(i));
            continue;
        }
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
        const auto bytes = static_cast<size_t>(sqlite3_column_bytes(m_stmt, i));
        std::string& before = previousTexts[static_cast<size_t>(i)];
        // The reuse also needs the previous cell to be a QString, so a previous NULL or number is
        // never taken as the source.
        if (i < previous.size() && previous.at(i).typeId() == QMetaType::QString
            && std::string_view(text, bytes) == before) {
            result.append(previous.at(i));
            continue;
        }
        // Only decoded texts update the stored bytes, so those bytes always match the QString that
        // a later equal cell would reuse.
        before.assign(text, bytes);
        result.append(QVariant(QString::fromUtf8(text, static_cast<qsizetype>(bytes))));
    }
    return result;
}

// ---------------------------------------------------------- CachedStatement

CachedStatement::CachedStatement(Statement* statement, bool* inUse, std::unique_ptr<Statement> own)
    : m_statement(own ? own.get() : statement), m_inUse(inUse), m_own(std::move(own))
{
}

CachedStatement::CachedStatement(CachedStatement&& other) noexcept
    : m_statement(other.m_statement), m_inUse(other.m_inUse), m_own(std::move(other.m_own))
{
    // The moved-from object is emptied, so its destructor neither resets the statement nor frees
    // the cache slot.
    other.m_statement = nullptr;
    other.m_inUse = nullptr;
}

CachedStatement::~CachedStatement()
{
    // A statement owned here is freed by its unique_ptr, with no cache slot to release.
    if (!m_statement || m_own)
        return;
    // Ends any read the statement holds open and drops the bound values.
    m_statement->reset();
    *m_inUse = false;
}

// --------------------------------------------------------------- Connection

Connection::Connection(const QString& path, const Options& options) : m_path(path)
{
    // NOMUTEX leaves serialization to the caller: the connection and its statements must not be
    // used by two threads at once.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        // The engine can hand back a handle even on failure; it is closed after the message has
        // been read from it.
        sqlite3_close(m_db);
        m_db = nullptr;
        throw SqlException(message, rc, rc);
    }
    // The file (made now when it was missing) and its journals are the
    // program's user's only; journals made later take the file's mode.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        privatefiles::Tighten(path + QLatin1String(suffix));
    try {
        // The key is set before any read, because reads of an encrypted file need it; an empty key
        // skips this step.
        if (!options.key.isEmpty())
            check(m_db, sqlite3_key(m_db, options.key.constData(), static_cast<int>(options.key.size())));
        // Waits up to this many milliseconds for another connection's lock before a statement
        // fails as busy.
        sqlite3_busy_timeout(m_db, options.busyTimeoutMs);
        // The first read proves the key: a wrong key or a damaged file fails here.
        scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
        if (options.walJournal)
            scalar(QStringLiteral("PRAGMA journal_mode=WAL"));
        exec(options.synchronousFull ? QStringLiteral("PRAGMA synchronous=FULL")
                                     : QStringLiteral("PRAGMA synchronous=NORMAL"));
        exec(QStringLiteral("PRAGMA locking_mode=NORMAL"));
    } catch (...) {
        // Cached statements are finalized before closing, since sqlite3_close does not close a
        // handle that still has live statements.
        clearCache();
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
}

Connection::~Connection()
{
    clearCache();
    // close_v2 defers the close while statements outside the cache are still alive.
    if (m_db)
        sqlite3_close_v2(m_db);
}

void Connection::clearCache() noexcept
{
    m_cache.clear(); // finalizes every statement before the connection closes
    m_recency.clear();
}

Statement Connection::prepare(const QString& text) { return Statement(m_db, text); }

CachedStatement Connection::cached(const QString& text)
{
    auto found = m_cache.find(text);
    if (found != m_cache.end()) {
        CacheEntry& entry = found->second;
        if (entry.inUse) // the same text in use further up the stack
            return CachedStatement(nullptr, nullptr, std::make_unique<Statement>(m_db, text));
        // Splice moves the entry's node to the front without invalidating the iterator stored in
        // the entry.
        m_recency.splice(m_recency.begin(), m_recency, entry.recency);
        entry.inUse = true;
        return CachedStatement(entry.statement.get(), &entry.inUse, nullptr);
    }

    auto statement = std::make_unique<Statement>(m_db, text); // a failure caches nothing
    // Make room: the least recently used statements that nobody holds go first.
    for (auto it = m_recency.end(); static_cast<int>(m_cache.size()) >= StatementCacheSize && it != m_recency.begin();) {
        --it;
        const auto victim = m_cache.find(*it);
        if (victim->second.inUse)
            continue;
        m_cache.erase(victim);
        // Erase returns the element after the removed one, so the next decrement lands on the next
        // older entry.
        it = m_recency.erase(it);
    }
    m_recency.push_front(text);
    CacheEntry& entry = m_cache[text];
    entry.statement = std::move(statement);
    // The stored iterator lets a later hit move this node to the front in constant time.
    entry.recency = m_recency.begin();
    entry.inUse = true;
    return CachedStatement(entry.statement.get(), &entry.inUse, nullptr);
}

int Connection::exec(const QString& text, const QVariantList& values)
{
    // The CachedStatement lives until the function returns, so the statement is reset and released
    // after exec, including when a step throws.
    CachedStatement statement = cached(text);
    statement->bindAll(values);
    return statement->exec();
}

QVariant Connection::scalar(const QString& text, const QVariantList& values)
{
    CachedStatement statement = cached(text);
    statement->bindAll(values);
    // Only the first row is read, and the reset on destruction drops the rest; a query with no row
    // gives an invalid QVariant.
    return statement->step() ? statement->value(0) : QVariant();
}

std::vector<QVariantMap> Connection::rows(const QString& text, const QVariantList& values)
{
    CachedStatement statement = cached(text);
    statement->bindAll(values);
    std::vector<QVariantMap> result;
    while (statement->step())
        result.push_back(statement->row());
    return result;
}

Table Connection::table(const QString& text, const QVariantList& values)
{
    CachedStatement statement = cached(text);
    statement->bindAll(values);
    Table result;
    // Column names are read before stepping, so a query with no rows still reports its columns.
    for (int i = 0; i < statement->columnCount(); ++i)
        result.columns << statement->columnName(i);
    std::vector<std::string> texts;
    while (statement->step())
        result.rows.push_back(statement->values(result.rows.empty() ? QVariantList() : result.rows.back(), texts));
    return result;
}

bool Connection::tableExists(const QString& table)
{
    const QVariant name = scalar(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"),
                                 {table});
    // A missing table gives an invalid QVariant whose text is empty, so the answer is false; the =
    // comparison matches the name exactly, case included.
    return !name.toString().isEmpty();
}

bool Connection::columnExists(const QString& table, const QString& column)
{
    // PRAGMA arguments cannot be bound: quote the name as an SQL string.
    QString quoted = table;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    // Prepared outside the cache and finalized when the function returns.
    Statement statement(m_db, QStringLiteral("PRAGMA table_info('%1')").arg(quoted));
    while (statement.step()) {
        // The name column is found by its header on each row; only an exact, case-sensitive match
        // answers true.
        for (int i = 0; i < statement.columnCount(); ++i)
            if (statement.columnName(i) == QLatin1String("name") && statement.value(i).toString() == column)
                return true;
    }
    return false;
}

qint64 Connection::nextId(const QString& table, const QString& keyColumn, const QString& filter,
                          const QVariantList& values)
{
    // COALESCE makes an empty table, or one with no row matching the filter, answer 0, so the
    // first id is 1; a MAX of 41 gives 42. The key and table names are spliced in as text, and
    // only the filter's values are bound.
    QString text = QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2").arg(keyColumn, table);
    if (!filter.isEmpty())
        text += QStringLiteral(" WHERE ") + filter;
    return scalar(text, values).toLongLong() + 1;
}

qint64 Connection::lastInsertRowId() const { return sqlite3_last_insert_rowid(m_db); }

qint64 Connection::totalChanges() const { return sqlite3_total_changes(m_db); }

// Autocommit off means some transaction is open on this connection, whichever code began it.
bool Connection::inTransaction() const { return sqlite3_get_autocommit(m_db) == 0; }

// -------------------------------------------------------------- Transaction

Transaction::Transaction(Connection& connection) : m_connection(connection)
{
    // Inside a transaction already opened on this connection, the guard joins
    // it: the outermost guard alone commits or rolls back.
    m_owner = !m_connection.inTransaction();
    if (m_owner)
        m_connection.exec(QStringLiteral("BEGIN IMMEDIATE"));
    m_active = true;
}

Transaction::~Transaction() { rollback(); }

void Transaction::commit()
{
    if (!m_active)
        throw Exception(QStringLiteral("A transação não está ativa."));
    // When COMMIT throws, m_active stays true, so the destructor's rollback still runs.
    if (m_owner)
        m_connection.exec(QStringLiteral("COMMIT"));
    // A guard that joined an outer transaction only marks itself done; the outer guard commits.
    m_active = false;
}

void Transaction::rollback() noexcept
{
    if (!m_active)
        return;
    // Cleared first, so a rollback is tried at most once.
    m_active = false;
    // Skipped when the engine has already ended the transaction, and never done by a guard that
    // joined an outer one. The raw call ignores errors, so nothing is thrown from the destructor.
    if (m_owner && m_connection.inTransaction())
        sqlite3_exec(m_connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace tavo::sql
