#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

namespace tavo {

// What the terminal asks of the operating system beyond files and sockets:
// the installed printers, opening an address with the default handler,
// starting another program and where the program itself is. Tests replace the
// answers.
class TPlatform {
public:
    static QStringList InstalledPrinters();
    // True when `name` matches an installed printer, ignoring case. The sale
    // guards ask at every tap, and one question to the print service can keep
    // the cashier waiting up to a tenth of a second: a printer found installed
    // is taken as installed for InstalledPrinterLife without asking again. An
    // answer older than InstalledPrinterRecheck is asked again on a pool
    // thread as it is used, so the guards notice a removed printer at the
    // following tap (the print itself already fails naming it). A printer not
    // found is asked for every time.
    static bool IsPrinterInstalled(const QString& name);
    static constexpr std::chrono::seconds InstalledPrinterLife{120};
    static constexpr std::chrono::seconds InstalledPrinterRecheck{5};
    // Asks about `name` on a pool thread, so that the first guard finds the
    // answer (the main window, once shown, for the configured printer).
    static void AskPrinterAhead(const QString& name);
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
