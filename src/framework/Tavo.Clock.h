#pragma once

#include <QDateTime>

namespace tavo {

// The one source of the current local time. Ticket codes, sale windows, the
// ageing clean-up, the release code of the day and the synchronizer period all
// read it, so a test can move time instead of waiting for it.
class Clock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }

    // Freeze the clock at `moment` (an invalid value returns to the system clock).
    static void setFixed(const QDateTime& moment);
    // Shift the system clock by `msecs` (0 returns to the plain system clock).
    static void setOffset(qint64 msecs);
    static void reset();
};

// Freezes the clock for the lifetime of the guard (tests).
class ScopedClock {
public:
    explicit ScopedClock(const QDateTime& moment) { Clock::setFixed(moment); }
    ~ScopedClock() { Clock::reset(); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

} // namespace tavo
