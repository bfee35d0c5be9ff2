/*
 * Drives the point of sale's cash screens end to end. Each test opens the main window and triggers
 * its "Caixa" action to get TPDVCaixaView. It then picks an event in the grid, taps option and
 * keypad buttons, and answers scripted message boxes and modal dialogs. Afterwards it checks the
 * CAIXA table, the printouts captured on file, the main window's banner and what the simulator
 * received. OpenWithoutScreen and CloseWithoutScreen reach the same states through TPDVCaixaCTR
 * alone. A scripted answer must be queued before the tap that raises its question, and an OnModal
 * handler must be registered before the tap that opens its dialog.
 */
#include "CashTestSupport.h"
#include "app/Tavo.PDV.Principal.View.h"
#include "cash/Tavo.PDV.Caixa.CTR.h"
#include "cash/Tavo.PDV.Caixa.Fechamento.View.h"
#include "cash/Tavo.PDV.Caixa.View.h"
#include "config/Tavo.PDV.Config.h"
#include "store/Tavo.PDV.Reimpressao.DAO.h"
#include "cash/Tavo.PDV.Evento.Senha.View.h"
#include "ui/Tavo.PDV.Valor.View.h"
#include "store/Tavo.PDV.Database.h"
#include "store/Tavo.PDV.Evento.BC.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "support/FirebirdFixture.h"
#include "support/ModalDialogs.h"
#include "support/ScriptedMessageAppender.h"
#include "support/TerminalFixture.h"
#include "support/WaitUntil.h"
#include "ui/Tavo.Grid.h"
#include "ui/Tavo.Platform.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tavo;
using ::testing::HasSubstr;

namespace {

using test::OnModal;
using test::Tap;

// A missing widget reads as disabled, so a wrong name fails the expectation instead of
// dereferencing null.
bool Enabled(QWidget& parent, const char* name)
{
    auto* widget = parent.findChild<QWidget*>(QLatin1String(name));
    return widget && widget->isEnabled();
}

// A terminal bound to the web point of sale of the simulator, with its
// catalogue: 101 "Festival Viola Caipira 2027" (password 8412), 102 "Noite do
// Samba com Grupo Raiz", 103 "Auto da Compadecida" (finished).
class CashScreen : public test::TerminalFixture {
protected:
    // Settings are written before binding, and the event catalogue is downloaded after binding, so
    // the cash grid lists the simulator's events.
    void SetUp() override
    {
        TerminalFixture::SetUp();
        settings();
        bind(WebKey());
        TPDVEventoBC().Download();
        // The first platform override always answers the single name Termica; the other two are
        // left empty.
        TPlatform::SetOverrides({[] { return QStringList{QStringLiteral("Termica")}; }, {}, {}});
        // Printouts land as files in the fixture's impressos folder, where m_prints reads them
        // back in order.
        m_prints = std::make_unique<test::CapturedPrintouts>(filePath(QStringLiteral("impressos")));
    }

    void TearDown() override
    {
        // Teardown undoes SetUp in reverse order: the capture first, then the overrides, then the
        // terminal.
        m_prints.reset();
        TPlatform::ResetOverrides();
        TerminalFixture::TearDown();
    }

    // Rewrites the cash settings file with the extra lines appended. Tests call it again, before
    // building the window, to change a switch.
    void settings(const QByteArray& extra = {}) { test::WriteCashSettings(programFolder(), extra); }
    static sql::Connection& db() { return test::Db(); }

    // The cash screen as the main window's "Caixa" opens it.
    TPDVCaixaView* openScreen(TPDVPrincipalView& window)
    {
        window.Action(QStringLiteral("ActCaixa"))->trigger();
        // Callers assert the result is not null before using it.
        return window.FindMDIChild<TPDVCaixaView>();
    }

    // Taps the event's row in the grid, then "Próximo".
    void choose(TPDVCaixaView& screen, qint64 eveId)
    {
        auto* grid = screen.findChild<TTavoGrid*>(QStringLiteral("GrdEventos"));
        ASSERT_NE(grid, nullptr);
        // Every row carrying the event id is clicked; when no row matches, nothing is clicked
        // before Próximo.
        for (int row = 0; row < grid->RowCount(); ++row)
            if (grid->GridModel()->Row(row)->AsInt64(QStringLiteral("EVE_ID")) == eveId)
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellCenter(QStringLiteral("EVE_NOME"), row));
        Tap(screen, {"BtnProximo"});
    }

