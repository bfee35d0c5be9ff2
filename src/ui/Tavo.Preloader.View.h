#pragma once

#include "framework/Tavo.Preloader.h"

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;

namespace tavo {

// The small waiting window through which every long foreground step runs
// (RunWithPreloader). Created once when the program loads, never owned by
// the main window; once created, it is the one RunWithPreloader shows.
class TPreloaderView : public QWidget {
    Q_OBJECT
public:
    static TPreloaderView& Instance();

    // Shows the window with `text` while `procedure` runs (see RunWithPreloader).
    void Run(const std::function<void()>& procedure, const QString& text);
    // Replaces the window's text and returns the text it replaced.
    QString SetText(const QString& text);

    QLabel* LblPreloader() const { return m_lblPreloader; }

private:
    TPreloaderView();
    QLabel* m_lblPreloader = nullptr;
};

} // namespace tavo
