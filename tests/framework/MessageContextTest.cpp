/*
 * Tests the message context, which routes Show and Question to an appender produced by a
 * registered factory. It also tests the PDV appender, which turns those calls into Qt message
 * boxes. Without an appender every call throws. With a scripted appender, texts, severities and
 * answers are recorded. From a worker thread, messages go to the log file and questions return
 * their default answer. The box tests arm answerNextBox before the blocking call so that a polling
 * timer can find the modal box, record what it shows and press a key or button.
 */
#include "framework/Tavo.MessageContext.h"
#include "ui/Tavo.PDV.MessageAppender.View.h"
#include "support/QtPrinting.h"
#include "support/ScriptedMessageAppender.h"
#include "support/TempProgramFolder.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace tavo {
namespace {

TEST(MessageContextTest, WithoutAnAppenderEveryMessageFails)
{
    // Registration is static state shared by all tests, so any appender left by an earlier test is
    // cleared first.
    TMessageContext::UnregisterAppender();
    try {
        TMessageContext::Show(QStringLiteral("Olá"), TSeverity::Information);
        FAIL() << "no exception";
    } catch (const EMessageContextException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Message Appender not defined!"));
    }
    EXPECT_THROW(TMessageContext::Question(QStringLiteral("Continuar?")), EMessageContextException);
}

TEST(MessageContextTest, FactoryIsAskedOnceAtTheFirstMessage)
{
    int created = 0;
    auto appender = std::make_shared<test::ScriptedMessageAppender>();
    // The factory runs only when the first message needs an appender, not at registration. The
    // counter shows it runs once for two messages.
    TMessageContext::RegisterAppender([&] {
        ++created;
        return appender;
    });
    EXPECT_EQ(created, 0);
    TMessageContext::Show(QStringLiteral("um"), TSeverity::Warning);
    TMessageContext::Show(QStringLiteral("dois"), TSeverity::Error);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(appender->texts(), (QStringList{"um", "dois"}));
    EXPECT_EQ(appender->messages().at(1).Severity, TSeverity::Error);
    // Unregisters so that later tests start without this appender.
    TMessageContext::UnregisterAppender();
}

TEST(MessageContextTest, ScriptedAnswersReachTheCaller)
{
    // The scoped object installs a scripted appender for this test. Queued answers are consumed in
    // order, so answerNo serves the first question.
    test::ScopedScriptedMessages messages;
    messages->answerNo();
    messages->answerYes();
    EXPECT_EQ(TMessageContext::Question(QStringLiteral("ATENÇÃO! Tem certeza que deseja sincronizar os dados?")),
              TAnswer::No);
    EXPECT_EQ(TMessageContext::Question(QStringLiteral("Você confirma o fechamento de caixa?"), TAnswer::No),
              TAnswer::Yes);
    ASSERT_EQ(messages->questions().size(), 2u);
    // The first question was asked without a default, and its recorded default is No.
    EXPECT_EQ(messages->questions().at(0).DefaultButton, TAnswer::No);
    EXPECT_EQ(messages->questions().at(1).Text, QStringLiteral("Você confirma o fechamento de caixa?"));
    EXPECT_EQ(messages->pendingAnswers(), 0u);
}

TEST(MessageContextTest, BackgroundThreadLogsInsteadOfShowing)
{
    test::TempProgramFolder folder;
    test::ScopedScriptedMessages messages;
    TAnswer answer = TAnswer::Yes;
    std::thread worker([&] {
        TMessageContext::Show(QStringLiteral("Falha no envio"), TSeverity::Error);
        // Off the main thread the question returns its own default, No, without reaching the
        // scripted appender.
        answer = TMessageContext::Question(QStringLiteral("Repetir?"), TAnswer::No);
    });
    // The worker is joined before anything is checked, so every message it sent is already logged.
    worker.join();
    EXPECT_TRUE(messages->messages().empty());
    EXPECT_TRUE(messages->questions().empty());
    EXPECT_EQ(answer, TAnswer::No);
    const QByteArray log = folder.read(QStringLiteral("Logs/Logs.txt"));
    EXPECT_TRUE(log.contains("[ERROR] Log4D")) << log.constData();
    EXPECT_TRUE(log.contains("Log | Message:Falha no envio")) << log.constData();
}

// Watches for the next message box, records what the operator sees and
// presses a key on it.
struct BoxSeen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString defaultButton;
    QStringList buttons;
};

void answerNextBox(BoxSeen& seen, std::function<void(QMessageBox*)> press)
{
    // The timer lives on the heap and is freed with deleteLater once a box is found. It polls
    // every 10 ms because the call under test blocks inside the box's event loop, which is the
    // only place this check can run.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &seen, press] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // No modal box is up yet, so the timer keeps polling.
        if (!box)
            return;
        // The timer stops before pressing so that it answers exactly one box.
        timer->stop();
        timer->deleteLater();
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        for (auto* button : box->buttons())
            seen.buttons.append(button->text());
        // Sorting makes the comparison independent of the order in which Qt lays out the buttons.
        seen.buttons.sort();
        press(box);
    });
    timer->start(10);
}

