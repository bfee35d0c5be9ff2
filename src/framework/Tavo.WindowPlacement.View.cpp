/*
 * Computes window geometry from the screen's available area, so that windows get an explicit size
 * instead of relying on the window manager.
 */
#include "framework/Tavo.WindowPlacement.View.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace tavo {

QRect AvailableArea(const QWidget* window)
{
    QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
    // Without any screen, a fixed 1024×768 area at the origin is used.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void SetOpenMaximized(QWidget* window)
{
    window->setGeometry(AvailableArea(window));
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

QRect CentredOnScreen(const QWidget* window, QSize size)
{
    const QRect area = AvailableArea(window);
    // A size larger than the area is clipped first: 1600×900 on a 1366×728 area becomes 1366×728.
    return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size.boundedTo(area.size()), area);
}

} // namespace tavo
