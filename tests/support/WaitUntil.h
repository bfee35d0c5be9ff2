#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QTest>

namespace tavo::test {

// Processes events (deferred deletes included) until `condition` holds or
// `timeoutMs` passes; returns the condition's last value. Use inside
// EXPECT_TRUE/ASSERT_TRUE: QTRY_* macros report to QTest, not to GoogleTest.
template <class Condition>
bool waitUntil(Condition condition, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(5);
    }
    return true;
}

} // namespace tavo::test
