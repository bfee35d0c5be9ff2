/*
 * Records messages and questions in arrival order and answers questions from a first-in, first-out
 * queue. ScopedScriptedMessages registers one shared appender with the message context and
 * unregisters it on destruction.
 */
#include "support/ScriptedMessageAppender.h"

#include <gtest/gtest.h>

namespace tavo::test {

void ScriptedMessageAppender::Append(const TMessage& message)
{
    m_messages.push_back(Shown{message.Text, message.Severity});
    // The callback runs after the message is recorded, so it sees that message as the last entry
    // of messages().
    if (onMessage)
        onMessage(m_messages.back());
}

void ScriptedMessageAppender::Append(TQuestion& question)
{
    // An unscripted question records a test failure without aborting and falls back to the default
    // button, so the screen carries on.
    if (m_answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << question.Text.toStdString();
        question.Response = question.DefaultButton;
    } else {
        question.Response = m_answers.front();
        m_answers.pop_front();
    }
    m_questions.push_back(Asked{question.Text, question.DefaultButton, question.Response});
}

void ScriptedMessageAppender::answer(TAnswer response)
{
    m_answers.push_back(response);
}

QStringList ScriptedMessageAppender::texts() const
{
    QStringList result;
    for (const auto& m : m_messages)
        result.append(m.Text);
    return result;
}

QString ScriptedMessageAppender::lastText() const
{
    return m_messages.empty() ? QString() : m_messages.back().Text;
}

void ScriptedMessageAppender::clear()
{
    m_messages.clear();
    m_questions.clear();
    // Queued answers are dropped too, so answers scripted before clear() are lost.
    m_answers.clear();
}

ScopedScriptedMessages::ScopedScriptedMessages() : m_appender(std::make_shared<ScriptedMessageAppender>())
{
    auto appender = m_appender;
    TMessageContext::RegisterAppender([appender] { return appender; });
}

ScopedScriptedMessages::~ScopedScriptedMessages()
{
    TMessageContext::UnregisterAppender();
}

} // namespace tavo::test
