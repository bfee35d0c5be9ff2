/*
 * Runs the work on a temporary thread while a local event loop keeps the calling thread handling
 * non-input events, then hands any exception the work raised back to the caller.
 */
#include "framework/Tavo.KeepResponsive.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <exception>
#include <memory>

namespace tavo {

void RunKeepingResponsive(const std::function<void()>& work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() != app->thread()) {
        work();
        return;
    }
    std::exception_ptr failure;
    std::unique_ptr<QThread> thread(QThread::create([&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    // Queued, so the quit runs in the loop on this thread rather than on the finishing worker.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    if (!thread->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Makes sure the thread has fully ended before failure is read and before the unique_ptr
    // deletes it.
    thread->wait();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace tavo
