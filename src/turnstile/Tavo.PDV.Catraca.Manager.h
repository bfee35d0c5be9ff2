#pragma once

#include "framework/Tavo.Preloader.h"
#include "turnstile/Tavo.PDV.Catraca.h"
#include "turnstile/Tavo.PDV.Catraca.Thread.h"

#include <QString>
#include <functional>
#include <memory>
#include <mutex>

namespace tavo {

// The program's access to the turnstile: connects it when a sale or reprint
// screen is about to open, queues one turn per ticket and stops the release
// thread at program end.
class IPDVCatracaManager {
public:
    virtual ~IPDVCatracaManager() = default;
    // Starts the release thread, connected to the controller, unless it runs
    // already. Returns true; a connection failure raises EPDVCatracaException
    // and leaves no thread behind.
    virtual bool Initialize() = 0;
    // Stops the release thread, waits for its end and forgets it. Returns true.
    virtual bool Finalize() = 0;
    // Queues `pQtde` turns; nothing happens while no thread runs.
    virtual void AddSpin(int pQtde) = 0;
};

class TPDVCatracaManager final : public IPDVCatracaManager {
public:
    using SettingsProvider = std::function<TPDVCatracaSettings()>;
    // Runs a foreground step while the wait window shows `text`.
    using ForegroundRunner = PreloaderRunner;

    // `settings` is asked for the controller's address each time a thread is
    // created; the program's manager reads the terminal settings.
    explicit TPDVCatracaManager(SettingsProvider settings = &TPDVCatracaSettings::FromConfig);
    ~TPDVCatracaManager() override;
    TPDVCatracaManager(const TPDVCatracaManager&) = delete;
    TPDVCatracaManager& operator=(const TPDVCatracaManager&) = delete;

    // The program's single manager.
    static std::shared_ptr<TPDVCatracaManager> GetInstance();

    bool Initialize() override;
    bool Finalize() override;
    void AddSpin(int pQtde) override;

    // The user interface shows its wait window around the connection made by
    // Initialize; without a runner the connection is made directly.
    void SetForegroundRunner(ForegroundRunner runner);
    // Turns still queued (0 while no thread runs).
    int QueuedSpins() const;
    bool IsRunning() const;

private:
    SettingsProvider m_settings;
    ForegroundRunner m_runner;
    mutable std::mutex m_mutex;
    std::unique_ptr<TPDVCatracaSynchronizeThread> m_synchronizeThread;
};

} // namespace tavo
