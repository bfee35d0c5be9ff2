#include "framework/Tavo.ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <mutex>
#include <sys/stat.h>

namespace tavo {
namespace {
std::mutex g_mutex;
QString g_folder;
// The rule's answer, worked out once per process (or after set("")).
QString g_chosen;

QString executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

// Creates `folder` and its missing parents; the folder itself is made for its
// owner only (the database key's neighbours live there). An existing folder
// keeps its mode: it was made on purpose. A folder that cannot be made is
// reported by the first file that cannot be written in it.
void createPrivate(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return;
    const QString parent = QFileInfo(folder).absolutePath();
    QDir().mkpath(parent);
    const QByteArray native = QFile::encodeName(folder);
    ::mkdir(native.constData(), 0700);
}
} // namespace

bool ProgramFolder::isInstalled(const QString& executableFolder)
{
    const QString clean = QDir::cleanPath(executableFolder);
    return clean == QStringLiteral("/usr") || clean.startsWith(QStringLiteral("/usr/"));
}

QString ProgramFolder::choose(const Situation& situation, bool* created)
{
    const auto absolute = [](const QString& folder) { return QDir::cleanPath(QDir(folder).absolutePath()); };
    if (created)
        *created = true;
    if (!situation.override.trimmed().isEmpty())
        return absolute(situation.override);
    if (isInstalled(situation.executableFolder)) {
        // A relative XDG_DATA_HOME is invalid and ignored, as the base
        // directory rules say.
        const QString data = QDir::isAbsolutePath(situation.xdgDataHome)
                                 ? situation.xdgDataHome
                                 : QDir(situation.home).filePath(QStringLiteral(".local/share"));
        return absolute(QDir(data).filePath(QStringLiteral("tavo-pdv")));
    }
    if (created)
        *created = false;
    return absolute(situation.executableFolder);
}

QString ProgramFolder::path()
{
    std::lock_guard lock(g_mutex);
    if (!g_folder.isEmpty())
        return g_folder;
    if (g_chosen.isEmpty()) {
        bool created = false;
        g_chosen = choose({executableFolder(), qEnvironmentVariable("TAVO_PDV_HOME"),
                           qEnvironmentVariable("XDG_DATA_HOME"), QDir::homePath()},
                          &created);
        if (created)
            createPrivate(g_chosen);
    }
    return g_chosen;
}

QString ProgramFolder::file(const QString& name)
{
    return QDir(path()).filePath(name);
}

void ProgramFolder::set(const QString& folder)
{
    std::lock_guard lock(g_mutex);
    g_folder = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
    g_chosen.clear();
}

} // namespace tavo