    // Opens the cash of `eveId` through the screen with the value dialog.
    void openCash(TPDVPrincipalView& window, qint64 eveId, std::initializer_list<const char*> keys,
                  const QString& usuario = {})
    {
        TPDVCaixaView* screen = openScreen(window);
        ASSERT_NE(screen, nullptr);
        choose(*screen, eveId);
        // The handler is registered before BtnAbertura opens the value dialog. It types the amount
        // on the dialog's keypad and the user's name, then confirms, and seen records whether the
        // dialog appeared at all.
        auto seen = OnModal<TPDVValorView>([keys, usuario](TPDVValorView& dialog) {
            Tap(dialog, keys);
            QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("EdtUsuario")), usuario);
            Tap(dialog, {"BtnConfirmar"});
        });
        Tap(*screen, {"BtnAbertura"});
        EXPECT_TRUE(*seen);
        // A successful opening closes the screen by itself, which the next helper call relies on
        // to open a fresh one.
        EXPECT_TRUE(test::waitUntil([&] { return !window.FindMDIChild<TPDVCaixaView>(); })) << "the screen closes";
    }

    // Records a movement through the screen, confirming the question.
    void recordMovement(TPDVPrincipalView& window, qint64 eveId, int tipo, std::initializer_list<const char*> keys,
                        const QString& historico)
    {
        TPDVCaixaView* screen = openScreen(window);
        ASSERT_NE(screen, nullptr);
        choose(*screen, eveId);
        Tap(*screen, {"BtnLancamento"});
        auto* tipoBox = screen->findChild<QComboBox*>(QStringLiteral("CbxTipo"));
        // Type 1 is a credit and −1 a debit; the combo box item is matched by its data, not by its
        // text.
        tipoBox->setCurrentIndex(tipoBox->findData(tipo));
        QTest::keyClicks(screen->findChild<QLineEdit*>(QStringLiteral("EdtHistorico")), historico);
        Tap(*screen, keys);
        // Saving asks for confirmation, so Yes is queued before BtnGravar.
        m_messages->answerYes();
        Tap(*screen, {"BtnGravar"});
        EXPECT_TRUE(test::waitUntil([&] { return !window.FindMDIChild<TPDVCaixaView>(); })) << "the screen closes";
    }

    QString banner(TPDVPrincipalView& window)
    {
        return window.findChild<QLabel*>(QStringLiteral("LblCaixaMsg"))->text();
    }

    static qint64 openControls(qint64 eveId) { return test::OpenControls(eveId); }
    QString printedText(int index) const { return m_prints->text(index); }

    test::ScopedScriptedMessages m_messages;
    std::unique_ptr<test::CapturedPrintouts> m_prints;
};

