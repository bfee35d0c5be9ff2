#pragma once

class QAbstractScrollArea;

namespace tavo {

// Lets a finger drag the contents of `area` (kinetic, through QScroller), while
// a tap without movement still reaches the view as a click: a row, a button,
// a card. The scroller is fed from the viewport's touch events directly
// rather than through QScroller::grabGesture, whose gesture recognizer Qt
// never frees once the view is gone.
void EnableTouchScrolling(QAbstractScrollArea* area);

} // namespace tavo
