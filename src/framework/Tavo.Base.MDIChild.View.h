#pragma once

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace tavo {

// The working screens shown inside the main window's MDI area. A screen
// exists at most once: Open finds the one already open or creates it, then
// brings it to the front. Closing a screen (its sub-window's close button or
// close() on the screen) frees it, so the next Open creates a new one.
class TTavoBaseMDIChildView : public QWidget {
    Q_OBJECT
public:
    explicit TTavoBaseMDIChildView(QWidget* parent = nullptr);

    // The open screen of class T in `area`, or nullptr.
    template <class T>
    static T* Find(QMdiArea* area)
    {
        for (QMdiSubWindow* sub : area->subWindowList()) {
            if (auto* screen = dynamic_cast<T*>(sub->widget()))
                return screen;
        }
        return nullptr;
    }

    // Focuses the open screen of class T or creates it (with `args`).
    template <class T, class... Args>
    static T* Open(QMdiArea* area, Args&&... args)
    {
        T* screen = Find<T>(area);
        if (!screen) {
            screen = new T(std::forward<Args>(args)...);
            screen->AddTo(area);
        }
        screen->BringToFront();
        return screen;
    }

    // Places the screen in a sub-window of `area` that frees itself on close
    // and shows it (maximized when the screen asked for it).
    QMdiSubWindow* AddTo(QMdiArea* area);
    void BringToFront();
    QMdiSubWindow* SubWindow() const;

    // Screens that fill the MDI area (sale, cash, reports...).
    void SetShowMaximized(bool maximized) { m_maximized = maximized; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_maximized = false;
    bool m_closingBySubWindow = false;
};

} // namespace tavo