TEST_F(CashScreen, FullCycleOpensMovesAndClosesWithTheBannerAndTheReport)
{
    TPDVPrincipalView window;
    // The banner is refreshed only when notified; before any opening, every event's cash reads as
    // closed.
    window.NotificarAlteracaoCaixa();
    EXPECT_EQ(banner(window), QStringLiteral("TODOS OS EVENTO(S) COM CAIXA FECHADO"));

    // Keys 1, 0, 0 give an opening float of 100,00 for user maria.
    openCash(window, 102, {"Btn1", "Btn0", "Btn0"}, QStringLiteral("maria"));
    EXPECT_EQ(banner(window), QStringLiteral("EVENTO(S) COM CAIXA EM ABERTO"));
    EXPECT_EQ(openControls(102), 1);
    EXPECT_EQ(m_sim.Caixas().size(), 1) << "the opening float was sent";

    // A debit of 30,00; the description typed in lowercase is stored in uppercase.
    recordMovement(window, 102, -1, {"Btn3", "Btn0"}, QStringLiteral("sangria"));
    ASSERT_EQ(m_messages->questions().size(), 1u);
    EXPECT_EQ(m_messages->questions()[0].Text,
              QStringLiteral("Confira os dados antes da finalização: \r\n\r\nEvento: Noite do Samba com Grupo Raiz\r\n"
                             "Local: Casa de Shows Ipê Amarelo\r\nTipo: DÉBITO\r\nHistórico: SANGRIA\r\n"
                             "R$ Valor: 30,00\r\n\r\nVocê confirma esta operação?"));
    EXPECT_EQ(m_messages->questions()[0].DefaultButton, TAnswer::No);
    // The opening and the debit together leave two files, and the second one is marked as the
    // second copy.
    ASSERT_EQ(m_prints->files().size(), 2) << "two copies of the receipt";
    EXPECT_THAT(printedText(1).toStdString(), HasSubstr("C A I X A 2ª VIA"));

    // A credit of 12,50 with no description, which gets the default ENTRADA DE VALOR.
    recordMovement(window, 102, 1, {"Btn1", "Btn2", "BtnVirgula", "Btn5"}, QString());
    // The simulator has now received the opening and both movements.
    EXPECT_EQ(m_sim.Caixas().size(), 3);

    TPDVCaixaView* screen = openScreen(window);
    choose(*screen, 102);
    // Yes is queued for the closing confirmation before BtnFechamento is tapped.
    m_messages->answerYes();
    Tap(*screen, {"BtnFechamento"});
    EXPECT_TRUE(test::waitUntil([&] { return !window.FindMDIChild<TPDVCaixaView>(); }));
    EXPECT_EQ(banner(window), QStringLiteral("TODOS OS EVENTO(S) COM CAIXA FECHADO"));
    EXPECT_EQ(openControls(102), 0);
    EXPECT_EQ(m_sim.CaixaControles().size(), 1) << "the closed control was sent";

    const auto rows = db().rows(QStringLiteral("SELECT CAX_TIPO, CAX_VALOR, CAX_HISTORICO FROM CAIXA ORDER BY CAX_ID"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].value(QStringLiteral("CAX_HISTORICO")).toString(), QStringLiteral("ABERTURA CAIXA: MARIA"));
    EXPECT_EQ(rows[1].value(QStringLiteral("CAX_HISTORICO")).toString(), QStringLiteral("SANGRIA"));
    EXPECT_EQ(rows[2].value(QStringLiteral("CAX_HISTORICO")).toString(), QStringLiteral("ENTRADA DE VALOR"));
    // The credit is stored as 1250 cents, the 12,50 typed on the keypad.
    EXPECT_EQ(Currency::fromVariant(rows[2].value(QStringLiteral("CAX_VALOR"))), Currency::fromCents(1250));

    // The closing report is the last of the five files, read at index 4.
    ASSERT_EQ(m_prints->files().size(), 5);
    const std::string report = printedText(4).toStdString();
    EXPECT_THAT(report, HasSubstr("SANGRIA - 1 30,00"));
    EXPECT_THAT(report, HasSubstr("+ 1 12,50"));
    // Credits are 100,00 + 12,50 = 112,50 and debits are 30,00, so the balance is 112,50 − 30,00 =
    // 82,50.
    EXPECT_THAT(report, HasSubstr("R$ Créditos:+ 112,50"));
    EXPECT_THAT(report, HasSubstr("R$ Débitos:- 30,00"));
    EXPECT_THAT(report, HasSubstr("R$ Saldo:= 82,50"));
    // The user typed in lowercase at the opening comes out in uppercase on the report.
    EXPECT_THAT(report, HasSubstr("Usuário: MARIA"));
}


// Opens the cash of `eveId` without the screen.
void OpenWithoutScreen(qint64 eveId, qint64 cents = 5000, const QString& usuario = {})
{
    TPDVCaixaCTR ctr;
    ctr.DefinirEvento(eveId);
    // The default 5000 cents is a 50,00 float.
    ctr.Abertura(Currency::fromCents(cents), usuario);
}

// Closes the event's cash through the controller alone.
void CloseWithoutScreen(qint64 eveId)
{
    TPDVCaixaCTR ctr;
    ctr.DefinirEvento(eveId);
    ctr.Fechamento(false);
}

