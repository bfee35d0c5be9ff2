#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace tavo {

// What the terminal asks of the operating system beyond files and sockets:
// the installed printers, opening an address with the default handler,
// starting another program and where the program itself is. Tests replace the
// answers.
class TPlatform {
public:
    static QStringList InstalledPrinters();
    // True when `name` matches an installed printer, ignoring case.
    static bool IsPrinterInstalled(const QString& name);
    static bool OpenAddress(const QString& address);
    static bool StartProgram(const QString& path, const QStringList& arguments = {});
    // Runs `path` with `arguments` and waits for its end, the windows staying
    // responsive meanwhile; answers its exit code, or -1 when it could not be
    // started or did not end normally.
    static int RunProgram(const QString& path, const QStringList& arguments);
    // The folder of the running program's executable.
    static QString ExecutableFolder();

    struct Overrides {
        std::function<QStringList()> installedPrinters;
        std::function<bool(const QString&)> openAddress;
        std::function<bool(const QString&, const QStringList&)> startProgram;
        std::function<int(const QString&, const QStringList&)> runProgram;
        std::function<QString()> executableFolder;
    };
    // Replaces the answers (an empty function keeps the real one).
    static void SetOverrides(Overrides overrides);
    static void ResetOverrides();
};

} // namespace tavo
