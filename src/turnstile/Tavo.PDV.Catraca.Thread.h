#pragma once

#include "turnstile/Tavo.PDV.Catraca.h"

#include <QString>
#include <QStringList>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace tavo {

// Releases the queued turnstile turns one at a time: before the next person
// is let through, the controller's counter must show that the previous one
// has passed.
//
// The queue is guarded by the process-wide critical section (taken around
// every addition and removal, so both wait while a background synchronization
// cycle runs) and, inside it, by the thread's own mutex. An addition appends
// all its turns under that mutex at once, so the thread never sees half of a
// sale. The mutex also carries the signal that wakes the idle thread when
// turns are queued or when it must finish.
class TPDVCatracaSynchronizeThread {
public:
    // Creates the connection and connects it; a connection failure raises
    // EPDVCatracaException and leaves nothing running. Failures of the
    // running thread go to the program's log.
    explicit TPDVCatracaSynchronizeThread(const TPDVCatracaSettings& settings);
    // Finishes the thread and waits until it has ended, then disconnects.
    ~TPDVCatracaSynchronizeThread();
    TPDVCatracaSynchronizeThread(const TPDVCatracaSynchronizeThread&) = delete;
    TPDVCatracaSynchronizeThread& operator=(const TPDVCatracaSynchronizeThread&) = delete;

    void Start();
    // Marks the thread terminated; a pause, a wait for a passage or a
    // reconnection in progress is abandoned at once. The turn being served
    // stays queued.
    void Finish();
    bool Terminated() const;

    // Queues `pQtde` turns (nothing for 0 or less).
    void AddSpin(int pQtde);
    // Turns still to be released, the one being served included.
    int QueuedSpins() const;

private:
    void Execute();
    // Releases one turn and waits for its passage; false when the thread was
    // told to finish meanwhile (the turn then stays queued).
    bool ServeOneSpin();
    // Pauses `duration` unless the thread is told to finish; false if it was.
    bool Pause(std::chrono::milliseconds duration);
    bool HasSpins() const;
    void RemoveServedSpin();

    TPDVCatracaSettings m_settings;
    std::unique_ptr<TPDVCatraca> m_catraca;

    mutable std::mutex m_mutex;
    std::condition_variable m_signal;
    // One entry "Spin" per turn still to be released; only the count matters.
    QStringList m_spins;
    bool m_terminated = false;

    std::thread m_thread;
};

} // namespace tavo
