#pragma once

#include "support/InternetSwitch.h"
#include "support/TempProgramFolder.h"

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <sqlcipher/sqlite3.h>
#include <string>

namespace bench {

// ---- the floor's own tools: SQLCipher and libcurl used directly -------------

class FloorStatement {
public:
    FloorStatement(sqlite3* db, const char* sql);
    ~FloorStatement();
    FloorStatement(const FloorStatement&) = delete;
    FloorStatement& operator=(const FloorStatement&) = delete;
    sqlite3_stmt* get() const { return m_stmt; }
    bool step();   // true while rows come
    void done();   // steps to the end, then resets and clears the bindings
    void reset();

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// The terminal's database file opened with the C API: the built-in key and the
// pragmas the terminal uses (FULL, or NORMAL when asked).
class FloorDatabase {
public:
    explicit FloorDatabase(const QString& path, bool synchronousFull = true);
    ~FloorDatabase();
    sqlite3* get() const { return m_db; }
    void exec(const char* sql);

private:
    sqlite3* m_db = nullptr;
};

// Steps through every row, reading every column; then resets. The bytes read.
qint64 FloorReadAll(FloorStatement& statement);

// GET and POST through libcurl with the service's headers.
QByteArray FloorGet(const std::string& url);
long FloorPost(const std::string& url, const QByteArray& body);

// ---- the terminal under measurement ------------------------------------------

// The repository's seed document of the simulator.
QJsonObject RepositorySeed();

// A terminal in a fresh program folder, bound to the web point of sale of the
// repository's seed, talking to a simulator at `port`.
class Terminal {
public:
    explicit Terminal(int port);
    ~Terminal();
    QString DatabasePath() const;
    // The program folder (settings, database, logs).
    QString Folder() const { return m_folder->path(); }
    int Port() const { return m_port; }
    // The terminal prints on `printer`, without the purchase receipt.
    void UsePrinter(const char* printer) const;
    std::string Url(const std::string& path) const;
    static QString ApiKey() { return QStringLiteral("LOJACENTRO0000000000000000000011"); }
    static constexpr qint64 PontoVendaId = 11;

private:
    std::unique_ptr<tavo::test::TempProgramFolder> m_folder;
    tavo::test::InternetSwitch m_internet;
    int m_port;
};

// The simulator as a program of its own (its memory is not the terminal's).
class SimulatorProcess {
public:
    SimulatorProcess();
    ~SimulatorProcess();
    int Port() const { return m_port; }
    // The terminal prints on `printer`, without the purchase receipt.
    void UsePrinter(const char* printer) const;

private:
    QProcess m_process;
    int m_port = 0;
};

// Resident memory of this process now; the allocator's bytes in use now.
double MemoryMiB();
double HeapMiB();

// Watches the memory from its creation (the idle program) until Stop,
// sampling every few milliseconds; Stop answers the peak above idle, of the
// resident set or of the allocator's bytes in use, whichever grew more.
class PeakMemory {
public:
    PeakMemory();
    ~PeakMemory();
    double Stop();

private:
    double m_idle;
    double m_peak;
    double m_idleHeap;
    double m_peakHeap;
    bool m_stop = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_sampler;
};

// Rows written straight into a terminal's database for the measurements.
void FillSales(const QString& databasePath, int rows, bool sent, const QString& eanPrefix);
void FillCash(const QString& databasePath, int rows, bool sent);

// A year of history: a million sales and a million cash movements sent, and
// 20 of each still pending. The file is written once per run (HistoryTemplate
// answers its path); UseHistory puts a copy in place of the terminal's
// database, closed.
constexpr int kHistory = 1000000;
QString HistoryTemplate();
void UseHistory(const Terminal& terminal);

// The bench's CUPS-PDF print queue, made or repaired by scripts/print-queue:
// its folder, or empty with `problem` set.
constexpr const char* kBenchQueue = "TavoBench";
QString BenchQueueFolder(std::string& problem);
// Until CUPS has no active job of `id` on the bench's queue.
void AwaitBenchJob(int id);
// The newest PDF file of `folder`, or empty.
QString NewestPdf(const QString& folder);
// Removes the PDF files of `folder` (the printed jobs of a run).
void RemovePdfs(const QString& folder);

// Floor mode of this program (ProgramBench): a bare main window and the
// database file opened, idle until killed; "ready" on the output once shown.
bool IsIdleFloor(int argc, char* argv[]);
int IdleFloor(const char* databasePath);

} // namespace bench
