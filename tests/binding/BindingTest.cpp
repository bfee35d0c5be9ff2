/*
 * Exercises binding a terminal to a point of sale, from the key dialog through the stored row to
 * the main window's first show. Binding drives TPDVLiberacaoView by calling its button handlers
 * directly, while ScopedScriptedMessages captures and answers every message box raised in its
 * scope. storedRows reads PONTO_VENDA with raw SQL, so tests check what was persisted rather than
 * what PontoVendaBC holds. StartUp adds showMainWindow, whose timer finds a modal binding dialog
 * and rejects it, so startup paths that ask for a key finish instead of waiting for input.
 */
#include "app/Tavo.PDV.Principal.View.h"
#include "framework/Tavo.Termination.h"
#include "store/Tavo.PDV.Database.h"
#include "app/Tavo.PDV.Liberacao.View.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "support/LocalSeed.h"
#include "support/ScriptedMessageAppender.h"
#include "support/TerminalFixture.h"
#include "support/WaitUntil.h"
#include "sync/Tavo.PDV.Synchronize.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace tavo;

namespace {

class Binding : public test::TerminalFixture {
protected:
    void TearDown() override
    {
        // The synchronizer is reached through GetInstance as a process-wide object, so unless it
        // is stopped here it would outlive this test and carry into the next one.
        TPDVAutoSynchronize::GetInstance().Stop();
        // Several tests end with termination requested by cancelling or by a failed startup;
        // clearing it here lets the next test start with TerminationRequested false.
        ResetTermination();
        TerminalFixture::TearDown();
    }

    // Types `key` into the binding dialog and confirms; answers the messages shown.
    QStringList confirm(TPDVLiberacaoView& dialog, const QString& key)
    {
        // Scoped to this call, so the returned texts hold only the messages raised by this one
        // confirmation.
        test::ScopedScriptedMessages messages;
        dialog.findChild<QLineEdit*>(QStringLiteral("EdtApiKey"))->setText(key);
        dialog.BtnLiberarClick();
        return messages->texts();
    }

    // Raw rows are read so a test can see duplicates or stale keys that PontoVendaBC's own view of
    // the binding could hide.
    static std::vector<QVariantMap> storedRows()
    {
        return TPDVDatabase::Connection().rows(QStringLiteral("SELECT POV_ID, POV_APIKEY FROM PONTO_VENDA"));
    }
};

TEST_F(Binding, MalformedKeysAreRefusedBeforeAnyRequest)
{
    TPDVLiberacaoView dialog;
    const struct {
        QString key;
        const char* message;
    } cases[] = {
        {QString(), "Você deve informar a ApiKey!"},
        {QString(31, QLatin1Char('A')), "A ApiKey deve ter 32 caracteres!"},
        {QString(33, QLatin1Char('A')), "A ApiKey deve ter 32 caracteres!"},
    };
    // Each case is rejected locally: the empty key gets its own message, and both 31 and 33
    // characters get the length message, so exactly 32 is the only accepted length.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        test::ScopedScriptedMessages messages;
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("EdtApiKey"));
        edit->setMaxLength(64); // the dialog's limit would cut a 33-character paste
        edit->setText(c.key);
        dialog.BtnLiberarClick();
        EXPECT_EQ(messages->texts(), QStringList{QString::fromUtf8(c.message)});
        // The same dialog is reused across cases, so a refused key must never close it as
        // accepted.
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    // None of the malformed keys reached the simulated server.
    EXPECT_TRUE(m_sim.Requests().empty());
}

// WebKey binds point of sale 11, which is not a bilheteria. Binding again with BilheteriaKey must
// replace the stored row with id 12 rather than add a second one.
TEST_F(Binding, KnownKeyBindsAndASecondBindingReplacesTheRow)
{
    TPDVLiberacaoView dialog;
    EXPECT_EQ(confirm(dialog, WebKey()), QStringList{QStringLiteral("O Ponto de Venda foi liberado com sucesso!")});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(PontoVendaBC().IsBound());
    EXPECT_EQ(PontoVendaBC().Id(), 11);
    EXPECT_FALSE(PontoVendaBC().IsBilheteria());

    TPDVLiberacaoView second;
    confirm(second, BilheteriaKey());
    const auto rows = storedRows();
    ASSERT_EQ(rows.size(), 1u) << "the table never holds two rows";
    EXPECT_EQ(rows[0].value(QStringLiteral("POV_ID")).toLongLong(), 12);
    EXPECT_TRUE(PontoVendaBC().IsBilheteria());
}

TEST_F(Binding, UnknownKeyShowsTheErrorAndChangesNothing)
{
    // Bound first so that there is a stored row the failed attempt must leave untouched.
    bind(WebKey());
    TPDVLiberacaoView dialog;
    // Thirty-two 'Z's pass the local length check, so the request is made, and the server's own
    // error text is appended after "Erro: ".
    EXPECT_EQ(confirm(dialog, QString(32, QLatin1Char('Z'))),
              QStringList{QStringLiteral("Ocorreu um erro ao sincronizar o Ponto de Venda! Erro: Nenhum ponto de venda "
                                         "foi localizado!")});
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("EdtApiKey"));
    // After the failure the whole key is selected, so the next keystroke replaces it.
    EXPECT_EQ(edit->selectedText(), QString(32, QLatin1Char('Z'))) << "the key is selected again";
    const auto rows = storedRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value(QStringLiteral("POV_APIKEY")).toString(), WebKey());
}

