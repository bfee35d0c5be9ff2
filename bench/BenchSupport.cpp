/*
 * Helpers for benchmarks that compare a "floor", written straight against SQLCipher and libcurl,
 * with the program's own code. FloorStatement and FloorDatabase wrap prepared statements and an
 * encrypted connection, and the Floor functions read rows and make HTTP calls. Terminal builds a
 * throwaway program folder with settings and seed rows, and SimulatorProcess runs the simulator as
 * a child and learns its port from its output. PeakMemory samples memory on a thread. Fill,
 * FillSales and FillCash bulk-write rows, and HistoryTemplate writes a large history file once per
 * run that UseHistory copies into place. The last helpers drive the CUPS-PDF bench queue and its
 * folder of PDF files.
 */
#include "BenchSupport.h"

#include "config/Tavo.PDV.Config.h"
#include "store/Tavo.PDV.Database.h"
#include "support/LocalSeed.h"
#include "web/Tavo.Web.ServiceKey.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <cups/cups.h>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <curl/curl.h>
#include <malloc.h>
#include <unistd.h>
#include <stdexcept>

namespace bench {

// A length of -1 makes SQLite read the SQL up to its terminating NUL. On failure the exception
// carries both the connection's error and the SQL text, so a bad column name shows up in the
// message.
FloorStatement::FloorStatement(sqlite3* db, const char* sql) : m_db(db)
{
    if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("prepare: ") + sqlite3_errmsg(db) + " in " + sql);
}

FloorStatement::~FloorStatement() { sqlite3_finalize(m_stmt); }

// Three outcomes: true for a row, false once the statement is finished, and an exception for any
// other code, such as a busy database after the timeout or a constraint failure.
bool FloorStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        throw std::runtime_error(std::string("step: ") + sqlite3_errmsg(m_db));
    return false;
}

// Draining before the reset lets an INSERT or UPDATE run to completion. Clearing the bindings
// means the next use starts with every parameter NULL, so no value from the previous row can leak
// into it.
void FloorStatement::done()
{
    while (step()) {
    }
    reset();
}

// sqlite3_reset alone keeps the bound values, so the bindings are cleared as a separate step.
void FloorStatement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

// The flags hold no CREATE, so opening fails unless the terminal has already made the file.
// NOMUTEX means one connection must not be used from two threads at once.
FloorDatabase::FloorDatabase(const QString& path, bool synchronousFull)
{
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open " + path.toStdString());
    // The key is applied before any statement runs, because an encrypted file cannot be read until
    // it has been keyed.
    const QByteArray key = tavo::TPDVDatabase::Password();
    sqlite3_key(m_db, key.constData(), static_cast<int>(key.size()));
    // Writers wait up to 10 s on a lock held by another connection, such as the program's own,
    // instead of failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(m_db, 10000);
    exec("PRAGMA journal_mode=WAL");
    exec(synchronousFull ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
}

FloorDatabase::~FloorDatabase() { sqlite3_close_v2(m_db); }

void FloorDatabase::exec(const char* sql)
{
    char* error = nullptr;
    // The error text is allocated by SQLite, so it is copied into a std::string and freed before
    // the throw. "?" stands in when SQLite gave no text.
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(message + " in " + sql);
    }
}

// sqlite3_column_bytes makes SQLite produce every value, so the loop does the same column work a
// real reader would. NULL columns add 0. The reset at the end keeps the bindings, so the same
// query can be run again as it is.
qint64 FloorReadAll(FloorStatement& statement)
{
    qint64 bytes = 0;
    while (statement.step())
        for (int c = 0; c < sqlite3_column_count(statement.get()); ++c)
            bytes += sqlite3_column_bytes(statement.get(), c);
    statement.reset();
    return bytes;
}