TEST_F(CashScreen, OptionButtonsFollowTheStateOfTheEventsCash)
{
    TPDVPrincipalView window;
    // The cases run in order on one event, each starting from the state the previous one left:
    // never opened, open, closed, then open again.
    const struct {
        const char* state;
        std::function<void()> prepare;
        bool abertura, lancamento, fechamento, reimpressao;
    } cases[] = {
        {"never opened", [] {}, true, false, false, false},
        {"open", [] { OpenWithoutScreen(102); }, false, true, true, false},
        {"closed", [] { CloseWithoutScreen(102); }, true, false, false, true},
        {"open again after a closing", [] { OpenWithoutScreen(102); }, false, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        c.prepare();
        TPDVCaixaView* screen = openScreen(window);
        ASSERT_NE(screen, nullptr);
        choose(*screen, 102);
        EXPECT_EQ(Enabled(*screen, "BtnAbertura"), c.abertura);
        EXPECT_EQ(Enabled(*screen, "BtnLancamento"), c.lancamento);
        EXPECT_EQ(Enabled(*screen, "BtnFechamento"), c.fechamento);
        // BtnReimpressao follows whether a closing exists, so it stays enabled after the cash is
        // reopened.
        EXPECT_EQ(Enabled(*screen, "BtnReimpressao"), c.reimpressao);
        // Back to the list: the event page is the only one that takes input.
        Tap(*screen, {"BtnAnteriorOpcao"});
        EXPECT_TRUE(Enabled(*screen, "TabEvento"));
        EXPECT_FALSE(Enabled(*screen, "TabOpcao"));
        // The screen is closed and awaited, so the next case opens a fresh one that reads the new
        // state.
        screen->close();
        ASSERT_TRUE(test::waitUntil([&] { return !window.FindMDIChild<TPDVCaixaView>(); }));
    }
}

TEST_F(CashScreen, MovementFormKeypadDefaultsAndAmountCheck)
{
    OpenWithoutScreen(102);
    TPDVPrincipalView window;
    TPDVCaixaView* screen = openScreen(window);
    choose(*screen, 102);
    Tap(*screen, {"BtnLancamento"});
    auto* tipo = screen->findChild<QComboBox*>(QStringLiteral("CbxTipo"));
    auto* valor = screen->findChild<QLineEdit*>(QStringLiteral("EdtValor"));
    EXPECT_EQ(tipo->currentText(), QStringLiteral("Débito")) << "a new movement is a debit";
    // The amount cannot be typed directly; only the keypad sets it.
    EXPECT_TRUE(valor->isReadOnly());

    const struct {
        std::initializer_list<const char*> keys;
        const char* shown;
    } keypad[] = {
        {{"Btn1", "Btn2", "BtnVirgula", "Btn5"}, "12,50"},
        {{"Btn1", "BtnVirgula", "Btn0", "Btn5"}, "1,05"},
        {{"Btn7", "BtnC"}, "0,00"},
    };
    // Each case starts from BtnC, so the cases do not add up. The 1,05 case shows digits after the
    // comma filling the cents in order, and BtnC after a digit brings back 0,00.
    for (const auto& k : keypad) {
        Tap(*screen, {"BtnC"});
        Tap(*screen, k.keys);
        EXPECT_EQ(valor->text(), QString::fromLatin1(k.shown));
    }

    // Nothing is recorded without an amount.
    Tap(*screen, {"BtnGravar"});
    EXPECT_EQ(m_messages->lastText(), QStringLiteral("ATENÇÃO! Verifique o R$ Valor, pois ele deve ser maior que 0 (zero)!"));
    EXPECT_EQ(m_messages->messages().back().Severity, TSeverity::Warning);
    // The only row is the opening made by OpenWithoutScreen.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CAIXA")).toLongLong(), 1);

    // Answered No: the screen stays with what was typed, nothing recorded.
    QTest::keyClicks(screen->findChild<QLineEdit*>(QStringLiteral("EdtHistorico")), QStringLiteral("troco"));
    // The description field turns what is typed into uppercase.
    EXPECT_EQ(screen->findChild<QLineEdit*>(QStringLiteral("EdtHistorico"))->text(), QStringLiteral("TROCO"));
    Tap(*screen, {"Btn5"});
    // With 5,00 on the display, No is queued for the confirmation.
    m_messages->answerNo();
    Tap(*screen, {"BtnGravar"});
    EXPECT_EQ(window.FindMDIChild<TPDVCaixaView>(), screen);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CAIXA")).toLongLong(), 1);

    // "Anterior" drops the movement being typed; the next one starts afresh.
    Tap(*screen, {"BtnAnteriorMovimentacao", "BtnLancamento"});
    EXPECT_EQ(valor->text(), QStringLiteral("0,00"));
    EXPECT_EQ(screen->findChild<QLineEdit*>(QStringLiteral("EdtHistorico"))->text(), QString());
}

// A movement recorded whose slip did not print must not be entered again:
// the screen says so, and what was recorded is sent.
TEST_F(CashScreen, AMovementWhoseSlipDoesNotPrintIsRecordedAndNotToBeRepeated)
{
    OpenWithoutScreen(102);
    TPDVPrincipalView window;
    test::FailingOutput failing;
    // install returns the output it replaces, which is put back right after the movement so that
    // later printing is unaffected.
    ReportOutput* previous = ReportOutput::install(&failing);
    recordMovement(window, 102, -1, {"Btn2"}, QStringLiteral("sangria"));
    ReportOutput::install(previous);
    // The movement is stored although its slip failed.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CAIXA WHERE CAX_HISTORICO = 'SANGRIA'")).toLongLong(), 1);
    ASSERT_FALSE(m_messages->messages().empty());
    // The error carries the failing output's reason, Impressora sem papel, at the end of the text.
    EXPECT_EQ(m_messages->messages().back().Severity, TSeverity::Error);
    EXPECT_EQ(m_messages->lastText(), QStringLiteral("ATENÇÃO! O lançamento foi gravado, mas o comprovante não foi "
                                                     "impresso. Não repita o lançamento. Erro: Impressora sem papel"));

    // The controller alone says the same and shows nothing.
    const size_t shown = m_messages->messages().size();
    TPDVCaixaCTR ctr;
    ctr.DefinirEvento(102);
    // A credit of 5,00, set straight on the controller's record.
    ctr.Caixa().CAX_TIPO = 1;
    ctr.Caixa().CAX_VALOR = Currency::fromCents(500);
    ReportOutput::install(&failing);
    // Lancamento reports its outcome as a value instead of showing a message.
    const TPDVFinalizacao fim = ctr.Lancamento();
    ReportOutput::install(previous);
    // Entrega is the outcome of a movement that was stored but whose slip failed; the stored
    // event, 102, is listed in registrados.
    EXPECT_EQ(fim.falha, TPDVFinalizacao::Falha::Entrega);
    EXPECT_EQ(fim.registrados, QList<qint64>{102});
    EXPECT_EQ(fim.motivo, QStringLiteral("Impressora sem papel"));
    // A movement that cannot be recorded is Registro, and nothing is stored.
    ctr.Caixa().CAX_VALOR = Currency();
    const TPDVFinalizacao recusado = ctr.Lancamento();
    EXPECT_EQ(recusado.falha, TPDVFinalizacao::Falha::Registro);
    EXPECT_FALSE(recusado.Registrada());
    // There are three rows: the opening, the screen's debit and the controller's credit. The
    // zero-value movement added none.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CAIXA")).toLongLong(), 3);
    EXPECT_EQ(m_messages->messages().size(), shown);
}

TEST_F(CashScreen, DefaultDescriptionsFollowTheType)
{
    OpenWithoutScreen(102);
    TPDVPrincipalView window;
    recordMovement(window, 102, 1, {"Btn5"}, QString());
    recordMovement(window, 102, -1, {"Btn2"}, QString());
    const auto rows = db().rows(QStringLiteral("SELECT CAX_HISTORICO FROM CAIXA ORDER BY CAX_ID"));
    // Row 0 is the opening, so the two defaults are rows 1 and 2.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].value(QStringLiteral("CAX_HISTORICO")).toString(), QStringLiteral("ENTRADA DE VALOR"));
    EXPECT_EQ(rows[2].value(QStringLiteral("CAX_HISTORICO")).toString(), QStringLiteral("RETIRADA DE VALOR"));
}

TEST_F(CashScreen, InkJetSettingRecordsWithoutReceipt)
{
    // The ink-jet switch renames the save button and records the movement without printing a
    // receipt.
    settings("PDV.CaixaImpressaoJatoTinta=Sim\n");
    OpenWithoutScreen(102);
    TPDVPrincipalView window;
    TPDVCaixaView* screen = openScreen(window);
    EXPECT_EQ(screen->findChild<QPushButton*>(QStringLiteral("BtnGravar"))->text(), QStringLiteral("Gravar e Finalizar"));
    screen->close();
    ASSERT_TRUE(test::waitUntil([&] { return !window.FindMDIChild<TPDVCaixaView>(); }));
    recordMovement(window, 102, 1, {"Btn5"}, QStringLiteral("X"));
    // There are two rows, the opening and the credit, and no printout was captured.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CAIXA")).toLongLong(), 2);
    EXPECT_TRUE(m_prints->files().isEmpty());
}

TEST_F(CashScreen, OnlyAFinishedEventCanBeRemovedFromTheList)
{
    // Cancelling 101 shows that only the finished state counts: a cancelled event is refused just
    // like 102.
    db().exec(QStringLiteral("UPDATE EVENTO SET EVE_SITUACAO = 'Cancelado' WHERE EVE_ID = 101"));
    TPDVPrincipalView window;
    TPDVCaixaView* screen = openScreen(window);
    auto* grid = screen->findChild<TTavoGrid*>(QStringLiteral("GrdEventos"));
    // All three events are still listed, the cancelled one included.
    ASSERT_EQ(grid->RowCount(), 3);
    auto tapRemove = [&](qint64 eveId) {
        for (int row = 0; row < grid->RowCount(); ++row)
            if (grid->GridModel()->Row(row)->AsInt64(QStringLiteral("EVE_ID")) == eveId) {
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellCenter(QStringLiteral("BtnRemover"), row));
                return;
            }
        ADD_FAILURE() << "no row for " << eveId;
    };
    for (qint64 refused : {101, 102}) {
        m_messages->clear();
        tapRemove(refused);
        EXPECT_EQ(m_messages->texts(),
                  QStringList{QStringLiteral("Para remover este evento ele deve estar com a situação FINALIZADO!")});
    }
    m_messages->answerNo();
    tapRemove(103);
    // Answering No keeps the row.
    EXPECT_EQ(grid->RowCount(), 3);
    m_messages->answerYes();
    tapRemove(103);
    EXPECT_EQ(m_messages->questions().back().Text, QStringLiteral("Tem certeza que deseja remover este evento?"));
    EXPECT_EQ(grid->RowCount(), 2);
    // Removal clears the event's EVE_CAIXA flag, which drops it from the grid while the event row
    // itself remains.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT EVE_CAIXA FROM EVENTO WHERE EVE_ID = 103")).toInt(), 0);
}

