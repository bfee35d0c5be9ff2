#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace tavo {

// Where the program's top-level windows open. Maximizing is a request to the
// window manager, which a kiosk session (or a bare X server) may not have: a
// window that only asks for it would open at its bare size hint there. These
// give the window its size themselves.

// The part of the screen windows may take: the screen of `window` (or of its
// parent, or the primary one), less panels and docks.
QRect AvailableArea(const QWidget* window);

// Opens `window` maximized: it first gets the whole available area as its
// geometry, so that it is that large also where nothing maximizes it.
void SetOpenMaximized(QWidget* window);

// A rectangle of `size`, bounded by the available area and centred on it.
QRect CentredOnScreen(const QWidget* window, QSize size);

} // namespace tavo
