#include "store/Tavo.PDV.Database.h"

#include "framework/Tavo.Aspect.Logging.h"
#include "framework/Tavo.ProgramFolder.h"
#include "store/Tavo.PDV.Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QThreadPool>
#include <atomic>
#include <memory>
#include <mutex>
#include <openssl/evp.h>
#include <optional>
#include <sqlcipher/sqlite3.h>

namespace tavo {
namespace {

std::mutex g_schemaMutex;
std::atomic<quint64> g_generation{1};
quint64 g_schemaGeneration = 0; // generation whose schema steps have run
quint64 g_verifiedGeneration = 0; // generation whose existing file was checked

struct ThreadConnection {
    quint64 generation = 0;
    std::unique_ptr<sql::Connection> connection;
};

ThreadConnection& threadConnection()
{
    thread_local ThreadConnection holder;
    return holder;
}

// ---- the file's key, derived once per process

// SQLCipher turns the password into the file's 256-bit key with PBKDF2 over
// the random salt it wrote in the first 16 bytes of the file: tens of
// milliseconds, paid by every connection that is given the password. The key
// is derived here once per salt instead, and every connection is given it in
// SQLCipher's raw form ("x'<64 hex digits>'"), which skips the derivation and
// reads and writes exactly the same file.
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;

// The derivation this SQLCipher applies to a password: SQLCipher 3's
// PBKDF2-HMAC-SHA1 with its default number of rounds. Empty for any other
// version, whose files are then opened with the password as before.
std::optional<int> PasswordRounds()
{
    static const std::optional<int> rounds = []() -> std::optional<int> {
        sqlite3* raw = nullptr;
        if (sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            sqlite3_close(raw);
            return std::nullopt;
        }
        std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
        const auto pragma = [&db](const char* sql) {
            sqlite3_stmt* statement = nullptr;
            QByteArray text;
            if (sqlite3_prepare_v2(db.get(), sql, -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW)
                text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            sqlite3_finalize(statement);
            return text;
        };
        if (!pragma("PRAGMA cipher_version").startsWith("3."))
            return std::nullopt;
        bool ok = false;
        const int iterations = pragma("PRAGMA cipher_default_kdf_iter").toInt(&ok);
        return ok && iterations > 0 ? std::optional<int>(iterations) : std::nullopt;
    }();
    return rounds;
}

struct DerivedKey {
    QByteArray salt;
    QByteArray key; // the raw form given to SQLCipher
};
std::mutex g_keyMutex;
DerivedKey g_derivedKey;

// What a connection to `path` is keyed with: the raw key derived from the
// password and the salt the file holds now (derived again only when another
// file with another salt took its place), or the password itself for a file
// not written yet, which SQLCipher salts when it first writes it.
QByteArray KeyOf(const QString& path)
{
    const QByteArray password = TPDVDatabase::Password();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return password;
    const QByteArray salt = file.read(kSaltBytes);
    file.close();
    const std::optional<int> rounds = PasswordRounds();
    if (salt.size() != kSaltBytes || !rounds)
        return password;
    std::lock_guard lock(g_keyMutex);
    if (g_derivedKey.salt != salt) {
        unsigned char key[kKeyBytes];
        if (PKCS5_PBKDF2_HMAC_SHA1(password.constData(), static_cast<int>(password.size()),
                                   reinterpret_cast<const unsigned char*>(salt.constData()), kSaltBytes, *rounds,
                                   kKeyBytes, key) != 1)
            return password;
        g_derivedKey.salt = salt;
        g_derivedKey.key = "x'" + QByteArray(reinterpret_cast<const char*>(key), kKeyBytes).toHex() + "'";
    }
    return g_derivedKey.key;
}

struct ReadOnlyDatabase {
    sqlite3* handle = nullptr;
    ~ReadOnlyDatabase() { sqlite3_close_v2(handle); }
};

// Steps `sql` to its end; answers the texts of its first column. Raises
// `fail` with the engine's message when it cannot.
template <typename Fail>
QStringList ReadThrough(sqlite3* db, const QByteArray& sql, const Fail& fail)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        fail(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(raw, &sqlite3_finalize);
    QStringList texts;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
        texts << QString::fromUtf8(text ? text : "");
    }
    if (rc != SQLITE_DONE)
        fail(QString::fromUtf8(sqlite3_errmsg(db)));
    return texts;
}

// Reads an existing file, read-only, with the built-in key, before the first
// connection that may write to it: a wrong key or a plaintext file (the first
// page does not decrypt), a truncated file (shorter than its header says) and
// a file whose structure is damaged (the schema, the first and the last page
// of every table, each page checked by its authentication code as it is
// decrypted) are refused here, and nothing has touched them. An empty file is
// a database that was never written (the engine's own rule).
//
// The check reads a few pages per table, whatever the history holds: a full
// `PRAGMA quick_check` reads every page, a second at every start with a year
// of sales. Damage deeper in the history is met by the operation that reads
// it, whose error names the damaged file (the SQL wrapper's rule).
void VerifyExistingFile(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists() || file.size() == 0)
        return;
    ReadOnlyDatabase db;
    const auto fail = [&](const QString& detail) {
        throw EPDVDatabaseException(QStringLiteral("%1: %2").arg(path, detail));
    };
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db.handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        fail(db.handle ? QString::fromUtf8(sqlite3_errmsg(db.handle)) : QStringLiteral("não abriu"));
    const QByteArray key = KeyOf(path);
    if (sqlite3_key(db.handle, key.constData(), static_cast<int>(key.size())) != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(db.handle)));
    const QStringList tables = ReadThrough(
        db.handle,
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
        "AND sql NOT LIKE '%WITHOUT ROWID%'",
        fail);
    for (const QString& table : tables) {
        const QByteArray name = '"' + table.toUtf8().replace('"', "\"\"") + '"';
        ReadThrough(db.handle, "SELECT rowid FROM " + name + " ORDER BY rowid LIMIT 1", fail);
        ReadThrough(db.handle, "SELECT rowid FROM " + name + " ORDER BY rowid DESC LIMIT 1", fail);
    }
}

} // namespace