namespace {

// libcurl write callback. Returning anything other than size × count would make libcurl abort the
// transfer with a write error.
size_t Append(char* data, size_t size, size_t count, void* target)
{
    static_cast<QByteArray*>(target)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

// Performs one request and returns the HTTP status without judging it. Only transport failures
// throw, and they throw after the handle and header list have been freed.
long Transfer(const std::string& url, const QByteArray* body, QByteArray& answer)
{
    CURL* curl = curl_easy_init();
    curl_slist* headers = nullptr;
    const std::string key = std::string("serviceKey: ") + tavo::kServiceKey;
    headers = curl_slist_append(headers, key.c_str());
    headers = curl_slist_append(headers, "Content-Type: application/json; charset=utf-8");
    // An empty "Expect:" header stops libcurl from waiting for a 100-continue reply before it
    // sends a POST body.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // NOSIGNAL keeps libcurl from using signals for its timeouts, which matters when requests run
    // on threads other than the main one.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    if (body) {
        // Given an explicit size, POSTFIELDS uses the caller's buffer without copying it. `body`
        // belongs to the caller and outlives curl_easy_perform.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    }
    const CURLcode code = curl_easy_perform(curl);
    // When no response arrived, the status stays 0.
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK)
        throw std::runtime_error(std::string("curl: ") + curl_easy_strerror(code));
    return status;
}

} // namespace

// Any status other than exactly 200 throws, including other 2xx codes. The URL goes into the
// message.
QByteArray FloorGet(const std::string& url)
{
    QByteArray answer;
    if (Transfer(url, nullptr, answer) != 200)
        throw std::runtime_error("GET " + url + " failed");
    return answer;
}

long FloorPost(const std::string& url, const QByteArray& body)
{
    QByteArray answer;
    // The response body is collected but dropped; the caller gets only the status.
    return Transfer(url, &body, answer);
}

// The open is not checked: if the file cannot be read, readAll gives nothing and the result is an
// empty object.
QJsonObject RepositorySeed()
{
    QFile file(QStringLiteral(TAVO_SEED_FILE));
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Both property files are written before TPDVDatabase::Connection runs. The seed ids 11, 10 and
// 100 are the same values FillSales and FillCash put into their rows.
Terminal::Terminal(int port) : m_folder(std::make_unique<tavo::test::TempProgramFolder>()), m_port(port)
{
    m_folder->write(QStringLiteral("TavoWeb.properties"),
                    QStringLiteral("Web.Host=127.0.0.1\nWeb.Port=%1\nWeb.AppPath=\n").arg(port).toUtf8());
    m_folder->write(QStringLiteral("TavoPDV.properties"), "PDV.Printer=\n");
    m_internet.set(true);
    tavo::TPDVDatabase::Connection(); // the schema steps, outside every measurement
    tavo::test::SeedPontoVenda(PontoVendaId, ApiKey());
    tavo::test::SeedOrganizador(1);
    tavo::test::SeedEvento(10, 1);
    tavo::test::SeedIngresso(100, 10);
}

Terminal::~Terminal() = default;

void Terminal::UsePrinter(const char* printer) const
{
    // The properties file is rewritten before TPDVConfig::Reset is called.
    m_folder->write(QStringLiteral("TavoPDV.properties"), QByteArray("PDV.Printer=") + printer + "\nPDV.Comprovante=Não\n");
    tavo::TPDVConfig::Reset();
}

QString Terminal::DatabasePath() const { return tavo::TPDVDatabase::DatabasePath(); }

std::string Terminal::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

SimulatorProcess::SimulatorProcess()
{
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral(TAVO_CENTRAL_SIM_PROGRAM),
                    {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--seed"), QStringLiteral(TAVO_SEED_FILE)});
    QByteArray output;
    const QRegularExpression listening(QStringLiteral("listening on http://[^:]+:(\\d+)"));
    // Output is accumulated because the line can arrive in pieces. Each wait lasts up to 20 s. If
    // the stream ends or a wait times out, the constructor throws with everything printed so far.
    while (m_process.waitForReadyRead(20000)) {
        output += m_process.readAllStandardOutput();
        const auto match = listening.match(QString::fromUtf8(output));
        if (match.hasMatch()) {
            m_port = match.captured(1).toInt();
            return;
        }
    }
    throw std::runtime_error("central-sim did not start: " + output.toStdString());
}

SimulatorProcess::~SimulatorProcess()
{
    // The process is asked to terminate, then given up to 10 s to exit before the QProcess is
    // destroyed.
    m_process.terminate();
    m_process.waitForFinished(10000);
}

double MemoryMiB()
{
    // statm: sizes in pages; the second is the resident set.
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    long pages = 0;
    long resident = 0;
    if (statm) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    // Resident pages times the page size, in MiB. For example, 25600 pages of 4096 bytes give
    // 100.0. A missing or unparsable file gives 0.
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double HeapMiB()
{
    // Bytes handed out by the allocator and not yet freed, mapped blocks included.
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// The initializer list depends on the declaration order (m_idle, m_peak, m_idleHeap, m_peakHeap),
// so each peak starts equal to its idle reading. Both idle readings are taken before the sampler
// thread starts.
PeakMemory::PeakMemory() : m_idle(MemoryMiB()), m_peak(m_idle), m_idleHeap(HeapMiB()), m_peakHeap(m_idleHeap)
{
    m_sampler = std::thread([this] {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            // The lock is released while memory is read, so Stop can set the flag without waiting
            // on a /proc read. wait_for sleeps 5 ms unless Stop's notify wakes it sooner.
            lock.unlock();
            const double resident = MemoryMiB();
            const double heap = HeapMiB();
            lock.lock();
            m_peak = std::max(m_peak, resident);
            m_peakHeap = std::max(m_peakHeap, heap);
            m_wake.wait_for(lock, std::chrono::milliseconds(5));
        }
    });
}

PeakMemory::~PeakMemory() { Stop(); }

// The flag is set under the mutex and then notified, so a sampler sleeping in wait_for wakes at
// once instead of finishing its 5 ms. A final sample after the join catches any growth since the
// last tick. The destructor calls Stop again: the thread is no longer joinable, so only the sample
// and the result are repeated.
double PeakMemory::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_sampler.joinable())
        m_sampler.join();
    m_peak = std::max(m_peak, MemoryMiB());
    m_peakHeap = std::max(m_peakHeap, HeapMiB());
    // Resident pages freed earlier are reused without growing the process, so
    // the heap in use tells what the work itself held at its peak.
    return std::max(m_peak - m_idle, m_peakHeap - m_idleHeap);
}

// Standard output and standard error are merged, and the script gets up to 60 s. On success the
// folder is the last line of output, so the script may print other lines before it.
QString BenchQueueFolder(std::string& problem)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral(TAVO_SOURCE_DIR "/scripts/print-queue"), {QString::fromLatin1(kBenchQueue)});
    script.waitForFinished(60000);
    const QStringList lines = QString::fromUtf8(script.readAll()).trimmed().split(u'\n');
    // On failure everything the script printed is joined into `problem` and an empty string is
    // returned.
    if (script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0) {
        problem = "scripts/print-queue failed: " + lines.join(u' ').toStdString();
        return {};
    }
    return lines.last().trimmed();
}

