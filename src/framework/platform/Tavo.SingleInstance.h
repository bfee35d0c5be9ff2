#pragma once

#include <QString>

namespace tavo {

// Single-instance guard: an advisory lock on a file named after the program in
// the user's runtime folder. The lock belongs to the open file, so the system
// releases it when the process ends, however it ends.
class TSingleInstance {
public:
    // `folder` empty: the user's runtime folder ($XDG_RUNTIME_DIR) with
    // "<name>.lock"; without one, the shared temporary folder with
    // "<name>-<user id>.lock", so that each user has a lock of their own.
    explicit TSingleInstance(QString name, QString folder = {});
    ~TSingleInstance();
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    // Takes the lock without waiting. False when another running instance
    // holds it (HeldByAnother) or when the lock could not be taken at all
    // (FailureReason says why: a lock file that cannot be opened, a folder
    // that does not exist...).
    bool TryAcquire();
    void Release();
    bool IsOwner() const { return m_fd >= 0; }
    bool HeldByAnother() const { return m_heldByAnother; }
    const QString& FailureReason() const { return m_failure; }
    const QString& LockPath() const { return m_path; }

    // What the operator is told after a failed TryAcquire: "already running"
    // only when a running instance holds the lock, otherwise the real reason.
    QString RefusalText() const;

private:
    QString m_path;
    int m_fd = -1;
    bool m_heldByAnother = false;
    QString m_failure;
};

} // namespace tavo
