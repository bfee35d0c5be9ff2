/*
 * Answers system questions either through a test hook from Overrides or through Qt and the print
 * service. The hooks live in g_overrides under g_mutex and are copied out by current(), so a hook
 * runs without the lock held. IsPrinterInstalled keeps a cache of printers found installed, keyed
 * by lower-case name under its own mutex. AskAndKeep fills that cache, also from pool threads, and
 * SetOverrides empties it.
 */
#include "ui/Tavo.Platform.h"

#include "ui/Tavo.Report.PrintService.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QProcess>
#include <QThreadPool>
#include <QUrl>
#include <map>
#include <mutex>

namespace tavo {
namespace {
std::mutex g_mutex;
TPlatform::Overrides g_overrides;

// Returns a copy, so a hook may run long or call SetOverrides without blocking on g_mutex.
TPlatform::Overrides current()
{
    std::lock_guard lock(g_mutex);
    return g_overrides;
}

// Printers found installed: when they were last found, by lower-case name.
struct KnownPrinter {
    std::chrono::steady_clock::time_point found;
    bool asking = false; // asked again on a pool thread right now
};
std::mutex g_printersMutex;
std::map<QString, KnownPrinter> g_installed;

// Asks the print service about `key` and keeps the answer.
bool AskAndKeep(const QString& key)
{
    // The slow question is asked before the lock is taken. A printer no longer listed loses its
    // entry, and a found one gets a fresh time with asking cleared.
    const bool installed = ReportPrintService::printers().contains(key, Qt::CaseInsensitive);
    std::lock_guard lock(g_printersMutex);
    if (installed)
        g_installed[key] = {std::chrono::steady_clock::now(), false};
    else
        g_installed.erase(key);
    return installed;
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
    // With a hook installed the cache is bypassed and every call asks the hook.
    if (current().installedPrinters)
        return InstalledPrinters().contains(name, Qt::CaseInsensitive);
    const QString key = name.toLower();
    {
        std::lock_guard lock(g_printersMutex);
        const auto known = g_installed.find(key);
        // A missing entry gets an age of exactly InstalledPrinterLife, so the test below fails and
        // `known` is never dereferenced. For example, a printer found 3 s ago answers true at
        // once. One found 10 s ago answers true and starts one background ask unless one is
        // already running. One found 130 s ago, or never found, is asked now on this thread.
        const auto age = known == g_installed.end() ? InstalledPrinterLife
                                                    : std::chrono::steady_clock::now() - known->second.found;
        if (age < InstalledPrinterLife) {
            if (age >= InstalledPrinterRecheck && !known->second.asking) {
                known->second.asking = true;
                QThreadPool::globalInstance()->start([key] { AskAndKeep(key); });
            }
            return true;
        }
    }
    return AskAndKeep(key);
}

void TPlatform::AskPrinterAhead(const QString& name)
{
    if (name.isEmpty() || current().installedPrinters)
        return;
    QThreadPool::globalInstance()->start([key = name.toLower()] { AskAndKeep(key); });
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
    // The loop ends on finished, or on a failure to start, which emits no finished. If start fails
    // before the loop runs, the state check below skips the wait.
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
    {
        std::lock_guard lock(g_mutex);
        g_overrides = std::move(overrides);
    }
    // Cached answers came from the previous source, so they are dropped. The two locks are taken
    // one after the other, never together.
    std::lock_guard lock(g_printersMutex);
    g_installed.clear();
}

void TPlatform::ResetOverrides() { SetOverrides({}); }

} // namespace tavo
