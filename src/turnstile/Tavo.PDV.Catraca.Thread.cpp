#include "turnstile/Tavo.PDV.Catraca.Thread.h"

#include "framework/Tavo.CriticalSection.h"
#include "framework/Tavo.Exceptions.h"
#include "framework/Tavo.Logger.h"

namespace tavo {

namespace {
const TLogPrefix kLogCatraca("TPDVCatracaSynchronizeThread");
const QString kSpin = QStringLiteral("Spin");
} // namespace

TPDVCatracaSynchronizeThread::TPDVCatracaSynchronizeThread(const TPDVCatracaSettings& settings)
    : m_settings(settings)
    , m_catraca(std::make_unique<TPDVCatraca>(settings))
{
    m_catraca->Connect();
}

TPDVCatracaSynchronizeThread::~TPDVCatracaSynchronizeThread()
{
    Finish();
    if (m_thread.joinable())
        m_thread.join();
}

void TPDVCatracaSynchronizeThread::Start()
{
    if (!m_thread.joinable())
        m_thread = std::thread(&TPDVCatracaSynchronizeThread::Execute, this);
}

void TPDVCatracaSynchronizeThread::Finish()
{
    {
        std::lock_guard lock(m_mutex);
        m_terminated = true;
    }
    m_signal.notify_all();
    // A reconnection to a controller that does not answer is not waited for.
    m_catraca->Abort();
}

bool TPDVCatracaSynchronizeThread::Terminated() const
{
    std::lock_guard lock(m_mutex);
    return m_terminated;
}

void TPDVCatracaSynchronizeThread::AddSpin(int pQtde)
{
    if (pQtde <= 0)
        return;
    {
        std::lock_guard section(CriticalSection());
        std::lock_guard lock(m_mutex);
        m_spins.reserve(m_spins.size() + pQtde);
        for (int i = 0; i < pQtde; ++i)
            m_spins.append(kSpin);
    }
    m_signal.notify_all();
}

int TPDVCatracaSynchronizeThread::QueuedSpins() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_spins.size());
}

bool TPDVCatracaSynchronizeThread::HasSpins() const
{
    return QueuedSpins() > 0;
}

void TPDVCatracaSynchronizeThread::RemoveServedSpin()
{
    std::lock_guard section(CriticalSection());
    std::lock_guard lock(m_mutex);
    if (!m_spins.isEmpty())
        m_spins.removeLast();
}

bool TPDVCatracaSynchronizeThread::Pause(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_mutex);
    return !m_signal.wait_for(lock, duration, [this] { return m_terminated; });
}

void TPDVCatracaSynchronizeThread::Execute()
{
    for (;;) {
        {
            // Idle without spinning until a turn is queued or the thread must end.
            std::unique_lock lock(m_mutex);
            m_signal.wait(lock, [this] { return m_terminated || !m_spins.isEmpty(); });
            if (m_terminated)
                return;
        }

        QString failure;
        try {
            if (!m_catraca->Connected())
                m_catraca->Connect();
            while (HasSpins()) {
                if (!ServeOneSpin())
                    return;
            }
            continue;
        } catch (const std::exception& e) {
            failure = messageOf(e);
        } catch (...) {
            failure = QStringLiteral("falha desconhecida.");
        }

        // The turn being served stays queued and is released again on the
        // next pass, over a fresh connection.
        Logger().Error(kLogCatraca("Execute") + failure);
        m_catraca->Disconnect();
        try {
            m_catraca->Connect();
        } catch (...) {
        }
        // An unreachable controller is tried again after a pause, not in a
        // tight loop that would fill the log and keep a core busy.
        if (!m_catraca->Connected() && !Pause(m_settings.TempoNovaTentativa))
            return;
    }
}

bool TPDVCatracaSynchronizeThread::ServeOneSpin()
{
    const auto tempoEspera = m_settings.TempoEspera;

    // Answers still in transit from earlier commands are read and dropped.
    m_catraca->SpinCountAnswer();
    if (!Pause(tempoEspera))
        return false;

    // The counter before the release. An answer that has not arrived yet is
    // no counter: waiting for a real one keeps a slow controller from having
    // its previous counter taken for a passage.
    std::optional<int> baseline = m_catraca->SpinCountAnswer();
    while (!baseline) {
        if (!Pause(tempoEspera))
            return false;
        baseline = m_catraca->SpinCountAnswer();
    }

    m_catraca->InsertSpin();
    if (!Pause(tempoEspera))
        return false;

    // Polls until the counter shows the passage; a program that is closing
    // stops waiting for a person who never comes.
    for (;;) {
        const std::optional<int> counter = m_catraca->SpinCountAnswer();
        const bool passed = counter && *counter != 0 && *counter != *baseline;
        const bool paused = Pause(tempoEspera);
        if (passed) {
            RemoveServedSpin();
            return paused;
        }
        if (!paused)
            return false;
    }
}

} // namespace tavo
