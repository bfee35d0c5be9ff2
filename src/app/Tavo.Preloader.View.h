#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;

namespace tavo {

// The small waiting window through which every long foreground step runs.
// Created once when the program loads, never owned by the main window.
class TPreloaderView : public QWidget {
    Q_OBJECT
public:
    static TPreloaderView& Instance();

    QLabel* LblPreloader() const { return m_lblPreloader; }

private:
    TPreloaderView();
    QLabel* m_lblPreloader = nullptr;
};

// Runs `procedure` synchronously on the calling (user-interface) thread while
// the waiting window shows `text`. The window closes whether the procedure
// returned or raised; an exception passes on to the caller.
void RunWithPreloader(const std::function<void()>& procedure, const QString& text = {});

// Replaces the text the waiting window shows while it is open (a step that
// waits for something says what) and returns the text it replaced.
QString SetPreloaderText(const QString& text);

// The reachability tests that guard every server operation of the user
// interface; each runs inside the waiting window and never raises.
namespace preloader {
// The bare internet test (cached as configured), with "Verificando conexão de internet...".
bool IsConnectedInternet();
// The central service's status request, with "Verificando situação do servidor..."; never cached.
bool WebServerOnline();
} // namespace preloader

} // namespace tavo