class PDVMessageAppenderTest : public ::testing::Test {
protected:
    // Each test registers the PDV appender, and TearDown removes it so the static registration
    // does not leak into other tests.
    void SetUp() override { TPDVMessageAppender::Register(); }
    void TearDown() override { TMessageContext::UnregisterAppender(); }
    test::TempProgramFolder folder;
};

TEST_F(PDVMessageAppenderTest, CaptionStartsWithTheConfiguredName)
{
    folder.write(QStringLiteral("TavoPDV.properties"), "PDV.AppName=Arena Norte\n");
    // The caption is the configured name followed by " | Tavo | Ponto de Venda".
    EXPECT_EQ(TPDVMessageAppender().Caption(), QStringLiteral("Arena Norte | Tavo | Ponto de Venda"));
}

TEST_F(PDVMessageAppenderTest, EmptyNameLeavesTheLeadingBlank)
{
    folder.write(QStringLiteral("TavoPDV.properties"), "PDV.AppName=\n");
    // An empty name still leaves the blank before the first bar.
    EXPECT_EQ(TPDVMessageAppender().Caption(), QStringLiteral(" | Tavo | Ponto de Venda"));
}

TEST_F(PDVMessageAppenderTest, MissingSettingsStillGiveACaption)
{
    // Having no properties file at all gives the same caption as an empty name.
    EXPECT_EQ(TPDVMessageAppender().Caption(), QStringLiteral(" | Tavo | Ponto de Venda"));
}

TEST_F(PDVMessageAppenderTest, SeveritiesShowTheirIconsWithOneOkButton)
{
    folder.write(QStringLiteral("TavoPDV.properties"), "PDV.AppName=Arena\n");
    // Error and Fatal both map to the critical icon. Each severity must show exactly one button.
    const std::pair<TSeverity, QMessageBox::Icon> cases[] = {{TSeverity::Information, QMessageBox::Information},
                                                             {TSeverity::Warning, QMessageBox::Warning},
                                                             {TSeverity::Error, QMessageBox::Critical},
                                                             {TSeverity::Fatal, QMessageBox::Critical}};
    for (const auto& [severity, icon] : cases) {
        BoxSeen seen;
        // The watcher is armed before Show, because Show does not return until the box is closed.
        answerNextBox(seen, [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
        TMessageContext::Show(QStringLiteral("ATENÇÃO! A impressora não foi configurada. Impossível fazer vendas!"),
                              severity);
        EXPECT_EQ(seen.icon, icon);
        EXPECT_EQ(seen.title, QStringLiteral("Arena | Tavo | Ponto de Venda"));
        EXPECT_EQ(seen.text, QStringLiteral("ATENÇÃO! A impressora não foi configurada. Impossível fazer vendas!"));
        EXPECT_EQ(seen.buttons.size(), 1);
    }
}

TEST_F(PDVMessageAppenderTest, UnknownSeverityShowsNoBox)
{
    folder.write(QStringLiteral("TavoPDV.properties"), "PDV.AppName=Arena\n");
    // Polls every 5 ms and closes any modal widget that appears, so the test records a failure
    // instead of hanging.
    QTimer failIfShown;
    bool shown = false;
    QObject::connect(&failIfShown, &QTimer::timeout, [&] {
        if (auto* box = QApplication::activeModalWidget()) {
            shown = true;
            box->close();
        }
    });
    failIfShown.start(5);
    // Casts a value the test treats as an unknown severity.
    TMessageContext::Show(QStringLiteral("?"), static_cast<TSeverity>(7));
    // Waiting 30 ms gives the 5 ms timer several chances to see a box.
    QTest::qWait(30);
    EXPECT_FALSE(shown);
}

TEST_F(PDVMessageAppenderTest, EnterOnAQuestionAcceptsThePreselectedNo)
{
    folder.write(QStringLiteral("TavoPDV.properties"), "PDV.AppName=Arena\n");
    BoxSeen seen;
    // Return presses the preselected button, so the answer equals the default that was passed in.
    answerNextBox(seen, [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
    EXPECT_EQ(TMessageContext::Question(QStringLiteral("ATENÇÃO! Tem certeza que deseja reimprimir alguns ingressos?"),
                                        TAnswer::No),
              TAnswer::No);
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.defaultButton, QStringLiteral("Não"));
    EXPECT_EQ(seen.buttons, (QStringList{"Não", "Sim"}));
    EXPECT_EQ(seen.title, QStringLiteral("Arena | Tavo | Ponto de Venda"));
}

TEST_F(PDVMessageAppenderTest, YesAnswersZero)
{
    folder.write(QStringLiteral("TavoPDV.properties"), "PDV.AppName=Arena\n");
    BoxSeen seen;
    // Clicks Yes directly, overriding the No default.
    answerNextBox(seen, [](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    EXPECT_EQ(TMessageContext::Question(QStringLiteral("Continuar?"), TAnswer::No), TAnswer::Yes);

    BoxSeen second;
    // With Yes as the default, Return answers Yes, and "Sim" is the preselected button.
    answerNextBox(second, [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
    EXPECT_EQ(TMessageContext::Question(QStringLiteral("Continuar?"), TAnswer::Yes), TAnswer::Yes);
    EXPECT_EQ(second.defaultButton, QStringLiteral("Sim"));
}

} // namespace
} // namespace tavo