// Polls the queue's active jobs every 4 ms until no job has this id. The job list is freed each
// round. A count of 0 or less, whether from an empty queue or an error, ends the wait at once.
void AwaitBenchJob(int id)
{
    while (true) {
        cups_job_t* jobs = nullptr;
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, kBenchQueue, 0, CUPS_WHICHJOBS_ACTIVE);
        bool active = false;
        for (int i = 0; i < count; ++i)
            active = active || jobs[i].id == id;
        cupsFreeJobs(count, jobs);
        if (!active)
            return;
        QThread::msleep(4);
    }
}

void RemovePdfs(const QString& folder)
{
    // Only regular files whose names match *.pdf are removed; subfolders are left alone.
    for (const QFileInfo& file : QDir(folder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files))
        QFile::remove(file.absoluteFilePath());
}

QString NewestPdf(const QString& folder)
{
    // QDir::Time sorts by modification time with the newest first, so the first entry is the
    // newest file.
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}

namespace {

// `rows` rows with keys after the largest one of `table`, in one transaction;
// `insert` binds the key first, then `bindRest` the values of its own.
template <class BindRest>
void Fill(const QString& databasePath, const char* maxKey, const char* insert, int rows, BindRest bindRest)
{
    // synchronous=NORMAL is used for this bulk load. BEGIN IMMEDIATE takes the write lock before
    // the largest key is read, so no other writer can claim the next keys in between.
    FloorDatabase db(databasePath, false);
    db.exec("BEGIN IMMEDIATE");
    FloorStatement next(db.get(), maxKey);
    next.step();
    // COALESCE makes an empty table give 0, so the ids start at 1. If the table's largest key is
    // 1000 and rows is 20, the ids are 1001 through 1020.
    const qint64 first = sqlite3_column_int64(next.get(), 0) + 1;
    next.reset();
    FloorStatement statement(db.get(), insert);
    for (qint64 id = first; id < first + rows; ++id) {
        sqlite3_bind_int64(statement.get(), 1, id);
        bindRest(statement.get(), id);
        // done() steps, resets and clears the bindings, so the one prepared INSERT is reused for
        // every row.
        statement.done();
    }
    // There is no explicit ROLLBACK. If a row throws, the connection closes with the transaction
    // still open, and SQLite rolls it back.
    db.exec("COMMIT");
}

} // namespace

