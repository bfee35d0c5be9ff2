#pragma once

// Long foreground work runs while the operator is told what it waits for.
// The user interface installs the window that says it (TPreloaderView, at
// the program's start); with none installed the work simply runs. Code of
// every layer runs its long steps through here without knowing the window.

#include <QString>
#include <functional>

namespace tavo {

// Runs `procedure` on the calling (user-interface) thread while `text` is
// shown; whatever happens, the message goes when it returns or raises. The
// installed waiting window is one; the sale controller, the turnstile and the
// synchronization sequences take one from their caller (tests install one
// that records the texts).
using PreloaderRunner = std::function<void(const std::function<void()>& procedure, const QString& text)>;
// Runs `procedure` through `runner`, or directly when there is none; an
// exception passes on to the caller.
void RunThrough(const PreloaderRunner& runner, const std::function<void()>& procedure, const QString& text);
// Replaces the text shown while a step runs; returns the text it replaced.
using PreloaderText = std::function<QString(const QString& text)>;

// Installs what shows the message (empty functions remove it).
void InstallPreloader(PreloaderRunner runner, PreloaderText text);

// Runs `procedure` synchronously while the waiting window shows `text`. The
// window closes whether the procedure returned or raised; an exception
// passes on to the caller.
void RunWithPreloader(const std::function<void()>& procedure, const QString& text = {});

// Replaces the text the waiting window shows while it is open (a step that
// waits for something says what) and returns the text it replaced.
QString SetPreloaderText(const QString& text);

} // namespace tavo