TEST_F(Binding, WithoutInternetTheKeyIsNotSent)
{
    // Without internet the dialog stops before any request, even for a key the server would
    // accept.
    m_internet.set(false);
    TPDVLiberacaoView dialog;
    EXPECT_EQ(confirm(dialog, WebKey()),
              QStringList{QStringLiteral("ATENÇÃO! Não existe comunicação com a Internet! Tente mais tarde!")});
    EXPECT_TRUE(m_sim.Requests().empty());
}

// ExistsOnServer answers true in all three situations here: a normal reply, a 500 on every path
// ("*"), and a stopped server. Only a definite answer can unbind.
TEST_F(Binding, ServerCheckFailsTowardsStayingBound)
{
    bind(WebKey());
    EXPECT_TRUE(PontoVendaBC().ExistsOnServer());
    m_sim.FailWithStatus("*", 500, "falha interna");
    EXPECT_TRUE(PontoVendaBC().ExistsOnServer()) << "a server error never unbinds";
    // Failures are cleared before stopping, so the last check exercises an unreachable server
    // alone.
    m_sim.ClearFailures();
    m_sim.Stop();
    EXPECT_TRUE(PontoVendaBC().ExistsOnServer()) << "an unreachable server never unbinds";
}

TEST_F(Binding, SwitchesReadTheStoredRow)
{
    EXPECT_FALSE(PontoVendaBC().IsActive()) << "no row stored";
    const struct {
        const char* situacao;
        bool active;
    } cases[] = {{"Ativo", true}, {"ativo", false}, {"", false}, {"Inativo", false}};
    for (const auto& c : cases) {
        // Each case starts from an empty table and calls Refresh, because PontoVendaBC keeps its
        // own copy of the row.
        TPDVDatabase::Connection().exec(QStringLiteral("DELETE FROM PONTO_VENDA"));
        test::SeedPontoVenda(1, WebKey(), false, QString::fromUtf8(c.situacao));
        PontoVendaBC().Refresh();
        EXPECT_EQ(PontoVendaBC().IsActive(), c.active) << c.situacao;
    }
    PontoVendaBC().ClearBinding();
    EXPECT_FALSE(PontoVendaBC().IsBound());
}

// Each click asks the same question once, giving two questions in total. No leaves the program
// running, and Yes both rejects the dialog and requests termination.
TEST_F(Binding, CancellingAskedYesEndsTheProgram)
{
    TPDVLiberacaoView dialog;
    {
        test::ScopedScriptedMessages messages;
        messages->answerNo();
        dialog.BtnCancelarClick();
        EXPECT_FALSE(TerminationRequested());
        messages->answerYes();
        dialog.BtnCancelarClick();
        ASSERT_EQ(messages->questions().size(), 2u);
        EXPECT_EQ(messages->questions()[0].Text, QStringLiteral("Tem certeza que deseja cancelar a liberação?"));
    }
    EXPECT_TRUE(TerminationRequested());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(Binding, EscAndTheCloseButtonAskLikeCancelar)
{
    const struct {
        const char* how;
        std::function<void(TPDVLiberacaoView&)> leave;
    } ways[] = {
        {"Esc", [](TPDVLiberacaoView& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close button", [](TPDVLiberacaoView& d) { d.close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        // The loop runs two scenarios in one test, so the termination left by the first must be
        // cleared here.
        ResetTermination();
        TPDVLiberacaoView dialog;
        // Shown so that visibility can show whether a No answer kept the dialog open.
        dialog.show();
        test::ScopedScriptedMessages messages;
        messages->answerNo();
        way.leave(dialog);
        ASSERT_EQ(messages->questions().size(), 1u);
        EXPECT_EQ(messages->questions()[0].Text, QStringLiteral("Tem certeza que deseja cancelar a liberação?"));
        // No is the default button, so a stray Enter on the question keeps the dialog.
        EXPECT_EQ(messages->questions()[0].DefaultButton, TAnswer::No);
        EXPECT_TRUE(dialog.isVisible()) << "No keeps the dialog open";
        EXPECT_FALSE(TerminationRequested());

        messages->answerYes();
        way.leave(dialog);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_TRUE(TerminationRequested()) << "an unbound terminal does not go on";
    }
}

// The start-up paths of the main window's first show.
class StartUp : public Binding {
protected:
    // Shows the main window; a binding dialog that opens is recorded and cancelled.
    QStringList showMainWindow(bool* dialogOpened)
    {
        test::ScopedScriptedMessages messages;
        *dialogOpened = false;
        // Polling every 20 ms lets the check run while a modal dialog is open and would otherwise
        // wait for the user.
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<TPDVLiberacaoView*>(QApplication::activeModalWidget())) {
                *dialogOpened = true;
                dialog->done(QDialog::Rejected); // closed without its question
            }
        });
        watcher.start(20);
        TPDVPrincipalView window;
        window.show();
        // Startup has two outcomes: the title gains the point-of-sale caption, or termination is
        // requested. Either one ends the wait.
        EXPECT_TRUE(test::waitUntil([&] { return window.windowTitle().contains(QStringLiteral("| Tavo | Ponto de Venda ")) ||
                                     TerminationRequested(); }));
        return messages->texts();
    }
};

