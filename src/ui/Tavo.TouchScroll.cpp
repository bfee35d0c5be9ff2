/*
 * Turns single-finger touches on a scroll area's viewport into kinetic scrolling. An event filter
 * parented to the viewport feeds each touch point to the viewport's QScroller. A sequence that
 * never moved past the drag distance is replayed as a left mouse click where the finger lifted.
 * Overshoot is switched off, so the contents stop at their edges.
 */
#include "ui/Tavo.TouchScroll.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QScroller>
#include <QScrollerProperties>
#include <QTouchEvent>

namespace tavo {
namespace {

class TTouchScroller : public QObject {
public:
    // Parented to the viewport, the filter is destroyed with it; the scroller settings are changed
    // once, here.
    explicit TTouchScroller(QWidget* viewport) : QObject(viewport), m_viewport(viewport)
    {
        QScroller* scroller = QScroller::scroller(viewport);
        QScrollerProperties properties = scroller->scrollerProperties();
        properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                                   QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
        properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                                   QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
        scroller->setScrollerProperties(properties);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_viewport)
            return false;
        switch (event->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return Touch(static_cast<QTouchEvent*>(event));
        // A cancelled sequence stops any running fling and ends tracking, so the next TouchBegin
        // starts afresh.
        case QEvent::TouchCancel:
            QScroller::scroller(m_viewport)->stop();
            m_tracking = false;
            return true;
        default:
            return false;
        }
    }

private:
    bool Touch(QTouchEvent* event)
    {
        // Two fingers are not a drag: Qt turns them into mouse events.
        if (event->points().size() != 1 && !m_tracking)
            return false;
        // Once a single-finger sequence is being tracked, points from fingers added later still go
        // to the scroller, which follows only the first point.
        const QPointF position = event->points().first().position();
        QScroller* scroller = QScroller::scroller(m_viewport);
        const auto timestamp = static_cast<qint64>(event->timestamp());
        if (event->type() == QEvent::TouchBegin) {
            m_tracking = true;
            m_moved = false;
            m_start = position;
            scroller->handleInput(QScroller::InputPress, position, timestamp);
        } else if (event->type() == QEvent::TouchUpdate) {
            // Movement is measured from where the finger went down. With a drag distance of 10,
            // travelling 6 across and 5 down (11) marks the touch as a drag, and no click follows.
            if ((position - m_start).manhattanLength() > QApplication::startDragDistance())
                m_moved = true;
            scroller->handleInput(QScroller::InputMove, position, timestamp);
        } else {
            m_tracking = false;
            scroller->handleInput(QScroller::InputRelease, position, timestamp);
            if (!m_moved)
                Click(position);
        }
        // Accepting and consuming the event keeps the sequence coming to this filter and keeps Qt
        // from also turning it into mouse events.
        event->accept();
        return true;
    }

    // A finger that did not move taps: the view sees a click where it lifted.
    void Click(const QPointF& position)
    {
        const QPointF global = m_viewport->mapToGlobal(position);
        // Sent synchronously, in viewport coordinates, press before release, so the view has
        // handled the click before the touch end returns.
        QMouseEvent press(QEvent::MouseButtonPress, position, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_viewport, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, position, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(m_viewport, &release);
    }

    QWidget* m_viewport;
    QPointF m_start;
    bool m_tracking = false;
    bool m_moved = false;
};

} // namespace

void EnableTouchScrolling(QAbstractScrollArea* area)
{
    QWidget* viewport = area->viewport();
    viewport->setAttribute(Qt::WA_AcceptTouchEvents);
    viewport->installEventFilter(new TTouchScroller(viewport));
}

} // namespace tavo
