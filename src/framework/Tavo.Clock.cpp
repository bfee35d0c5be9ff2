/*
 * Keeps the clock's override in file-level variables guarded by one mutex, so every thread sees
 * the same frozen moment or offset.
 */
#include "framework/Tavo.Clock.h"

#include <mutex>

namespace tavo {
namespace {
std::mutex g_mutex;
QDateTime g_fixed;
qint64 g_offset = 0;
} // namespace

QDateTime Clock::now()
{
    std::lock_guard lock(g_mutex);
    // A frozen moment wins over any offset. Clearing it with an invalid value lets the offset
    // apply again, and reset clears both.
    if (g_fixed.isValid())
        return g_fixed;
    QDateTime current = QDateTime::currentDateTime();
    return g_offset == 0 ? current : current.addMSecs(g_offset);
}

void Clock::setFixed(const QDateTime& moment)
{
    std::lock_guard lock(g_mutex);
    g_fixed = moment;
}

void Clock::setOffset(qint64 msecs)
{
    std::lock_guard lock(g_mutex);
    g_offset = msecs;
}

void Clock::reset()
{
    std::lock_guard lock(g_mutex);
    g_fixed = QDateTime();
    g_offset = 0;
}

} // namespace tavo