// Each EAN is the prefix followed by the id. Prefix "H" and id 42 give "H42", so rows written with
// different prefixes cannot share an EAN.
void FillSales(const QString& databasePath, int rows, bool sent, const QString& eanPrefix)
{
    const char* flag = sent ? "S" : "N";
    Fill(databasePath, "SELECT COALESCE(MAX(VEN_ID), 0) FROM VENDA",
         "INSERT INTO VENDA (VEN_ID, VEN_POV_ID, VEN_ING_ID, VEN_EAN, VEN_EVE_ID, VEN_VALOR, VEN_TIPO, VEN_DTHR, "
         "VEN_ONLINE, VEN_IMPRESSA, VEN_RELATORIO) VALUES (?, 11, 100, ?, 10, 45.5, 'Normal', "
         "'2026-12-20 21:05:07.000', ?, 'S', 1)",
         rows, [&](sqlite3_stmt* statement, qint64 id) {
             const QByteArray ean = (eanPrefix + QString::number(id)).toUtf8();
             // SQLITE_TRANSIENT makes SQLite copy the text, because `ean` is destroyed when the
             // lambda returns, before done() steps. The flag is a string literal, so SQLITE_STATIC
             // is enough for it.
             sqlite3_bind_text(statement, 2, ean.constData(), static_cast<int>(ean.size()), SQLITE_TRANSIENT);
             sqlite3_bind_text(statement, 3, flag, 1, SQLITE_STATIC);
         });
}

void FillCash(const QString& databasePath, int rows, bool sent)
{
    const char* flag = sent ? "S" : "N";
    Fill(databasePath, "SELECT COALESCE(MAX(CAX_ID), 0) FROM CAIXA",
         "INSERT INTO CAIXA (CAX_ID, CAX_POV_ID, CAX_EVE_ID, CAX_DTHR, CAX_TIPO, CAX_VALOR, CAX_HISTORICO, CAX_ONLINE, "
         "CAX_RELATORIO) VALUES (?, 11, 10, '2026-12-20 21:05:07.000', 1, 45.5, 'VENDA', ?, 1)",
         rows, [&](sqlite3_stmt* statement, qint64) { sqlite3_bind_text(statement, 2, flag, 1, SQLITE_STATIC); });
}

// The static folder and path last for the whole process: the first call builds the file and later
// calls return the cached path. The Terminal's own folder goes away on return, but the copy lives
// in the static folder.
QString HistoryTemplate()
{
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty())
        return path;
    std::fprintf(stderr, "  (writing a million sales and a million cash movements once...)\n");
    Terminal terminal(0);
    FillSales(terminal.DatabasePath(), kHistory, true, QStringLiteral("H"));
    FillCash(terminal.DatabasePath(), kHistory, true);
    // The pending rows follow the history, so with kHistory rows each they get ids 1000001 through
    // 1000020.
    FillSales(terminal.DatabasePath(), 20, false, QStringLiteral("P"));
    FillCash(terminal.DatabasePath(), 20, false);
    // The program's connection is reset before a floor connection checkpoints with TRUNCATE. The
    // checkpoint moves everything in the WAL into the main file, so copying that one file is
    // enough.
    tavo::TPDVDatabase::Reset();
    {
        FloorDatabase db(terminal.DatabasePath());
        db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    path = dir.filePath(QStringLiteral("TavoPDV.db"));
    QFile::copy(terminal.DatabasePath(), path);
    return path;
}

// QFile::copy fails when the target exists, so the database is removed first. Its -wal and -shm
// files are removed too, so they are not applied to the copied file.
void UseHistory(const Terminal& terminal)
{
    const QString source = HistoryTemplate();
    tavo::TPDVDatabase::Reset();
    const QString target = terminal.DatabasePath();
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(target + QLatin1String(suffix));
    QFile::copy(source, target);
    // Owner read and write are set so the terminal can write to the copy.
    QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace bench
