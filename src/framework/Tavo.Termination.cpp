/*
 * A process-wide atomic flag records the request, and the quit is queued to the application's
 * event loop when an application exists.
 */
#include "framework/Tavo.Termination.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>

namespace tavo {
namespace {
std::atomic<bool> g_requested{false};
} // namespace

void RequestTermination()
{
    g_requested = true;
    // Queued, so quit runs only once the loop next processes events; without an application, only
    // the flag is set.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

bool TerminationRequested() { return g_requested; }

void ResetTermination() { g_requested = false; }

} // namespace tavo