TEST_F(CashScreen, EventPasswordGuardsTheClosing)
{
    OpenWithoutScreen(101);
    TPDVPrincipalView window;
    auto tryClosing = [&](const QString& typed) {
        TPDVCaixaView* screen = openScreen(window);
        choose(*screen, 101);
        return OnModal<TPDVEventoSenhaView>([this, typed](TPDVEventoSenhaView& dialog) {
            QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("EdtSenha")), typed);
            Tap(dialog, {"BtnConfirmar"});
            // A dialog still visible after confirming means the password was refused. Yes is
            // queued for the cancel question, so the dialog closes and the test goes on.
            if (dialog.isVisible()) {
                m_messages->answerYes();
                Tap(dialog, {"BtnCancelar"});
            }
        });
    };

    auto seen = tryClosing(QStringLiteral("1234"));
    // The password dialog is raised by the closing, so tryClosing registers its handler before
    // this tap.
    Tap(*window.FindMDIChild<TPDVCaixaView>(), {"BtnFechamento"});
    EXPECT_TRUE(*seen);
    EXPECT_EQ(m_messages->texts(), QStringList{QStringLiteral("A senha informada é inválida!")});
    EXPECT_EQ(openControls(101), 1) << "a wrong password stops the closing";
    window.FindMDIChild<TPDVCaixaView>()->close();
    ASSERT_TRUE(test::waitUntil([&] { return !window.FindMDIChild<TPDVCaixaView>(); }));

    seen = tryClosing(QStringLiteral("8412"));
    // After the right password the closing asks for confirmation, which is answered Yes here.
    m_messages->answerYes();
    Tap(*window.FindMDIChild<TPDVCaixaView>(), {"BtnFechamento"});
    EXPECT_TRUE(*seen);
    EXPECT_EQ(m_messages->questions().back().Text, QStringLiteral("Você confirma o fechamento de caixa?"));
    EXPECT_EQ(openControls(101), 0);
}

