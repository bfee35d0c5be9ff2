/*
 * Holds the one appender the process shows messages through, built lazily from a registered
 * factory under a mutex, and routes every message and question to it. Calls from a thread other
 * than the application's thread go to the log instead, and a question then answers its default
 * button.
 */
#include "framework/Tavo.MessageContext.h"

#include "framework/Tavo.Logger.h"

#include <QCoreApplication>
#include <QThread>
#include <mutex>

namespace tavo {
namespace {

struct ContextState {
    std::mutex mutex;
    TMessageContext::TAppenderFactory factory;
    std::shared_ptr<IMessageAppender> appender;
};

ContextState& context()
{
    static ContextState state;
    return state;
}

bool onBackgroundThread()
{
    const auto* app = QCoreApplication::instance();
    // With no QCoreApplication every thread counts as the interface thread, so the appender is
    // used.
    return app && QThread::currentThread() != app->thread();
}

} // namespace

void TMessageContext::RegisterAppender(TAppenderFactory factory)
{
    auto& state = context();
    std::lock_guard lock(state.mutex);
    state.factory = std::move(factory);
    // Dropping the kept appender makes the next Appender call build one from the new factory.
    state.appender.reset();
}

void TMessageContext::UnregisterAppender()
{
    RegisterAppender(nullptr);
}

std::shared_ptr<IMessageAppender> TMessageContext::Appender()
{
    auto& state = context();
    std::lock_guard lock(state.mutex);
    if (!state.appender && state.factory)
        state.appender = state.factory();
    // Reached with no factory registered, or with a factory that returned null.
    if (!state.appender)
        throw EMessageContextException(QStringLiteral("Message Appender not defined!"));
    return state.appender;
}

void TMessageContext::Show(const QString& text, TSeverity severity)
{
    if (onBackgroundThread()) {
        if (severity == TSeverity::Information)
            Logger().Info(text);
        else
            Logger().Error(text);
        return;
    }
    Appender()->Append(TMessage{text, severity});
}

void TMessageContext::ShowFailure(const QString& text)
{
    // The log names the program's failure handler, as it always has.
    Logger().Error(QStringLiteral("TTavoApplication: ") + text);
    try {
        Show(text, TSeverity::Error);
    } catch (...) {
        // Without a message service the log line is all that can be done.
    }
}

TAnswer TMessageContext::Question(const QString& text, TAnswer defaultButton)
{
    if (onBackgroundThread()) {
        Logger().Error(text);
        return defaultButton;
    }
    // Response starts as Yes; the appender overwrites it with the operator's answer.
    TQuestion question{text, defaultButton, TAnswer::Yes};
    Appender()->Append(question);
    return question.Response;
}

} // namespace tavo
