/*
 * Keeps at most one release thread behind a mutex, and every public method reads or changes it
 * under that mutex. Initialize creates the thread through the optional runner, starts it and only
 * then stores it, so a failed connection leaves nothing stored. Finalize takes the thread out
 * under the lock and finishes and destroys it outside the lock. AddSpin and QueuedSpins pass
 * through to the stored thread and do nothing or give 0 while none is stored.
 */
#include "turnstile/Tavo.PDV.Catraca.Manager.h"

#include "framework/Tavo.CriticalSection.h"
#include "framework/Tavo.Exceptions.h"

namespace tavo {

TPDVCatracaManager::TPDVCatracaManager(SettingsProvider settings) : m_settings(std::move(settings))
{
    // The thread takes the section until it ends: created first, it outlives
    // a manager that is destroyed at program end.
    CriticalSection();
}

std::shared_ptr<TPDVCatracaManager> TPDVCatracaManager::GetInstance()
{
    // A function-local static is built once, on the first call, and every call returns that same
    // manager.
    static const std::shared_ptr<TPDVCatracaManager> instance = std::make_shared<TPDVCatracaManager>();
    return instance;
}

TPDVCatracaManager::~TPDVCatracaManager()
{
    Finalize();
}

bool TPDVCatracaManager::Initialize()
{
    std::lock_guard lock(m_mutex);
    if (m_synchronizeThread)
        return true;

    std::unique_ptr<TPDVCatracaSynchronizeThread> thread;
    // Captures `thread` by reference so that the step run by the runner fills the local. The
    // settings are read anew on each connection.
    auto connect = [&] { thread = std::make_unique<TPDVCatracaSynchronizeThread>(m_settings()); };
    RunThrough(m_runner, connect, QStringLiteral("Conectando com a catraca..."));
    if (!thread) // a runner that skipped the step: nothing is connected
        throw EPDVCatracaException(QStringLiteral("Não foi possível estabelecer uma comunicação com a catraca!"));
    thread->Start();
    m_synchronizeThread = std::move(thread);
    return true;
}

bool TPDVCatracaManager::Finalize()
{
    std::unique_ptr<TPDVCatracaSynchronizeThread> thread;
    {
        std::lock_guard lock(m_mutex);
        // Only the move happens under the lock; stopping and joining run without it, so AddSpin
        // and QueuedSpins callers are not held up while the thread ends.
        thread = std::move(m_synchronizeThread);
    }
    if (thread)
        thread->Finish();
    // Destroying the thread finishes it again and joins it before Finalize returns.
    thread.reset();
    return true;
}

void TPDVCatracaManager::AddSpin(int pQtde)
{
    std::lock_guard lock(m_mutex);
    if (m_synchronizeThread)
        m_synchronizeThread->AddSpin(pQtde);
}

void TPDVCatracaManager::SetForegroundRunner(ForegroundRunner runner)
{
    std::lock_guard lock(m_mutex);
    m_runner = std::move(runner);
}

int TPDVCatracaManager::QueuedSpins() const
{
    std::lock_guard lock(m_mutex);
    return m_synchronizeThread ? m_synchronizeThread->QueuedSpins() : 0;
}

bool TPDVCatracaManager::IsRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_synchronizeThread != nullptr;
}

} // namespace tavo