TEST_F(StartUp, UnboundWithoutInternetEndsWithTheInternetError)
{
    m_internet.set(false);
    bool dialogOpened = false;
    EXPECT_EQ(showMainWindow(&dialogOpened),
              QStringList{QStringLiteral("ATENÇÃO! Não existe comunicação com a Internet! Tente mais tarde!")});
    EXPECT_TRUE(TerminationRequested());
    // The internet check comes before any attempt to ask for a key.
    EXPECT_FALSE(dialogOpened);
}

TEST_F(StartUp, UnboundWithTheServerDownEndsWithTheServerError)
{
    m_sim.Stop();
    bool dialogOpened = false;
    EXPECT_EQ(showMainWindow(&dialogOpened),
              QStringList{QStringLiteral("ATENÇÃO! O servidor Web está Offline! Tente mais tarde!")});
    EXPECT_TRUE(TerminationRequested());
}

TEST_F(StartUp, BoundTerminalTheServiceForgotIsUnboundAndAskedForItsKey)
{
    bind(WebKey());
    // Only this key's lookup returns 404, so the terminal is treated as unknown to the server
    // rather than the server as unreachable.
    m_sim.FailWithStatus("/rest/ponto-venda/" + WebKey().toStdString(), 404);
    bool dialogOpened = false;
    EXPECT_EQ(showMainWindow(&dialogOpened),
              QStringList{QStringLiteral("ATENÇÃO! O seu Ponto de Venda não está cadastrado em nosso servidor!")});
    EXPECT_TRUE(dialogOpened);
    EXPECT_FALSE(PontoVendaBC().IsBound());
    // The watcher rejected the dialog without its question, so no termination was requested even
    // though the binding was cleared.
    EXPECT_FALSE(TerminationRequested());
}

TEST_F(StartUp, CaptionAndSwitchesFollowThePointOfSale)
{
    bind(WebKey());
    // Both flags are set in the row and reloaded, so the window must show the promoters action and
    // the cash panel.
    TPDVDatabase::Connection().exec(
        QStringLiteral("UPDATE PONTO_VENDA SET POV_PROMOTER = 1, POV_CAIXA_OBRIGATORIO = 1"));
    PontoVendaBC().Refresh();
    m_internet.set(false); // starts offline: the stored record as it stands
    // The status bar text comes from this file, and ExibirConfiguracoes=Nao hides the settings
    // action.
    programFolder().write(QStringLiteral("TavoPDV.properties"),
                          "PDV.Printer=\nPDV.AppName=\nPDV.StatusBar=Bilheteria oficial\nPDV.ExibirConfiguracoes=Nao\n");
    test::ScopedScriptedMessages messages;
    TPDVPrincipalView window;
    window.show();
    EXPECT_TRUE(test::waitUntil([&] { return window.windowTitle().startsWith(QStringLiteral(" | Tavo")); }));
    // The title is " | Tavo | Ponto de Venda ", then the id 11, " | " and the description in upper
    // case.
    EXPECT_EQ(window.windowTitle(),
              QStringLiteral(" | Tavo | Ponto de Venda 11 | ") + PontoVendaBC().Descricao().toUpper());
    EXPECT_TRUE(window.Action(QStringLiteral("ActPromoters"))->isVisible());
    EXPECT_FALSE(window.Action(QStringLiteral("ActConfiguracao"))->isVisible());
    EXPECT_TRUE(window.findChild<QWidget*>(QStringLiteral("PnlCaixa"))->isVisible());
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("LblCaixaMsg"))->text(),
              QStringLiteral("TODOS OS EVENTO(S) COM CAIXA FECHADO"));
    // With every event's cash register closed, the close button stays disabled.
    EXPECT_FALSE(window.findChild<QWidget*>(QStringLiteral("BtnFecharCaixa"))->isEnabled());
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("StatusPanelTexto"))->text(), QStringLiteral("Bilheteria oficial"));
    EXPECT_TRUE(window.findChild<QLabel*>(QStringLiteral("StatusPanelPendencias"))->text().startsWith(
        QStringLiteral("A enviar: 0 venda(s), 0 caixa(s), 0 reimpressão(ões)")));
    EXPECT_EQ(messages->texts(), QStringList{}) << "the offline first synchronization is only logged";
}

TEST_F(StartUp, BoundTerminalStartsOfflineWithItsStoredRecord)
{
    bind(WebKey());
    m_internet.set(false);
    bool dialogOpened = false;
    showMainWindow(&dialogOpened);
    EXPECT_FALSE(dialogOpened);
    EXPECT_TRUE(PontoVendaBC().IsBound());
}

} // namespace
