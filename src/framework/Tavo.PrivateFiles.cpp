/*
 * Keeps the program's files and folders to its own user. The creation mask covers new files,
 * MakeFolder and Restrict set the modes of what the program makes or writes, and Tighten and
 * TightenTree take group and other bits from what already exists, reporting each earlier mode.
 */
#include "framework/Tavo.PrivateFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace tavo::privatefiles {

namespace {

constexpr mode_t GroupAndOthers = S_IRWXG | S_IRWXO;

} // namespace

void RestrictNewFiles()
{
    ::umask(GroupAndOthers);
}

bool MakeFolder(const QString& path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    const QFileInfo info(clean);
    if (info.isDir())
        return true;
    // A file or a dangling link with this name blocks the folder; it is never replaced.
    if (info.exists() || info.isSymLink())
        return false;
    const QString parent = info.absolutePath();
    // Parents are made first, recursively; for the root, absolutePath equals the path itself,
    // which ends the recursion.
    if (parent != clean && !QFileInfo(parent).isDir() && !MakeFolder(parent))
        return false;
    // Made with its final mode: never open to others, not even for a moment.
    return QDir().mkdir(clean, FolderMode) || QFileInfo(clean).isDir();
}

bool Restrict(QFileDevice& file)
{
    return file.setPermissions(FileMode);
}

bool Restrict(const QString& path)
{
    return QFile::setPermissions(path, QFileInfo(path).isDir() ? FolderMode : FileMode);
}

QString Tighten(const QString& path)
{
    struct stat status {};
    // A link is left alone: its target is not the program's to change.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || S_ISLNK(status.st_mode))
        return {};
    if ((status.st_mode & GroupAndOthers) == 0)
        return {};
    if (::chmod(QFile::encodeName(path).constData(), status.st_mode & ~GroupAndOthers & 07777) != 0)
        return {};
    // Example: a file of mode 0100644 answers "0644" and is left with 0600.
    return QStringLiteral("0%1").arg(status.st_mode & 0777, 3, 8, QLatin1Char('0'));
}

QStringList TightenTree(const QString& path)
{
    QStringList changed;
    const auto tighten = [&changed](const QString& entry) {
        const QString before = Tighten(entry);
        if (!before.isEmpty())
            changed << QStringLiteral("%1 (%2)").arg(entry, before);
    };
    tighten(path);
    if (!QFileInfo(path).isDir() || QFileInfo(path).isSymLink())
        return changed;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        tighten(it.next());
    return changed;
}

} // namespace tavo::privatefiles
