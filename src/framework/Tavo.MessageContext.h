#pragma once

#include "framework/Tavo.Exceptions.h"

#include <QString>
#include <functional>
#include <memory>

namespace tavo {

// Severity of a message: the icon of its box.
enum class TSeverity : int { Information = 0, Warning = 1, Error = 2, Fatal = 3 };

// Buttons and answers of a yes/no question.
enum class TAnswer : int { Yes = 0, No = 1 };

struct TMessage {
    QString Text;
    TSeverity Severity = TSeverity::Information;
};

struct TQuestion {
    QString Text;
    TAnswer DefaultButton = TAnswer::No;
    TAnswer Response = TAnswer::Yes;
};

// Presents messages and questions to the operator. The terminal registers one
// that shows message boxes; tests register a scripted one.
class IMessageAppender {
public:
    virtual ~IMessageAppender() = default;
    // Returns once the operator closed the box.
    virtual void Append(const TMessage& message) = 0;
    // Sets question.Response to the operator's answer.
    virtual void Append(TQuestion& question) = 0;
};

TAVO_DECLARE_EXCEPTION(EMessageContextException, Exception);

// The process-wide message service. Every message or yes/no question the
// program puts to the operator goes through it; controllers and screens never
// build message boxes of their own.
class TMessageContext {
public:
    using TAppenderFactory = std::function<std::shared_ptr<IMessageAppender>()>;

    // Registers the factory of the appender. The context asks it for the
    // appender the first time it has something to show and keeps that
    // instance; registering again replaces both.
    static void RegisterAppender(TAppenderFactory factory);
    static void UnregisterAppender();
    // The appender in use (created on first use). Raises
    // "Message Appender not defined!" when none is registered.
    static std::shared_ptr<IMessageAppender> Appender();

    // Presents a message; returns once the operator closed it.
    static void Show(const QString& text, TSeverity severity);
    // A failure a screen could not handle itself: written to the log and
    // shown as an error. Never raises: without a message service the log
    // line is all there is.
    static void ShowFailure(const QString& text);
    // Asks a yes/no question; returns the answer. Every question of the
    // terminal pre-selects No.
    static TAnswer Question(const QString& text, TAnswer defaultButton = TAnswer::No);

    // Messages belong to the user-interface thread. A call from a background
    // thread is written to the log instead (a question then answers its
    // default button) so that no window is ever touched from that thread.
};

} // namespace tavo
