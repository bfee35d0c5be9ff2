#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace tavo {

// What the terminal asks of the operating system beyond files and sockets:
// the installed printers, opening an address with the default handler and
// starting another program. Tests replace the answers.
class TPlatform {
public:
    static QStringList InstalledPrinters();
    // True when `name` matches an installed printer, ignoring case.
    static bool IsPrinterInstalled(const QString& name);
    static bool OpenAddress(const QString& address);
    static bool StartProgram(const QString& path, const QStringList& arguments = {});

    struct Overrides {
        std::function<QStringList()> installedPrinters;
        std::function<bool(const QString&)> openAddress;
        std::function<bool(const QString&, const QStringList&)> startProgram;
    };
    // Replaces the answers (an empty function keeps the real one).
    static void SetOverrides(Overrides overrides);
    static void ResetOverrides();
};

} // namespace tavo