TEST_F(CashScreen, WithoutThePasswordSwitchTheClosingAsksNoPassword)
{
    // With the password switch off, event 101 closes after the confirmation alone.
    settings("PDV.ValidaSenhaEvento=Nao\n");
    OpenWithoutScreen(101);
    TPDVPrincipalView window;
    TPDVCaixaView* screen = openScreen(window);
    choose(*screen, 101);
    m_messages->answerYes();
    Tap(*screen, {"BtnFechamento"});
    EXPECT_EQ(openControls(101), 0);
}

TEST_F(CashScreen, ReprintOfTheLastClosingSendsNothing)
{
    OpenWithoutScreen(102);
    CloseWithoutScreen(102);
    // Requests are counted after the closing, so only the reprint's requests could add to them.
    const auto requests = m_sim.Requests().size();
    TPDVPrincipalView window;
    TPDVCaixaView* screen = openScreen(window);
    choose(*screen, 102);
    m_messages->answerYes();
    Tap(*screen, {"BtnReimpressao"});
    EXPECT_EQ(m_messages->questions().back().Text, QStringLiteral("Você confirma a reimpressão do último fechamento?"));
    EXPECT_TRUE(test::waitUntil([&] { return !window.FindMDIChild<TPDVCaixaView>(); }));
    ASSERT_EQ(m_prints->files().size(), 2);
    // The closing's report and its reprint are identical.
    EXPECT_EQ(printedText(1), printedText(0));
    EXPECT_EQ(m_sim.Requests().size(), requests);
}

