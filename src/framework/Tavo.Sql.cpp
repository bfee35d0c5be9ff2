#include "framework/Tavo.Sql.h"

#include "framework/Tavo.Currency.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <sqlcipher/sqlite3.h>

namespace tavo::sql {
namespace {

[[noreturn]] void fail(sqlite3* db, int code, const QString& context = {})
{
    QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    if (!context.isEmpty())
        message += QStringLiteral(" (") + context + QLatin1Char(')');
    const int extended = db ? sqlite3_extended_errcode(db) : code;
    throw SqlException(message, code & 0xff, extended);
}

void check(sqlite3* db, int code, const QString& context = {})
{
    if (code != SQLITE_OK)
        fail(db, code, context);
}

} // namespace

QString toStoredDate(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }
QString toStoredTime(const QTime& time) { return time.toString(QStringLiteral("HH:mm:ss")); }
// On the local clock whatever zone the moment was given in, so that text order
// stays time order and every stored moment reads the same way.
QString toStoredTimestamp(const QDateTime& value)
{
    return value.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// ---------------------------------------------------------------- Statement

Statement::Statement(sqlite3* db, const QString& text) : m_db(db), m_text(text)
{
    const QByteArray utf8 = text.toUtf8();
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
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
    other.m_stmt = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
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
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, position);
    } else if (value.metaType() == QMetaType::fromType<Currency>()) {
        rc = sqlite3_bind_double(m_stmt, position, value.value<Currency>().roundedToCents().toDouble());
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(m_stmt, position, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(m_stmt, position, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, position, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(m_stmt, position, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDate:
            rc = value.toDate().isValid()
                     ? sqlite3_bind_text(m_stmt, position, toStoredDate(value.toDate()).toUtf8().constData(), -1,
                                         SQLITE_TRANSIENT)
                     : sqlite3_bind_null(m_stmt, position);
            break;
        case QMetaType::QTime:
            rc = value.toTime().isValid()
                     ? sqlite3_bind_text(m_stmt, position, toStoredTime(value.toTime()).toUtf8().constData(), -1,
                                         SQLITE_TRANSIENT)
                     : sqlite3_bind_null(m_stmt, position);
            break;
        case QMetaType::QDateTime:
            rc = value.toDateTime().isValid()
                     ? sqlite3_bind_text(m_stmt, position,
                                         toStoredTimestamp(value.toDateTime()).toUtf8().constData(), -1,
                                         SQLITE_TRANSIENT)
                     : sqlite3_bind_null(m_stmt, position);
            break;
        default: {
            const QByteArray utf8 = value.toString().toUtf8();
            rc = sqlite3_bind_text64(m_stmt, position, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    check(m_db, rc, QStringLiteral("bind %1").arg(position));
    return *this;
}

Statement& Statement::bindAll(const QVariantList& values)
{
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
    while (step()) {
    }
    return sqlite3_changes(m_db);
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const { return sqlite3_column_count(m_stmt); }

QString Statement::columnName(int index) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, index));
}

QVariant Statement::value(int index) const
{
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
    for (int i = 0; i < columnCount(); ++i)
        result.insert(columnName(i), value(i));
    return result;
}

// --------------------------------------------------------------- Connection

Connection::Connection(const QString& path, const Options& options) : m_path(path)
{
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw SqlException(message, rc, rc);
    }
    try {
        if (!options.key.isEmpty())
            check(m_db, sqlite3_key(m_db, options.key.constData(), static_cast<int>(options.key.size())));
        sqlite3_busy_timeout(m_db, options.busyTimeoutMs);
        // The first read proves the key: a wrong key or a damaged file fails here.
        scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
        if (options.walJournal)
            scalar(QStringLiteral("PRAGMA journal_mode=WAL"));
        exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        exec(QStringLiteral("PRAGMA locking_mode=NORMAL"));
    } catch (...) {
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
}

Connection::~Connection()
{
    if (m_db)
        sqlite3_close_v2(m_db);
}

Statement Connection::prepare(const QString& text) { return Statement(m_db, text); }

int Connection::exec(const QString& text, const QVariantList& values)
{
    Statement statement(m_db, text);
    statement.bindAll(values);
    return statement.exec();
}

QVariant Connection::scalar(const QString& text, const QVariantList& values)
{
    Statement statement(m_db, text);
    statement.bindAll(values);
    return statement.step() ? statement.value(0) : QVariant();
}

std::vector<QVariantMap> Connection::rows(const QString& text, const QVariantList& values)
{
    Statement statement(m_db, text);
    statement.bindAll(values);
    std::vector<QVariantMap> result;
    while (statement.step())
        result.push_back(statement.row());
    return result;
}

bool Connection::tableExists(const QString& table)
{
    const QVariant name = scalar(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"),
                                 {table});
    return !name.toString().isEmpty();
}

bool Connection::columnExists(const QString& table, const QString& column)
{
    // PRAGMA arguments cannot be bound: quote the name as an SQL string.
    QString quoted = table;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    Statement statement(m_db, QStringLiteral("PRAGMA table_info('%1')").arg(quoted));
    while (statement.step()) {
        for (int i = 0; i < statement.columnCount(); ++i)
            if (statement.columnName(i) == QLatin1String("name") && statement.value(i).toString() == column)
                return true;
    }
    return false;
}

qint64 Connection::nextId(const QString& table, const QString& keyColumn, const QString& filter,
                          const QVariantList& values)
{
    QString text = QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2").arg(keyColumn, table);
    if (!filter.isEmpty())
        text += QStringLiteral(" WHERE ") + filter;
    return scalar(text, values).toLongLong() + 1;
}

qint64 Connection::lastInsertRowId() const { return sqlite3_last_insert_rowid(m_db); }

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
    if (m_owner)
        m_connection.exec(QStringLiteral("COMMIT"));
    m_active = false;
}

void Transaction::rollback() noexcept
{
    if (!m_active)
        return;
    m_active = false;
    if (m_owner && m_connection.inTransaction())
        sqlite3_exec(m_connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace tavo::sql
