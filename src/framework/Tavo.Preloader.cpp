/*
 * Keeps one process-wide runner and text replacer, installed while the program loads, and routes
 * long work and text changes through them, calling the work directly when none is installed.
 */
#include "framework/Tavo.Preloader.h"

namespace tavo {

namespace {

struct Installed {
    PreloaderRunner runner;
    PreloaderText text;
};

// Set while the program loads, read on the user-interface thread only.
Installed& installed()
{
    static Installed instance;
    return instance;
}

} // namespace

void InstallPreloader(PreloaderRunner runner, PreloaderText text)
{
    installed() = Installed{std::move(runner), std::move(text)};
}

void RunThrough(const PreloaderRunner& runner, const std::function<void()>& procedure, const QString& text)
{
    if (runner)
        runner(procedure, text);
    else
        procedure();
}

void RunWithPreloader(const std::function<void()>& procedure, const QString& text)
{
    RunThrough(installed().runner, procedure, text);
}

QString SetPreloaderText(const QString& text)
{
    const PreloaderText& replace = installed().text;
    // With no replacer installed nothing is shown, so an empty text comes back.
    return replace ? replace(text) : QString();
}

} // namespace tavo