TEST_F(CashScreen, AnEmptyListEndsNextWithTheMissingEventError)
{
    // Every event leaves the cash list, so the grid is empty when Próximo is tapped.
    db().exec(QStringLiteral("UPDATE EVENTO SET EVE_CAIXA = 0"));
    TPDVPrincipalView window;
    TPDVCaixaView* screen = openScreen(window);
    Tap(*screen, {"BtnProximo"});
    EXPECT_EQ(m_messages->texts(), QStringList{QStringLiteral("Nenhum identificador de evento foi informado!")});
    // The event page keeps input, so the flow stays on the list.
    EXPECT_TRUE(Enabled(*screen, "TabEvento"));
}

TEST_F(CashScreen, FecharCaixaClosesTheOnlyOpenEventDirectly)
{
    OpenWithoutScreen(102);
    TPDVPrincipalView window;
    window.NotificarAlteracaoCaixa();
    m_messages->answerYes();
    // With one open event, the main window's button closes it without the list dialog; one report
    // is printed and one control is sent.
    Tap(window, {"BtnFecharCaixa"});
    EXPECT_EQ(m_messages->questions().back().Text, QStringLiteral("Você confirma o fechamento de caixa?"));
    EXPECT_EQ(openControls(102), 0);
    EXPECT_EQ(banner(window), QStringLiteral("TODOS OS EVENTO(S) COM CAIXA FECHADO"));
    EXPECT_EQ(m_prints->files().size(), 1);
    EXPECT_EQ(m_sim.CaixaControles().size(), 1);
}

TEST_F(CashScreen, FecharCaixaWithSeveralEventsClosesTheSelectedOnesInListOrder)
{
    OpenWithoutScreen(102);
    OpenWithoutScreen(101);
    OpenWithoutScreen(103);
    db().exec(QStringLiteral("UPDATE EVENTO SET EVE_CAIXA = 0 WHERE EVE_ID = 103"));  // left the cash list
    TPDVPrincipalView window;
    window.NotificarAlteracaoCaixa();
    QStringList listed;
    // The dialog still lists event 103 although it left the cash list, and it shows 102, 101, 103,
    // the order in which the cashes were opened.
    auto seen = OnModal<TPDVCaixaFechamentoView>([&](TPDVCaixaFechamentoView& dialog) {
        auto* grid = dialog.findChild<TTavoGrid*>(QStringLiteral("GrdRegistro"));
        for (int row = 0; row < grid->RowCount(); ++row)
            listed << grid->GridModel()->Row(row)->AsString(QStringLiteral("EVE_NOME"));
        // The operator selects the last and the first.
        for (int row : {2, 0})
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellCenter(QStringLiteral("BtnSelecionar"), row));
        // Before confirming, rows 2 and 0 are selected, that is 103 and 102, which leaves 101
        // open.
        Tap(dialog, {"BtnConfirmar"});
    });
    Tap(window, {"BtnFecharCaixa"});
    ASSERT_TRUE(*seen);
    EXPECT_EQ(listed, QStringList({QStringLiteral("Noite do Samba com Grupo Raiz"),
                                   QStringLiteral("Festival Viola Caipira 2027"),
                                   QStringLiteral("Auto da Compadecida - Temporada 2026")}));
    EXPECT_EQ(openControls(102), 0);
    EXPECT_EQ(openControls(101), 1);
    EXPECT_EQ(openControls(103), 0);
    ASSERT_EQ(m_prints->files().size(), 2);
    // Reports print in list order, 102 before 103, although 103 was selected first.
    EXPECT_THAT(printedText(0).toStdString(), HasSubstr("Noite do Samba"));
    EXPECT_THAT(printedText(1).toStdString(), HasSubstr("Auto da Compadecida"));
    EXPECT_EQ(m_sim.CaixaControles().size(), 2) << "synchronized after the closings";
    EXPECT_EQ(banner(window), QStringLiteral("EVENTO(S) COM CAIXA EM ABERTO"));
    EXPECT_TRUE(m_messages->questions().empty()) << "no password, no question";
}

