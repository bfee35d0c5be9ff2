#pragma once

#include <QString>

namespace tavo {

// Single-instance guard: an advisory lock on a file named after the program in
// the user's runtime folder. The lock belongs to the open file, so the system
// releases it when the process ends, however it ends.
class TSingleInstance {
public:
    // `folder` empty: the user's runtime folder ($XDG_RUNTIME_DIR, or the
    // temporary folder).
    explicit TSingleInstance(QString name, QString folder = {});
    ~TSingleInstance();
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    // Takes the lock without waiting; false when another process holds it.
    bool TryAcquire();
    void Release();
    bool IsOwner() const { return m_fd >= 0; }
    const QString& LockPath() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
};

} // namespace tavo
