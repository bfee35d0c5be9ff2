/*
 * Places a screen in its own MDI sub-window and ties the two lifetimes together: both free
 * themselves on close. A close started on either side always ends with the sub-window closing. The
 * screen watches its sub-window's events through eventFilter to learn which side started the
 * close, and closeEvent uses that flag to either accept the close or redirect it to the
 * sub-window.
 */
#include "framework/Tavo.Base.MDIChild.View.h"

#include "framework/Tavo.Base.View.h"

#include <QCloseEvent>

namespace tavo {

TTavoBaseMDIChildView::TTavoBaseMDIChildView(QWidget* parent) : QWidget(parent)
{
    TTavoBaseView::ApplyBaseStyle(this);
    // The screen is deleted once its close is accepted, which is what lets the next Open create a
    // fresh one.
    setAttribute(Qt::WA_DeleteOnClose);
}

QMdiSubWindow* TTavoBaseMDIChildView::AddTo(QMdiArea* area)
{
    QMdiSubWindow* sub = area->addSubWindow(this);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // With the filter installed, eventFilter sees the sub-window's Close event before the
    // sub-window closes the screen it holds. The screen's closeEvent then finds the flag set and
    // accepts.
    sub->installEventFilter(this);
    // Title and icon are copied once, when the screen is placed; later changes to the screen's own
    // title are not copied here.
    sub->setWindowTitle(windowTitle());
    sub->setWindowIcon(windowIcon());
    if (m_maximized)
        sub->showMaximized();
    else
        sub->show();
    return sub;
}

QMdiSubWindow* TTavoBaseMDIChildView::SubWindow() const
{
    // nullptr before AddTo, or when the screen sits in anything other than a sub-window.
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

void TTavoBaseMDIChildView::BringToFront()
{
    if (QMdiSubWindow* sub = SubWindow()) {
        if (QMdiArea* area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        sub->raise();
    }
    raise();
    setFocus();
}

bool TTavoBaseMDIChildView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && watched == SubWindow())
        m_closingBySubWindow = true;
    return QWidget::eventFilter(watched, event);
}

void TTavoBaseMDIChildView::closeEvent(QCloseEvent* event)
{
    QMdiSubWindow* sub = SubWindow();
    // The flag is cleared so that a later close started by the screen itself is redirected again.
    // With no sub-window there is nothing to redirect to, so the close goes ahead directly.
    if (m_closingBySubWindow || !sub) {
        m_closingBySubWindow = false;
        QWidget::closeEvent(event);
        return;
    }
    // A screen closing itself closes its sub-window instead, which closes and
    // frees both, so no empty frame stays behind in the MDI area.
    event->ignore();
    sub->close();
}

} // namespace tavo
