#pragma once

#include "framework/Tavo.MessageContext.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace tavo::test {

// A message appender for tests: records every message and question and
// answers questions from a queue, so screens can be driven without a real
// message box. A question with no scripted answer fails the test and answers
// the question's default button.
class ScriptedMessageAppender : public IMessageAppender {
public:
    struct Shown {
        QString Text;
        TSeverity Severity;
    };
    struct Asked {
        QString Text;
        TAnswer DefaultButton;
        TAnswer Response;
    };

    void Append(const TMessage& message) override;
    void Append(TQuestion& question) override;

    // Queues the answers of the next questions, in order.
    void answer(TAnswer response);
    void answerYes() { answer(TAnswer::Yes); }
    void answerNo() { answer(TAnswer::No); }
    std::size_t pendingAnswers() const { return m_answers.size(); }

    const std::vector<Shown>& messages() const { return m_messages; }
    const std::vector<Asked>& questions() const { return m_questions; }
    // Texts of the messages shown, in order.
    QStringList texts() const;
    // Text of the last message (empty when none).
    QString lastText() const;
    void clear();

    // Called while a message is "on screen" (e.g. to look at the window behind it).
    std::function<void(const Shown&)> onMessage;

private:
    std::vector<Shown> m_messages;
    std::vector<Asked> m_questions;
    std::deque<TAnswer> m_answers;
};

// Registers a fresh scripted appender with the message context for its
// lifetime and unregisters it afterwards.
class ScopedScriptedMessages {
public:
    ScopedScriptedMessages();
    ~ScopedScriptedMessages();
    ScopedScriptedMessages(const ScopedScriptedMessages&) = delete;
    ScopedScriptedMessages& operator=(const ScopedScriptedMessages&) = delete;

    ScriptedMessageAppender& operator*() { return *m_appender; }
    ScriptedMessageAppender* operator->() { return m_appender.get(); }

private:
    std::shared_ptr<ScriptedMessageAppender> m_appender;
};

} // namespace tavo::test