QByteArray TPDVDatabase::Password() { return QByteArrayLiteral("vUtoMilk3dorWen"); }

QString TPDVDatabase::DatabasePath() { return ProgramFolder::file(QString::fromLatin1(FileName)); }

TPDVDatabase& TPDVDatabase::Instance()
{
    static TPDVDatabase module;
    return module;
}

std::unique_ptr<sql::Connection> TPDVDatabase::Configures()
{
    return TLoggingAspect::Invoke(this, "Configures", {}, [] {
        try {
            sql::Connection::Options options;
            const QString path = DatabasePath();
            options.key = KeyOf(path);
            return std::make_unique<sql::Connection>(path, options);
        } catch (const std::exception& e) {
            throw EPDVDatabaseException(messageOf(e));
        }
    });
}

sql::Connection& TPDVDatabase::Connection()
{
    ThreadConnection& holder = threadConnection();
    const quint64 generation = g_generation.load();
    if (holder.connection && holder.generation == generation)
        return *holder.connection;

    holder.connection.reset();
    {
        std::lock_guard lock(g_schemaMutex);
        if (g_verifiedGeneration != generation) {
            VerifyExistingFile(DatabasePath());
            g_verifiedGeneration = generation;
        }
    }
    auto connection = Instance().Configures();
    {
        // The schema steps run once per process, on the first connection;
        // other threads wait here until they are done.
        std::lock_guard lock(g_schemaMutex);
        if (g_schemaGeneration != generation) {
            RunSchemaSteps(*connection);
            g_schemaGeneration = generation;
        }
    }
    holder.connection = std::move(connection);
    holder.generation = generation;
    return *holder.connection;
}

void TPDVDatabase::PrepareKey()
{
    QThreadPool::globalInstance()->start([path = DatabasePath()] { KeyOf(path); });
}

void TPDVDatabase::Reset()
{
    threadConnection().connection.reset();
    std::lock_guard lock(g_schemaMutex);
    g_generation.fetch_add(1);
    g_schemaGeneration = 0;
    g_verifiedGeneration = 0;
}

} // namespace tavo
