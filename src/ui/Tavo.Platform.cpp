#include "ui/Tavo.Platform.h"

#include "ui/Tavo.Report.PrintService.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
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

int TPlatform::RunProgram(const QString& path, const QStringList& arguments)
{
    if (auto hook = current().runProgram)
        return hook(path, arguments);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            loop.quit();
    });
    process.start(path, arguments);
    if (process.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (process.error() == QProcess::FailedToStart || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

QString TPlatform::ExecutableFolder()
{
    if (auto hook = current().executableFolder)
        return hook();
    return QCoreApplication::applicationDirPath();
}

void TPlatform::SetOverrides(Overrides overrides)
{
    std::lock_guard lock(g_mutex);
    g_overrides = std::move(overrides);
}

void TPlatform::ResetOverrides() { SetOverrides({}); }

} // namespace tavo
