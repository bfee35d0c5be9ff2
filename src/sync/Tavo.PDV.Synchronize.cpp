/*
 * Holds the synchronization steps, the moment of the last successful sequence, the pending-upload
 * counts read by the main window, and the background thread. Each step builds its business
 * component and runs one download or upload; SyncEverything chains them, and SyncServidorLocal is
 * the box office's sequence. The success moment lives in g_lastSuccess behind g_lastMutex:
 * RecordSynchronization writes it and PendingUploads reads it. TPDVAutoSynchronize owns at most
 * one TPDVAutoSynchronizeThread. Its Execute waits one period, runs Cycle and counts it, repeating
 * until Finish wakes it.
 */
#include "sync/Tavo.PDV.Synchronize.h"

#include "store/Tavo.PDV.Caixa.BC.h"
#include "config/Tavo.PDV.Config.h"
#include "framework/Tavo.Clock.h"
#include "framework/Tavo.CriticalSection.h"
#include "framework/Tavo.Helpful.h"
#include "framework/Tavo.Logger.h"
#include "store/Tavo.PDV.Reimpressao.BC.h"
#include "store/Tavo.PDV.Venda.BC.h"
#include "store/Tavo.PDV.VendaCamarote.BC.h"
#include "store/Tavo.PDV.Database.h"
#include "store/Tavo.PDV.Evento.BC.h"
#include "store/Tavo.PDV.Outbox.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "web/Tavo.Web.Resource.h"

namespace tavo {

namespace {

const TLogPrefix kLogSync("PDVSynchronize");
// The background cycle logs as the synchronization thread always has.
const TLogPrefix kLogCiclo("TSynchronizeThread");

// Guards g_lastSuccess, which the background thread and the main window both touch. The moment
// stays an invalid QDateTime until the first success.
std::mutex g_lastMutex;
QDateTime g_lastSuccess;
} // namespace

void RecordSynchronization()
{
    std::lock_guard lock(g_lastMutex);
    g_lastSuccess = Clock::now();
}

QString SyncMomentText(const QDateTime& moment) { return moment.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); }

void SyncPontoVenda() { PontoVendaBC().Download(); }
void SyncVendas() { TPDVVendaBC().Upload(); }
void SyncCaixas() { TPDVCaixaBC().Upload(); }
void SyncReimpressoes() { TPDVReimpressaoBC().Upload(); }
void SyncEventos()
{
    TPDVEventoBC().Download();
    // The catalogue names who bought each box: box sales whose confirmation
    // got no answer are settled by it.
    TPDVVendaCamaroteBC().Conciliar();
}

void SyncEverything()
{
    // The first failing step stops the rest. Its message is logged and raised again as
    // EPDVSynchronizeException, so no moment is recorded.
    try {
        SyncPontoVenda();
        SyncVendas();
        // A box office never uploads cash: its cash step would only refuse and
        // keep reprints and events from going on (the refreshed record may
        // have just turned the point of sale into one).
        if (!PontoVendaBC().IsBilheteria())
            SyncCaixas();
        SyncReimpressoes();
        SyncEventos();
    } catch (const std::exception& e) {
        const QString message = messageOf(e);
        Logger().Error(kLogSync("SyncEverything") + message);
        throw EPDVSynchronizeException(message);
    }
    // Reached only when every step ran without raising.
    RecordSynchronization();
    Logger().Info(kLogSync("SyncEverything") + QStringLiteral("os dados foram sincronizados as ") +
                  SyncMomentText(Clock::now()));
}

void SyncServidorLocal(const TSyncStepRunner& run)
{
    // With an empty runner these run directly, as the background cycle calls it. A failing sales
    // step skips the reprints and the stamp.
    RunThrough(run, SyncVendas, QStringLiteral("Sincronizando vendas..."));
    RunThrough(run, SyncReimpressoes, QStringLiteral("Sincronizando reimpressões..."));
    RecordSynchronization();
}

TPendingUploads PendingUploads()
{
    // Each count walks only the index of the rows still to be sent, so it
    // costs nothing however long the history is (the main window asks often).
    sql::Connection& db = TPDVDatabase::Connection();
    const auto count = [&db](const TPendingRows& kind) {
        return db.scalar(PendingCountSql(kind)).toInt();
    };
    TPendingUploads pending;
    pending.vendas = count(PendingVendas());
    // A box office never sends its cash rows: they are not waiting for anything.
    if (!PontoVendaBC().IsBilheteria())
        pending.caixas = count(PendingCaixas()) + count(PendingControles());
    pending.reimpressoes = count(PendingReimpressoes());
    const TRefusedRows refused = RefusedRows();
    pending.recusados = refused.count;
    pending.motivoRecusa = refused.lastReason;
    // Locked only to read the moment, after the database counts are taken.
    std::lock_guard lock(g_lastMutex);
    pending.ultimaSincronizacao = g_lastSuccess;
    return pending;
}

