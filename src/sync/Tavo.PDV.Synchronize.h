#pragma once

#include "framework/Tavo.Preloader.h"

#include <QDateTime>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tavo {

// The synchronization routines. Each creates the business component it
// needs, runs one operation and frees it; failures pass to the caller.
void SyncPontoVenda();
void SyncVendas();
void SyncCaixas();
void SyncReimpressoes();
void SyncEventos();
// All of the above in this order, stopping at the first failure, which is
// logged and raised as EPDVSynchronizeException. A box office skips the cash
// step (SyncCaixas called on its own still refuses there).
void SyncEverything();

// Runs one step of a synchronization sequence: inside the caller's wait
// window, or (when empty) directly.
using TSyncStepRunner = PreloaderRunner;

// What a box office delivers to its venue database, in this order: sales,
// then reprints, each step through `run`. A box office keeps no cash book at
// the central service, so none of its sequences has a cash step (SyncCaixas
// called on its own still refuses there). Ending well stamps the moment.
void SyncServidorLocal(const TSyncStepRunner& run = {});

// Stamps the moment of a synchronization sequence that ended well; the main
// window shows the latest as "Última sincronização".
void RecordSynchronization();

// "dd/MM/yyyy HH:mm:ss" as the log lines of the synchronization write it.
QString SyncMomentText(const QDateTime& moment);

// What is still waiting to be sent, and when everything last went up.
struct TPendingUploads {
    int vendas = 0;
    int caixas = 0;       // movements plus closed controls; none on a box office, which never sends them
    int reimpressoes = 0;
    QDateTime ultimaSincronizacao; // invalid: not yet in this run
    // Rows the service refused for their content, set aside (no longer
    // counted above), and the reason of the latest.
    int recusados = 0;
    QString motivoRecusa;
};
TPendingUploads PendingUploads();

// The background cycle: every period (30 minutes) the thread wakes, takes the
// process-wide critical section for the whole cycle, and uploads and
// refreshes as the point of sale's mode says.
class TPDVAutoSynchronizeThread {
public:
    explicit TPDVAutoSynchronizeThread(std::chrono::milliseconds period);
    ~TPDVAutoSynchronizeThread(); // waits until the thread has ended
    TPDVAutoSynchronizeThread(const TPDVAutoSynchronizeThread&) = delete;
    TPDVAutoSynchronizeThread& operator=(const TPDVAutoSynchronizeThread&) = delete;

    // Marks the thread terminated and wakes it.
    void Finish();
    int CompletedCycles() const;

    // One cycle, as the thread runs it (also used by tests).
    static void Cycle();

private:
    void Execute();

    std::chrono::milliseconds m_period;
    mutable std::mutex m_mutex;
    std::condition_variable m_event;
    bool m_terminated = false;
    int m_cycles = 0;
    std::thread m_thread;
};

class TPDVAutoSynchronize {
public:
    static constexpr std::chrono::milliseconds DefaultPeriod{1800000};

    static TPDVAutoSynchronize& GetInstance();

    // Creates the thread, which starts waiting for its first cycle.
    bool Start();
    // Finishes the thread and waits for it; harmless when none runs.
    bool Stop();
    bool IsRunning() const;
    int CompletedCycles() const;

    // The waiting period of threads started from now on (tests shorten it).
    void SetPeriod(std::chrono::milliseconds period);

private:
    mutable std::mutex FMutex;
    std::chrono::milliseconds FPeriod = DefaultPeriod;
    std::unique_ptr<TPDVAutoSynchronizeThread> FSynchronizeThread;
};

} // namespace tavo
