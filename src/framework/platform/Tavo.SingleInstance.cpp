/*
 * Guards against a second running copy with a non-blocking exclusive flock on a lock file. The
 * constructor only chooses the path, TryAcquire opens and locks the file, and Release or the
 * destructor unlocks and closes it. The open descriptor is the held state, while the two result
 * fields describe the last failed attempt for RefusalText.
 */
#include "framework/platform/Tavo.SingleInstance.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tavo {

TSingleInstance::TSingleInstance(QString name, QString folder)
{
    QString fileName = name + QStringLiteral(".lock");
    // An explicit folder is used as given, with "<name>.lock".
    if (folder.isEmpty()) {
        folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (folder.isEmpty() || !QDir(folder).exists()) {
            // The temporary folder is shared by every user: a lock file of
            // another user there must not stop this one.
            folder = QDir::tempPath();
            // The user id makes the name per user: name "app" with user id 1000 gives
            // "app-1000.lock".
            fileName = QStringLiteral("%1-%2.lock").arg(name).arg(::getuid());
        }
    }
    m_path = QDir(folder).filePath(fileName);
}

TSingleInstance::~TSingleInstance() { Release(); }

bool TSingleInstance::TryAcquire()
{
    // Already holding the lock counts as success and leaves the earlier result fields as they
    // were.
    if (m_fd >= 0)
        return true;
    m_heldByAnother = false;
    m_failure.clear();
    // The file is created if missing, is readable and writable only by its owner, and is not
    // inherited across exec.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        m_failure = QStringLiteral("não foi possível abrir o arquivo de trava %1: %2")
                        .arg(m_path, QString::fromLocal8Bit(std::strerror(error)));
        return false;
    }
    // An existing file is reused, so only the lock, not the file's presence, decides ownership.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is saved before close, which may change it.
        const int error = errno;
        ::close(fd);
        // Only a lock held by a running instance means "already running".
        if (error == EWOULDBLOCK) {
            m_heldByAnother = true;
        } else {
            m_failure = QStringLiteral("não foi possível travar o arquivo %1: %2")
                            .arg(m_path, QString::fromLocal8Bit(std::strerror(error)));
        }
        return false;
    }
    // The descriptor stays open to keep the lock, because closing it would release the lock.
    m_fd = fd;
    return true;
}

void TSingleInstance::Release()
{
    // Without the lock this does nothing, so the destructor may always call it.
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

QString TSingleInstance::RefusalText() const
{
    if (m_heldByAnother)
        return QStringLiteral("ATENÇÃO! O sistema já se encontra em execução! Impossível abrir outra instância.");
    return QStringLiteral("ATENÇÃO! Não foi possível verificar se o sistema já se encontra em execução: %1. O sistema "
                          "não será aberto.")
        .arg(m_failure);
}

} // namespace tavo