TEST_F(CashScreen, ClosingDialogWithNothingOpenShowsTheEmptyText)
{
    TPDVEventoBC eventoBC;
    TPDVCaixaBC caixaBC;
    // The dialog is built directly with its own business components; with nothing open, its grid
    // has no rows.
    TPDVCaixaFechamentoView dialog(nullptr, &eventoBC, &caixaBC);
    dialog.show();
    auto* grid = dialog.findChild<TTavoGrid*>(QStringLiteral("GrdRegistro"));
    EXPECT_EQ(grid->RowCount(), 0);
    EXPECT_EQ(grid->EmptyText(), QStringLiteral("<Não existem registros para exibir>"));
    m_messages->answerNo();
    Tap(dialog, {"BtnCancelar"});
    // Answering No to the cancel question keeps the dialog open.
    EXPECT_TRUE(dialog.isVisible());
    m_messages->answerYes();
    Tap(dialog, {"BtnCancelar"});
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(m_messages->questions().back().Text, QStringLiteral("Tem certeza que deseja cancelar?"));
}

// A box office with its venue database holding only what the route relies
// on. With automatic delivery on, every cash operation (opening, movement,
// closing) is followed by the delivery of the sales and reprints to the venue,
// and none of them tries to send the cash rows, which a box office never sends:
// nothing is refused, nothing is said. With it off nothing is delivered.
TEST_F(CashScreen, BoxOfficeDeliversReprintsAfterEveryCashOperationAndNeverItsCash)
{
    test::VenueDatabase venue;
    // The terminal is rebound as a box office, and the venue gets the point of sale and ticket
    // 1101 that the reprints refer to.
    PontoVendaBC().ClearBinding();
    bind(BilheteriaKey());
    const qint64 povId = PontoVendaBC().Id();
    venue.Exec(QStringLiteral("INSERT INTO PONTO_VENDA (POV_ID) VALUES (?)"), {povId});
    venue.Exec(QStringLiteral("INSERT INTO INGRESSO (ING_ID) VALUES (1101)"));
    test::ScopedVenueRoute route(programFolder(), venue);
    const auto atTheVenue = [&venue] {
        // The count is zero while the venue has no reprint table.
        return venue.TableExists(QStringLiteral("INGRESSO_REIMPRESSAO"))
                   ? venue.Scalar(QStringLiteral("SELECT COUNT(*) FROM INGRESSO_REIMPRESSAO")).toInt()
                   : 0;
    };
    const auto pendingHere = [] {
        // Counts the reprints here that are not yet marked online.
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM INGRESSO_REIMPRESSAO WHERE IRE_ONLINE = 0")).toInt();
    };
    const std::function<void(TPDVPrincipalView&)> operations[] = {
        [this](TPDVPrincipalView& window) { openCash(window, 102, {"Btn5"}); },
        [this](TPDVPrincipalView& window) { recordMovement(window, 102, 1, {"Btn2"}, QStringLiteral("troco")); },
        [this](TPDVPrincipalView& window) {
            TPDVCaixaView* screen = openScreen(window);
            ASSERT_NE(screen, nullptr);
            choose(*screen, 102);
            m_messages->answerYes();
            Tap(*screen, {"BtnFechamento"});
            EXPECT_TRUE(test::waitUntil([&] { return !window.FindMDIChild<TPDVCaixaView>(); }));
        },
    };
    // The Nao round runs first and leaves its three reprints pending. The first Sim operation
    // therefore finds 4 pending (3 plus the new one) and delivers all 4.
    for (const char* autoSync : {"Nao", "Sim"}) {
        const bool delivers = QByteArray(autoSync) == "Sim";
        settings(QByteArray("PDV.BilheteriaAutoSync=") + autoSync + "\n");
        TPDVPrincipalView window;
        for (size_t step = 0; step < std::size(operations); ++step) {
            SCOPED_TRACE(testing::Message() << autoSync << ", operation " << step);
            m_messages->clear();
            const auto requests = m_sim.Requests().size();
            // A ticket reprinted after the day's last sale.
            TPDVReimpressaoDAO().InsertIngressoReimpressao(1101, povId);
            // A reprint is inserted before every operation, so there is always one to deliver, and
            // both counts are taken after that insert.
            const int pending = pendingHere();
            const int delivered = atTheVenue();

            operations[step](window);

            EXPECT_EQ(m_messages->texts(), QStringList{});
            // Delivering empties the pending rows; without delivery they keep piling up, one per
            // operation.
            EXPECT_EQ(pendingHere(), delivers ? 0 : pending);
            EXPECT_EQ(atTheVenue(), delivered + (delivers ? pending : 0));
            EXPECT_EQ(m_sim.Requests().size(), requests) << "a box office sends no cash to the service";
            // Every cash row stays offline, so none is marked as sent.
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CAIXA WHERE CAX_ONLINE <> 'N'")).toInt(), 0);
        }
        EXPECT_EQ(openControls(102), 0) << "each operation stays done";
    }
}
} // namespace
