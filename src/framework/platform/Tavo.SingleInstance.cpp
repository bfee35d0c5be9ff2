#include "framework/platform/Tavo.SingleInstance.h"

#include <QDir>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tavo {

TSingleInstance::TSingleInstance(QString name, QString folder)
{
    if (folder.isEmpty()) {
        folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (folder.isEmpty() || !QDir(folder).exists())
            folder = QDir::tempPath();
    }
    m_path = QDir(folder).filePath(name + QStringLiteral(".lock"));
}

TSingleInstance::~TSingleInstance() { Release(); }

bool TSingleInstance::TryAcquire()
{
    if (m_fd >= 0)
        return true;
    const int fd = ::open(m_path.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void TSingleInstance::Release()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

} // namespace tavo
