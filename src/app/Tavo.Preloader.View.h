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

} // namespace tavo