// ------------------------------------------------------------- the thread

TPDVAutoSynchronizeThread::TPDVAutoSynchronizeThread(std::chrono::milliseconds period) : m_period(period)
{
    // The thread starts at once. m_thread is declared last, so the period, mutex and event it uses
    // are already built.
    m_thread = std::thread([this] { Execute(); });
}

TPDVAutoSynchronizeThread::~TPDVAutoSynchronizeThread()
{
    // Finish comes before join; otherwise the thread would sleep out its whole period. A cycle
    // already running is waited for.
    Finish();
    if (m_thread.joinable())
        m_thread.join();
}

void TPDVAutoSynchronizeThread::Finish()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex, so the waiting predicate cannot miss it between its check and its
        // sleep.
        m_terminated = true;
    }
    m_event.notify_all();
}

int TPDVAutoSynchronizeThread::CompletedCycles() const
{
    std::lock_guard lock(m_mutex);
    return m_cycles;
}

void TPDVAutoSynchronizeThread::Execute()
{
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            // Woken before the period ends only by Finish.
            if (m_event.wait_for(lock, m_period, [this] { return m_terminated; }))
                return;
        }
        // Runs without m_mutex held, so Finish and CompletedCycles do not wait for a cycle. A
        // Finish during a cycle takes effect at the next wait.
        Cycle();
        std::lock_guard lock(m_mutex);
        ++m_cycles;
    }
}

void TPDVAutoSynchronizeThread::Cycle()
{
    // Held for the whole cycle, serializing it with every other holder of the process-wide
    // critical section.
    std::lock_guard section(CriticalSection());
    try {
        if (PontoVendaBC().IsBilheteria()) {
            if (!TPDVConfig::Instance().IsBilheteriaAutoSync())
                return;
            SyncServidorLocal();
            // A box office delivers to the venue database first in every case, and
            // SyncServidorLocal stamps that. The point of sale and events need both the internet
            // and the service.
            if (TInternetTest::IsConnected() && NewStatusResource()->Online()) {
                SyncPontoVenda();
                SyncEventos();
                RecordSynchronization();
            }
            Logger().Info(kLogCiclo("Execute") + QStringLiteral("sistema sincronizou com servidor local "
                                         "automaticamente as ") +
                          SyncMomentText(Clock::now()));
        } else if (TInternetTest::IsConnected()) {
            if (NewStatusResource()->Online()) {
                SyncEverything();
                Logger().Info(kLogCiclo("Execute") + QStringLiteral("sistema sincronizou automaticamente as ") +
                              SyncMomentText(Clock::now()));
            } else {
                Logger().Info(kLogCiclo("Execute") + QStringLiteral("sistema não sincronizou. O sistema web está "
                                             "fora as ") +
                              SyncMomentText(Clock::now()));
            }
        } else {
            Logger().Info(kLogCiclo("Execute") + QStringLiteral("sistema não sincronizou não havia conexão com a "
                                         "internet as ") +
                          SyncMomentText(Clock::now()));
        }
    } catch (const std::exception& e) {
        // A std::exception only ends this cycle with a log line; the thread carries on to the next
        // period.
        Logger().Error(kLogCiclo("Execute") + messageOf(e));
    }
}

// ------------------------------------------------------------ the instance

TPDVAutoSynchronize& TPDVAutoSynchronize::GetInstance()
{
    static TPDVAutoSynchronize instance;
    return instance;
}

bool TPDVAutoSynchronize::Start()
{
    std::lock_guard lock(FMutex);
    // A second Start keeps the running thread. FPeriod is read only when a thread is created.
    if (!FSynchronizeThread)
        FSynchronizeThread = std::make_unique<TPDVAutoSynchronizeThread>(FPeriod);
    return true;
}

bool TPDVAutoSynchronize::Stop()
{
    std::unique_ptr<TPDVAutoSynchronizeThread> thread;
    {
        std::lock_guard lock(FMutex);
        // Moved out under FMutex and destroyed outside it, so IsRunning and CompletedCycles do not
        // block while the thread is joined.
        thread = std::move(FSynchronizeThread);
    }
    thread.reset(); // finishes and waits for the thread, outside the lock
    return true;
}

bool TPDVAutoSynchronize::IsRunning() const
{
    std::lock_guard lock(FMutex);
    return FSynchronizeThread != nullptr;
}

int TPDVAutoSynchronize::CompletedCycles() const
{
    std::lock_guard lock(FMutex);
    // 0 when no thread runs. A restarted thread counts from zero again.
    return FSynchronizeThread ? FSynchronizeThread->CompletedCycles() : 0;
}

void TPDVAutoSynchronize::SetPeriod(std::chrono::milliseconds period)
{
    std::lock_guard lock(FMutex);
    FPeriod = period;
}

} // namespace tavo
