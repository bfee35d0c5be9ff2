/*
 * Collects the paths of the program's own files and passes each one through
 * privatefiles::TightenTree. The paths are the local database with its -wal, -shm and -journal
 * companions, the three configuration files, the log properties, the organizer logo, the Logs
 * folder, the installer folder, and every file next to the log whose name starts with the log's
 * base name. It gathers, de-duplicates and logs the paths that TightenTree reports as changed.
 */
#include "app/Tavo.ProgramFiles.h"

#include "app/Tavo.UpdateVersion.Downloader.h"
#include "config/Tavo.PDV.Config.h"
#include "config/Tavo.Server.Config.h"
#include "config/Tavo.Web.Config.h"
#include "framework/Tavo.Logger.h"
#include "framework/Tavo.PrivateFiles.h"
#include "framework/Tavo.ProgramFolder.h"
#include "sales/Tavo.PDV.Venda.Layouts.h"
#include "store/Tavo.PDV.Database.h"

#include <QDir>
#include <QFileInfo>

namespace tavo {

QStringList ProtectProgramFolder()
{
    QStringList changed;
    try {
        const QString database = TPDVDatabase::DatabasePath();
        QStringList paths = {database,
                             database + QStringLiteral("-wal"),
                             database + QStringLiteral("-shm"),
                             database + QStringLiteral("-journal"),
                             ProgramFolder::file(QString::fromLatin1(TPDVConfig::FileName)),
                             ProgramFolder::file(QString::fromLatin1(TWebConfig::FileName)),
                             ProgramFolder::file(QString::fromLatin1(TServerConfig::FileName)),
                             ProgramFolder::file(QStringLiteral("Logs.properties")),
                             ProgramFolder::file(LogoOrganizadorFile),
                             ProgramFolder::file(QStringLiteral("Logs")),
                             UpdateInstallerFolder()};
        // The log and its rotated copies ("Logs.1.txt"...), also when the log
        // configuration puts them elsewhere.
        const QFileInfo log(LoggerFileName());
        // When the logger has no file name, QFileInfo gives an empty name and no rotated copies
        // are searched.
        if (!log.fileName().isEmpty()) {
            // For a log named Logs.txt the pattern is "Logs*", which matches the log itself and
            // copies such as "Logs.1.txt", hidden ones included.
            const QStringList copies =
                log.dir().entryList({log.completeBaseName() + QStringLiteral("*")}, QDir::Files | QDir::Hidden);
            for (const QString& copy : copies)
                paths << log.dir().filePath(copy);
        }
        // Only exact-string duplicates are dropped, so a log path that equals one listed above is
        // tightened once.
        paths.removeDuplicates();
        for (const QString& path : paths)
            changed << privatefiles::TightenTree(path);
        // A folder's tree and a file listed separately inside it may both report the same path, so
        // each path is logged only once.
        changed.removeDuplicates();
        for (const QString& path : changed)
            Logger().Info(QStringLiteral("ProtectProgramFolder: acesso de outros usuários retirado de ") + path);
    } catch (const std::exception& e) {
        // An exception ends the pass, but the paths changed before it stay in the returned list.
        Logger().Error(QStringLiteral("ProtectProgramFolder: ") + QString::fromUtf8(e.what()));
    }
    return changed;
}

} // namespace tavo
