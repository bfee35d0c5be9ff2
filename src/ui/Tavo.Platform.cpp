#include "ui/Tavo.Platform.h"

#include "ui/Tavo.Report.PrintService.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>
#include <mutex>

namespace tavo {
namespace {
std::mutex g_mutex;
TPlatform::Overrides g_overrides;

TPlatform::Overrides current()
{
    std::lock_guard lock(g_mutex);
    return g_overrides;
}
} // namespace

QStringList TPlatform::InstalledPrinters()
{
    if (auto hook = current().installedPrinters)
        return hook();
    // The printers the print service can print on.
    return ReportPrintService::printers();
}

bool TPlatform::IsPrinterInstalled(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const QString& printer : InstalledPrinters())
        if (printer.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TPlatform::OpenAddress(const QString& address)
{
    if (auto hook = current().openAddress)
        return hook(address);
    return QDesktopServices::openUrl(QUrl::fromUserInput(address));
}

bool TPlatform::StartProgram(const QString& path, const QStringList& arguments)
{
    if (auto hook = current().startProgram)
        return hook(path, arguments);
    return QProcess::startDetached(path, arguments);
}

void TPlatform::SetOverrides(Overrides overrides)
{
    std::lock_guard lock(g_mutex);
    g_overrides = std::move(overrides);
}

void TPlatform::ResetOverrides() { SetOverrides({}); }

} // namespace tavo
