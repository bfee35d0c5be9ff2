#include "framework/Tavo.ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <mutex>

namespace tavo {
namespace {
std::mutex g_mutex;
QString g_folder;

QString executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}
} // namespace

QString ProgramFolder::path()
{
    std::lock_guard lock(g_mutex);
    if (!g_folder.isEmpty())
        return g_folder;
    return QDir::cleanPath(executableFolder());
}

QString ProgramFolder::file(const QString& name)
{
    return QDir(path()).filePath(name);
}

void ProgramFolder::set(const QString& folder)
{
    std::lock_guard lock(g_mutex);
    g_folder = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
}

} // namespace tavo
