/*
 * Checks the PDV configuration dialog against a fake printing-template service. SetUp registers a
 * factory whose FakeTemplates objects all share one Calls record, so a test can see how many are
 * alive, which operations ran and in what order, and can make every operation throw. Scripted
 * message capture records the message boxes the dialog shows. Configure buttons must keep the
 * dialog open without a message, and restore buttons must confirm with an information message and
 * close. Failures show an error and keep the dialog open. With no factory registered, every
 * operation button warns that it is unavailable.
 */
#include "config/Tavo.PDV.Configuracao.View.h"
#include "config/Tavo.PDV.ImpressaoTemplates.h"
#include "framework/Tavo.Exceptions.h"
#include "support/QtPrinting.h"
#include "support/ScriptedMessageAppender.h"

#include <QGroupBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace tavo {
namespace {

// Shared by the fixture and every FakeTemplates it builds: names holds each operation that
// succeeded, alive is constructions minus destructions, and a non-empty failWith makes every
// operation throw instead of recording.
struct Calls {
    QStringList names;
    int alive = 0;
    QString failWith;
};

class FakeTemplates : public IPDVImpressaoTemplates {
public:
    // Counting in the constructor and destructor lets a test check that the dialog makes exactly
    // one templates object and destroys it along with itself.
    explicit FakeTemplates(Calls& calls) : m_calls(calls) { ++m_calls.alive; }
    ~FakeTemplates() override { --m_calls.alive; }
    void ConfigurarImpressaoIngresso() override { record(QStringLiteral("ConfigurarImpressaoIngresso")); }
    void RestaurarImpressaoIngresso() override { record(QStringLiteral("RestaurarImpressaoIngresso")); }
    void ConfigurarImpressaoCamarote() override { record(QStringLiteral("ConfigurarImpressaoCamarote")); }
    void RestaurarImpressaoCamarote() override { record(QStringLiteral("RestaurarImpressaoCamarote")); }

private:
    // Throwing before appending means a failed operation leaves nothing in names, so a failure
    // test sees only the message.
    void record(const QString& name)
    {
        if (!m_calls.failWith.isEmpty())
            throw EPDVVendaCTRException(m_calls.failWith);
        m_calls.names.append(name);
    }
    Calls& m_calls;
};

class TPDVConfiguracaoViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda captures this, so each fake refers to this fixture's calls; TearDown clears
        // the factory so the lambda cannot outlive the fixture.
        TPDVImpressaoTemplates::RegisterFactory([this] { return std::make_unique<FakeTemplates>(calls); });
    }
    void TearDown() override { TPDVImpressaoTemplates::RegisterFactory(nullptr); }

    // Uses EXPECT_NE because gtest's ASSERT macros need a void function; the streamed name reports
    // which object name was not found.
    static QPushButton* buttonOf(QWidget& view, const char* name)
    {
        auto* b = view.findChild<QPushButton*>(QLatin1String(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }

    Calls calls;
    test::ScopedScriptedMessages messages;
};

TEST_F(TPDVConfiguracaoViewTest, LayoutCaptionsAndLifetimeOfTheOperations)
{
    {
        TPDVConfiguracaoView view;
        // The view builds its templates object while it is constructed.
        EXPECT_EQ(calls.alive, 1);
        EXPECT_EQ(view.windowTitle(), QStringLiteral("TavoPDV | Configurações"));
        EXPECT_TRUE(view.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_FALSE(view.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        EXPECT_EQ(view.findChild<QGroupBox*>(QStringLiteral("GrpImpressaoIngresso"))->title(),
                  QStringLiteral("Configurar Impressão de Ingresso"));
        EXPECT_EQ(view.findChild<QGroupBox*>(QStringLiteral("GrpImpressaoCamarote"))->title(),
                  QStringLiteral("Configurar Impressão de Camarote"));
        EXPECT_EQ(buttonOf(view, "BtnConfigurarImpressaoIngresso")->text(), QStringLiteral("Configurar Impressão"));
        EXPECT_EQ(buttonOf(view, "BtnRestaurarImpressaoCamarote")->text(), QStringLiteral("Restaurar Impressão Original"));
        EXPECT_EQ(buttonOf(view, "BtnFechar")->text(), QStringLiteral("Fechar"));
    }
    // Leaving the view's scope destroyed its templates object too.
    EXPECT_EQ(calls.alive, 0);
}

TEST_F(TPDVConfiguracaoViewTest, ConfigureKeepsTheDialogOpen)
{
    TPDVConfiguracaoView view;
    view.open();
    buttonOf(view, "BtnConfigurarImpressaoIngresso")->click();
    buttonOf(view, "BtnConfigurarImpressaoCamarote")->click();
    EXPECT_EQ(calls.names, (QStringList{"ConfigurarImpressaoIngresso", "ConfigurarImpressaoCamarote"}));
    EXPECT_TRUE(view.isVisible());
    EXPECT_TRUE(messages->messages().empty());
}

TEST_F(TPDVConfiguracaoViewTest, RestoreConfirmsAndCloses)
{
    const struct {
        const char* button;
        const char* operation;
        const char* message;
    } cases[] = {
        {"BtnRestaurarImpressaoIngresso", "RestaurarImpressaoIngresso",
         "Impressão de ingresso restaurada ao formato original com sucesso!"},
        {"BtnRestaurarImpressaoCamarote", "RestaurarImpressaoCamarote",
         "Impressão de camarote restaurada ao formato original com sucesso!"},
    };
    // Each case clears both records and builds a fresh view, so the counts from the previous case
    // do not carry over.
    for (const auto& c : cases) {
        calls.names.clear();
        messages->clear();
        TPDVConfiguracaoView view;
        view.open();
        buttonOf(view, c.button)->click();
        EXPECT_EQ(calls.names, QStringList{QString::fromLatin1(c.operation)});
        ASSERT_EQ(messages->messages().size(), 1u);
        EXPECT_EQ(messages->lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(messages->messages().front().Severity, TSeverity::Information);
        EXPECT_FALSE(view.isVisible());
        // A successful restore closes with the same Rejected result as Fechar.
        EXPECT_EQ(view.result(), QDialog::Rejected);
    }
}

TEST_F(TPDVConfiguracaoViewTest, FailureIsShownAndTheDialogStays)
{
    // With failWith set, record throws EPDVVendaCTRException carrying this text, and the dialog
    // must show that text verbatim at error severity.
    calls.failWith = QStringLiteral("Modelo de impressão corrompido");
    TPDVConfiguracaoView view;
    view.open();
    buttonOf(view, "BtnRestaurarImpressaoIngresso")->click();
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->lastText(), QStringLiteral("Modelo de impressão corrompido"));
    EXPECT_EQ(messages->messages().front().Severity, TSeverity::Error);
    EXPECT_TRUE(view.isVisible());
}

TEST_F(TPDVConfiguracaoViewTest, WithoutTheSaleControllerEveryButtonSaysItIsUnavailable)
{
    // Replaces SetUp's factory, so the view is built without a templates object.
    TPDVImpressaoTemplates::RegisterFactory(nullptr);
    TPDVConfiguracaoView view;
    view.open();
    for (const char* name : {"BtnConfigurarImpressaoIngresso", "BtnRestaurarImpressaoIngresso",
                             "BtnConfigurarImpressaoCamarote", "BtnRestaurarImpressaoCamarote"}) {
        messages->clear();
        buttonOf(view, name)->click();
        ASSERT_EQ(messages->messages().size(), 1u) << name;
        // All four buttons show the same IndisponivelMsg at warning severity and leave the dialog
        // open.
        EXPECT_EQ(messages->lastText(), QString::fromUtf8(TPDVConfiguracaoView::IndisponivelMsg));
        EXPECT_EQ(messages->messages().front().Severity, TSeverity::Warning);
        EXPECT_TRUE(view.isVisible());
    }
}

TEST_F(TPDVConfiguracaoViewTest, FecharClosesWithTheCancelResult)
{
    TPDVConfiguracaoView view;
    view.open();
    buttonOf(view, "BtnFechar")->click();
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(view.result(), QDialog::Rejected);
    // Fechar must not reach any template operation.
    EXPECT_TRUE(calls.names.isEmpty());
}

} // namespace
} // namespace tavo
