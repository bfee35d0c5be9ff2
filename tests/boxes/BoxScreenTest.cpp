// The box sale screen driven the way a cashier does: taps on buttons, grid
// cells and keypad keys found by their names, the buyer typed, the dialogs
// answered while they are on screen. What counts is what the service holds,
// what the terminal stored and what it printed.
#include "BoxFixture.h"

#include "boxes/Tavo.PDV.Camarote.View.h"
#include "store/Tavo.PDV.Caixa.BC.h"
#include "sales/Tavo.PDV.Calc.View.h"
#include "ui/Tavo.PDV.Valor.View.h"
#include "sales/Tavo.PDV.VendaWizard.View.h"
#include "store/Tavo.PDV.Database.h"
#include "support/ModalDialogs.h"
#include "support/SaleScreenDriver.h"
#include "support/WaitUntil.h"
#include "sync/Tavo.PDV.Synchronize.h"
#include "ui/Tavo.Grid.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QGroupBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tavo;
using test::Column;
using test::Count;
using test::OnModal;
using test::Tap;
using ::testing::HasSubstr;

namespace {

using test::kLagoHistorico;

// One box sale screen: the shared driver, and the box page's own widgets.
class Screen : public test::SaleScreenDriver<TPDVCamaroteView> {
public:
    using SaleScreenDriver::SaleScreenDriver;

    // Selects the grid row whose CAM_ID is camId by tapping its CAM_DESCRICAO cell, then taps the
    // next button. Reaching TabInfo is not guaranteed: the tests expect a box that is sold here,
    // or sold at the service, to leave the screen on TabCamarote with a warning.
    void chooseBox(qint64 camId)
    {
        tapRow("GrdCamarotes", "CAM_ID", camId, "CAM_DESCRICAO");
        tap({"BtnProximoCamarote"});
    }
    // The situation the box grid shows for a box; empty when it is not listed.
    QString listed(qint64 camId) const
    {
        auto* g = child<TTavoGrid>("GrdCamarotes");
        const int row = test::RowOf(*g->GridModel(), "CAM_ID", camId);
        // A negative row means no grid row has that CAM_ID. It is checked before Row() is called,
        // so a box that is not listed gives an empty string.
        return row < 0 ? QString() : g->GridModel()->Row(row)->AsString(QStringLiteral("CAM_SITUACAO"));
    }
};

// Each test builds its own screen through open(). m_screen owns the driver for that screen, and
// m_cashNotices counts the calls the view makes to the callback it was given.
class BoxScreen : public test::BoxFixture {
protected:
    void SetUp() override
    {
        BoxFixture::SetUp();
        // Receipts are switched on for every test here, so a finished sale prints a Comprovante
        // after its vouchers.
        Settings(QStringLiteral("PDV.Comprovante=Sim\n"));
    }
    void TearDown() override
    {
        // The driver is released first, then the screen width and the automatic synchronization
        // set during the test are reset. All of this happens before the base fixture's own
        // teardown.
        m_screen.reset();
        SetLarguraDaTela(0);
        TPDVAutoSynchronize::GetInstance().Stop();
        BoxFixture::TearDown();
    }

    // Opens the screen on a screen `largura` pixels wide, as the main window does.
    Screen& open(int largura = 1366)
    {
        // The width is set before the view is built, so the pages are laid out for it. At 1024 the
        // tests expect the keypad group hidden and a calculator button in its place.
        SetLarguraDaTela(largura);
        // The callback is the view's cash notice. The first test expects it exactly once, right
        // after the cash is opened.
        auto* view = new TPDVCamaroteView([this] { ++m_cashNotices; });
        view->resize(largura, 768);
        view->show();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions
        // returning void and open() returns the driver. Waiting for exposure makes the later
        // visibility and geometry checks meaningful.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
        // The returned reference stays valid until TearDown or the next call to open(), because
        // m_screen owns the driver.
        m_screen = std::make_unique<Screen>(view);
        return *m_screen;
    }

    // Counts local cash rows carrying Lago's history text. A refused sale must leave this at 0.
    static int BoxCredits() { return Count(QStringLiteral("SELECT COUNT(*) FROM CAIXA WHERE CAX_HISTORICO = ?"), {kLagoHistorico}); }

    std::unique_ptr<Screen> m_screen;
    int m_cashNotices = 0;
};

TEST_F(BoxScreen, AWholeBoxSaleFromEventToVouchersAndTheService)
{
    Screen& s = open();
    EXPECT_EQ(s.view()->windowTitle(), QStringLiteral("Venda de Camarotes"));
    EXPECT_EQ(s.page(), QStringLiteral("TabEvento"));

    // The point of sale requires a cash register and the event's is closed.
    s.chooseEvent(Evento);
    // No cash is open for the event, so the screen stops on the cash page and the next button
    // stays disabled until cash is opened.
    EXPECT_EQ(s.page(), QStringLiteral("TabCaixa"));
    EXPECT_EQ(s.child<QGroupBox>("cxGroupBox2")->title(), QStringLiteral("Caixa do Evento Festival Viola Caipira 2027"));
    EXPECT_FALSE(s.enabled("BtnProximoCaixa"));
    EXPECT_TRUE(s.tabShown("TabMapa")) << "event 101 has a map";
    // Opens the cash with 100 typed on the keypad and operator "ana". Afterwards the next button
    // is enabled, the opening button is disabled and the notice has fired once.
    s.openCash({"Btn1", "Btn0", "Btn0"}, QStringLiteral("ana"));
    EXPECT_TRUE(s.enabled("BtnProximoCaixa"));
    EXPECT_FALSE(s.enabled("BtnAberturaCaixa"));
    EXPECT_EQ(m_cashNotices, 1);
    s.tap({"BtnProximoCaixa"});
    EXPECT_EQ(s.page(), QStringLiteral("TabCamarote"));
    EXPECT_EQ(s.listed(Lago), QStringLiteral("Ativo"));

    // The box, checked with the service.
    m_sim.ClearRequests();
    s.chooseBox(Lago);
    // Requests were cleared just before the choice, so this shows that picking an active box makes
    // exactly one situation query to the service.
    EXPECT_EQ(BoxRequests(), QStringList{"GET /rest/camarotes/205/situacao"});
    ASSERT_EQ(s.page(), QStringLiteral("TabInfo"));
    EXPECT_EQ(s.text("EdtEveNome"), QStringLiteral("Festival Viola Caipira 2027"));
    EXPECT_EQ(s.text("EdtCamNumero"), QStringLiteral("5"));
    EXPECT_EQ(s.text("EdtCamDescricao"), QStringLiteral("Camarote Lago (8 pessoas)"));
    EXPECT_EQ(s.text("EdtValorCamarote"), QStringLiteral("R$ 500,00"));
    EXPECT_EQ(s.text("EdtValorTotal"), QStringLiteral("R$ 500,00"));
    EXPECT_EQ(s.text("EdtValorPago"), QStringLiteral("R$ 0,00"));
    // The change reads R$ 0,00 before any key is pressed. The next test shows a single 0 key
    // turning it into -R$ 500,00.
    EXPECT_EQ(s.text("EdtValorTroco"), QStringLiteral("R$ 0,00"));

    // The buyer, and the amount paid on the keypad.
    s.type("EdtNome", QStringLiteral("ana paula souza"));
    s.type("EdtTelefone", QStringLiteral("(62) 99876-5432"));
    s.type("EdtCpf", QStringLiteral("52998224725"));
    s.leave("EdtCpf");
    // Leaving the field turns the 11 typed digits into the dotted and dashed CPF form.
    EXPECT_EQ(s.text("EdtCpf"), QStringLiteral("529.982.247-25"));
    s.type("EdtEmail", QStringLiteral("ana@exemplo.com.br"));
    // The name typed in lower case reads back upper-cased.
    EXPECT_EQ(s.text("EdtNome"), QStringLiteral("ANA PAULA SOUZA"));
    s.tap({"Btn5", "Btn0", "Btn0"});
    // Keys 5, 0, 0 give R$ 500,00 paid, and the change is 500,00 - 500,00 = 0,00.
    EXPECT_EQ(s.text("EdtValorPago"), QStringLiteral("R$ 500,00"));
    EXPECT_EQ(s.text("EdtValorTroco"), QStringLiteral("R$ 0,00"));

    // The answer is queued before the tap because the confirmation is modal and must find its
    // answer as soon as it appears.
    m_messages->answerYes();
    s.tap({"BtnFinalizar"});
    ASSERT_TRUE(s.closed());
    ASSERT_EQ(m_messages->questions().size(), 1u);
    EXPECT_EQ(m_messages->questions()[0].Text,
              QStringLiteral("Confira os dados antes da finalização: \r\n\r\nEvento: Festival Viola Caipira 2027\r\n"
                             "Local: Parque Agropecuário de Goiânia\r\nCamarote: Camarote Lago (8 pessoas)\r\n"
                             "R$ Valor: 500,00\r\n\r\nVocê confirma esta operação?"));
    // The confirmation defaults to "Não", so it takes an explicit "Sim" to sell.
    EXPECT_EQ(m_messages->questions()[0].DefaultButton, TAnswer::No);
    // No message of any severity was shown during the sale; any text there would be a refusal or
    // an error.
    EXPECT_TRUE(m_messages->texts().isEmpty()) << m_messages->texts().join(" | ").toStdString();

    // The service holds the sale with the buyer's formatted CPF.
    const QJsonArray held = m_sim.CamaroteVendas();
    // The service must hold exactly one sale, with the buyer fields as the screen formatted them.
    ASSERT_EQ(held.size(), 1);
    const QJsonObject buyer = held[0][QStringLiteral("comprador")].toObject();
    EXPECT_EQ(held[0][QStringLiteral("camaroteId")].toInteger(), Lago);
    EXPECT_EQ(buyer[QStringLiteral("nome")].toString(), QStringLiteral("ANA PAULA SOUZA"));
    EXPECT_EQ(buyer[QStringLiteral("cpf")].toString(), QStringLiteral("529.982.247-25"));
    EXPECT_EQ(buyer[QStringLiteral("telefone")].toString(), QStringLiteral("(62) 99876-5432"));
    EXPECT_EQ(buyer[QStringLiteral("email")].toString(), QStringLiteral("ana@exemplo.com.br"));
    // The local box carries the buyer and the moment; it is sold.
    EXPECT_EQ(Column(QStringLiteral("SELECT CAM_SITUACAO || '|' || CAM_VENDA_NOME || '|' || CAM_VENDA_CPF || '|' || "
                                    "(CAM_VENDA_DATAHORA IS NOT NULL) FROM CAMAROTE WHERE CAM_ID = ?"),
                     {Lago}),
              QStringList{"Vendido|ANA PAULA SOUZA|529.982.247-25|1"});
    // One cash credit of the box price, already sent with the opening.
    EXPECT_EQ(Column(QStringLiteral("SELECT CAX_VALOR || '|' || CAX_ONLINE FROM CAIXA WHERE CAX_HISTORICO = ?"),
                     {kLagoHistorico}),
              QStringList{"500|S"});
    // A bool added to an int counts 0 or 1, so this is the number of cash entries the service
    // received with Lago's history text.
    int sent = 0;
    for (const auto& caixa : m_sim.Caixas())
        sent += caixa[QStringLiteral("historico")].toString() == kLagoHistorico;
    EXPECT_EQ(sent, 1);

    // One voucher per pass, then the receipt listing the box once.
    const auto jobs = Jobs();
    // Lago prints three vouchers, one per pass, followed by one receipt.
    ASSERT_EQ(jobs.size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(jobs[i].document, QStringLiteral("Camarote"));
        // Texts are compared with their whitespace squeezed out, which is why the expected buyer
        // name has no spaces.
        EXPECT_THAT(test::Squeezed(jobs[i].text).toStdString(), HasSubstr("Nome:ANAPAULASOUZA"));
    }
    EXPECT_EQ(jobs[3].document, QStringLiteral("Comprovante"));
    // Although three vouchers were printed, the receipt names the box only once.
    EXPECT_EQ(test::Squeezed(jobs[3].text).count(QStringLiteral("CamaroteLago")), 1);
    EXPECT_THAT(test::Squeezed(jobs[3].text).toStdString(), HasSubstr("R$ValorTotal:500,00"));
    // The wait notices show finishing first and synchronizing after it, with nothing in between.
    EXPECT_THAT(m_waitTexts, testing::ElementsAre("Finalizando e Imprimindo...", "Sincronizando todos os dados..."));
}

// The checks of "Finalizar e Imprimir", in their order; each stops the sale.
TEST_F(BoxScreen, FinishingChecksComeInOrderAndSellNothing)
{
    // The cash is opened directly for the event with 100,00. This is why choosing the event skips
    // the cash page.
    TPDVCaixaBC().OpenControle(PontoVenda, Evento, Currency::fromCents(10000), QStringLiteral("ANA"));
    Screen& s = open();
    s.chooseEvent(Evento);
    EXPECT_EQ(s.page(), QStringLiteral("TabCamarote")) << "the cash is open: no cash page";
    EXPECT_FALSE(s.tabShown("TabCaixa"));
    s.chooseBox(Lago);
    ASSERT_EQ(s.page(), QStringLiteral("TabInfo"));
    // Returns the newest message and clears the list, so each check sees only what its own tap
    // caused. There must be a message since the last call.
    auto shown = [this] {
        const auto last = m_messages->messages().back();
        m_messages->clear();
        return std::make_pair(last.Text, last.Severity);
    };

    s.tap({"Btn0"});
    // A lone 0 key makes the paid amount 0,00, so the change is 0,00 - 500,00.
    EXPECT_EQ(s.text("EdtValorTroco"), QStringLiteral("-R$ 500,00"));
    s.tap({"BtnFinalizar"});
    EXPECT_EQ(shown(), std::make_pair(QStringLiteral("ATENÇÃO! Verifique o valor do troco, pois ele deve ser igual ou "
                                                     "maior que 0 (zero)!"),
                                      TSeverity::Warning));

    // C clears the keypad entry and 500 brings the change back to zero. A name made only of spaces
    // still counts as missing.
    s.tap({"BtnC", "Btn5", "Btn0", "Btn0"});
    s.type("EdtNome", QStringLiteral("   "));
    s.tap({"BtnFinalizar"});
    EXPECT_EQ(shown(), std::make_pair(QStringLiteral("ATENÇÃO! É obrigatório informar o nome do comprador!"),
                                      TSeverity::Warning));
    // Each buyer check also moves the focus to the field it complained about.
    EXPECT_EQ(s.view()->focusWidget(), s.child("EdtNome"));

    s.type("EdtNome", QStringLiteral("ana"));
    s.tap({"BtnFinalizar"});
    EXPECT_EQ(shown(), std::make_pair(QStringLiteral("ATENÇÃO! É obrigatório informar o telefone do comprador!"),
                                      TSeverity::Warning));
    EXPECT_EQ(s.view()->focusWidget(), s.child("EdtTelefone"));

    s.type("EdtTelefone", QStringLiteral("3224-1010"));
    // With no connection the refusal is an Error rather than a Warning.
    m_internet.set(false);
    s.tap({"BtnFinalizar"});
    EXPECT_EQ(shown(), std::make_pair(QStringLiteral("ATENÇÃO! Não existe comunicação com a Internet! Tente mais tarde!"),
                                      TSeverity::Error));

    m_internet.set(true);
    // The service's status call answering 503 is reported as the server being down.
    m_sim.FailWithStatus("/rest/status", 503);
    s.tap({"BtnFinalizar"});
    EXPECT_EQ(shown(), std::make_pair(QStringLiteral("ATENÇÃO! O servidor Web está fora do ar! Tente mais tarde!"),
                                      TSeverity::Error));
    EXPECT_EQ(s.page(), QStringLiteral("TabInfo"));
    // All the refusals so far happen before the confirmation question, so none was asked and the
    // page did not change.
    EXPECT_TRUE(m_messages->questions().empty());

    // Sold elsewhere meanwhile: the check before the sale refuses it and the
    // grid shows it sold.
    m_sim.ClearFailures();
    // Another point of sale buys Lago at the service. Only the situation check made at finishing
    // can notice it.
    m_sim.VenderCamarote(VendaDe(Lago, 12, QStringLiteral("111.444.777-35")));
    s.tap({"BtnFinalizar"});
    EXPECT_EQ(shown(), std::make_pair(QStringLiteral("ATENÇÃO! A situação online do camarote é ***Vendido***. "
                                                     "Impossível realizar esta venda!"),
                                      TSeverity::Warning));
    EXPECT_EQ(s.page(), QStringLiteral("TabCamarote"));
    EXPECT_EQ(s.listed(Lago), QStringLiteral("Vendido"));
    EXPECT_TRUE(m_messages->questions().empty());
    // The refused sale leaves no local credit, and the service still holds only the other
    // terminal's sale.
    EXPECT_EQ(BoxCredits(), 0);
    EXPECT_EQ(m_sim.CamaroteVendas().size(), 1) << "only the other terminal's";
}

TEST_F(BoxScreen, ABoxSoldHereIsRefusedWithoutAskingAndOneSoldOnTheServiceIsShownSold)
{
    TPDVCaixaBC().OpenControle(PontoVenda, Evento, Currency::fromCents(10000), QStringLiteral("ANA"));
    TPDVDatabase::Connection().exec(QStringLiteral("UPDATE CAMAROTE SET CAM_SITUACAO = 'Vendido' WHERE CAM_ID = ?"),
                                    {Sombra});
    // Sombra is sold only in the local table, and Lago only at the service. The grid therefore
    // still lists Lago as active.
    m_sim.VenderCamarote(VendaDe(Lago, 12, QStringLiteral("111.444.777-35")));
    Screen& s = open();
    s.chooseEvent(Evento);
    ASSERT_EQ(s.page(), QStringLiteral("TabCamarote"));
    EXPECT_EQ(s.listed(Lago), QStringLiteral("Ativo")) << "not yet known here";

    m_sim.ClearRequests();
    s.chooseBox(Sombra);
    EXPECT_EQ(m_messages->texts(), QStringList{"ATENÇÃO! Você deve selecionar um camarote ***Ativo***!"});
    // A box already sold locally is refused from the grid's situation alone, without any request
    // to the service.
    EXPECT_TRUE(BoxRequests().isEmpty());
    EXPECT_EQ(s.page(), QStringLiteral("TabCamarote"));

    m_messages->clear();
    s.chooseBox(Lago);
    EXPECT_EQ(m_messages->texts(),
              QStringList{"ATENÇÃO! A situação online do camarote é ***Vendido***. Impossível realizar esta venda!"});
    EXPECT_EQ(s.page(), QStringLiteral("TabCamarote"));
    EXPECT_EQ(s.listed(Lago), QStringLiteral("Vendido")) << "after the synchronization";
    // The service's answer for Lago triggers a synchronization, which downloads data and marks the
    // box sold in the grid.
    EXPECT_GT(Downloads(), 0);
}

TEST_F(BoxScreen, OnA1024ScreenTheCalculatorTakesThePaidAmountAndTheBuyerSurvivesPageChanges)
{
    TPDVCaixaBC().OpenControle(PontoVenda, Evento, Currency::fromCents(10000), QStringLiteral("ANA"));
    // At 1024 pixels the keypad group is hidden and the calculator button takes its place.
    Screen& s = open(1024);
    s.chooseEvent(Evento);
    s.chooseBox(Lago);
    ASSERT_EQ(s.page(), QStringLiteral("TabInfo"));
    EXPECT_FALSE(s.child("GbCalc")->isVisible());
    ASSERT_TRUE(s.child("BtnCalc")->isVisible());

    // The handler is registered before the tap because the dialog is modal. It types 600 and
    // confirms, so the change becomes 600,00 - 500,00 = 100,00.
    auto seen = OnModal<TPDVCalcView>([](TPDVCalcView& dialog) { Tap(dialog, {"Btn6", "Btn0", "Btn0", "BtnCalc"}); });
    s.tap({"BtnCalc"});
    EXPECT_TRUE(*seen);
    EXPECT_EQ(s.text("EdtValorPago"), QStringLiteral("R$ 600,00"));
    EXPECT_EQ(s.text("EdtValorTroco"), QStringLiteral("R$ 100,00"));

    // An empty CPF stays empty when the field is left.
    s.type("EdtNome", QStringLiteral("jose"));
    // Leaving an empty CPF applies no format and keeps the field empty.
    s.leave("EdtCpf");
    EXPECT_EQ(s.text("EdtCpf"), QString());
    // A wrong separator is dropped and the digits are formatted again when the field is left.
    s.type("EdtCpf", QStringLiteral("529.982.247/25"));
    s.leave("EdtCpf");
    EXPECT_EQ(s.text("EdtCpf"), QStringLiteral("529.982.247-25"));

    // Back to the boxes and forward again: the buyer stays, the payment starts over.
    s.tap({"BtnAnteriorInfo"});
    EXPECT_EQ(s.page(), QStringLiteral("TabCamarote"));
    s.chooseBox(Lago);
    EXPECT_EQ(s.text("EdtNome"), QStringLiteral("JOSE"));
    EXPECT_EQ(s.text("EdtCpf"), QStringLiteral("529.982.247-25"));
    EXPECT_EQ(s.text("EdtValorPago"), QStringLiteral("R$ 0,00"));
    // The buyer fields write into the first row of the controller's sale data set, which is why
    // they survive the page change.
    const TTavoRow& venda = s.view()->Controller().VendaCamarote().Rows().front();
    EXPECT_EQ(venda.AsString(QStringLiteral("CAM_VENDA_NOME")), QStringLiteral("JOSE"));
    EXPECT_EQ(venda.AsString(QStringLiteral("CAM_VENDA_CPF")), QStringLiteral("529.982.247-25"));

    // "Cancelar" on the events closes the screen and sells nothing.
    s.tap({"BtnAnteriorInfo", "BtnAnteriorCamarote"});
    EXPECT_EQ(s.page(), QStringLiteral("TabEvento"));
    s.tap({"BtnCancelar"});
    EXPECT_TRUE(s.closed());
    EXPECT_TRUE(m_sim.CamaroteVendas().isEmpty());
}

} // namespace

namespace {

// At 1024 x 768 every control of the pages is on screen; the pages are
// drawn to build-test/tests/boxes-pictures to be looked at.
TEST_F(BoxScreen, EveryPageFitsA1024By768Screen)
{
    Screen& s = open(1024);
    const QString folder = QStringLiteral(TAVO_BINARY_DIR "/tests/boxes-pictures");
    QDir().mkpath(folder);
    // Checks one page: saves a picture of it, then checks that each named control is visible, lies
    // fully inside the view and is at least 44 pixels high.
    auto check = [&](const char* page, std::initializer_list<const char*> controls) {
        ASSERT_EQ(s.page(), QLatin1String(page));
        s.view()->grab().save(QStringLiteral("%1/%2.png").arg(folder, QLatin1String(page)));
        const QRect screen = s.view()->rect();
        for (const char* name : controls) {
            QWidget* w = s.child(name);
            // The control's corner is mapped into the view's coordinates so that nested widgets
            // are compared with the view's own rectangle.
            const QRect r(w->mapTo(s.view(), QPoint(0, 0)), w->size());
            EXPECT_TRUE(w->isVisible()) << page << " " << name;
            EXPECT_TRUE(screen.contains(r)) << page << " " << name;
            EXPECT_GE(r.height(), 44) << page << " " << name << ": a finger's height";
        }
    };
    check("TabEvento", {"GrdEventos", "BtnCancelar", "BtnProximoEvento"});
    s.chooseEvent(Evento);
    check("TabCaixa", {"BtnAberturaCaixa", "BtnAnteriorCaixa", "BtnProximoCaixa"});
    // The cash is opened with 50 so the flow can reach the box and payment pages.
    s.openCash({"Btn5", "Btn0"}, QStringLiteral("ana"));
    s.tap({"BtnProximoCaixa"});
    check("TabCamarote", {"GrdCamarotes", "BtnAnteriorCamarote", "BtnProximoCamarote"});
    s.chooseBox(Lago);
    check("TabInfo", {"EdtEveNome", "EdtCamDescricao", "EdtValorCamarote", "EdtValorPago", "BtnCalc", "EdtValorTroco",
                      "EdtValorTotal", "EdtNome", "EdtTelefone", "EdtCpf", "EdtEmail", "BtnAnteriorInfo",
                      "BtnFinalizar"});
}

} // namespace

namespace {

// The buyer fields take no more than their columns and refuse a paste that
// brings a control character, as the cashier meets them on the payment page.
TEST_F(BoxScreen, BuyerFieldsKeepToTheirColumnsAndRefuseControlCharacters)
{
    TPDVCaixaBC().OpenControle(PontoVenda, Evento, Currency::fromCents(10000), QStringLiteral("ANA"));
    Screen& s = open();
    s.chooseEvent(Evento);
    s.chooseBox(Lago);
    ASSERT_EQ(s.page(), QStringLiteral("TabInfo"));
    // Each buyer field is paired with the column it fills and the length that column allows.
    const struct {
        const char* field;
        const char* column;
        int size;
    } fields[] = {{"EdtNome", "CAM_VENDA_NOME", 100},
                  {"EdtTelefone", "CAM_VENDA_TELEFONE", 20},
                  {"EdtCpf", "CAM_VENDA_CPF", 18},
                  {"EdtEmail", "CAM_VENDA_EMAIL", 100}};
    // Each text carries one control character somewhere in the middle, and each must be refused as
    // a whole.
    const QString pasted[] = {QStringLiteral("A") + QChar(0) + QStringLiteral("B"),
                              QStringLiteral("A") + QChar(0x1B) + QStringLiteral("[2J"),
                              QStringLiteral("A\r\nB"), QStringLiteral("A") + QChar(0x202E) + QStringLiteral("B")};
    for (const auto& f : fields) {
        SCOPED_TRACE(f.field);
        auto* edit = s.child<QLineEdit>(f.field);
        edit->clear();
        // A 5000-character insert is cut to the column's length; for example the CPF field keeps
        // 18 characters.
        edit->insert(QString(5000, QLatin1Char('9')));
        EXPECT_EQ(edit->text().size(), f.size);
        for (const QString& text : pasted) {
            edit->clear();
            // insert() goes through the same path as a paste, so the field must stay empty rather
            // than keep the clean part.
            edit->insert(text); // a paste
            EXPECT_EQ(edit->text(), QString()) << "refused whole";
        }
        QTest::keyClicks(edit, QStringLiteral("12"));
        // Typing into each field reaches its column in the controller's sale row, which shows each
        // field is bound to that column.
        EXPECT_EQ(s.view()->Controller().VendaCamarote().Rows().front().AsString(QLatin1String(f.column)),
                  QStringLiteral("12"));
    }
}

} // namespace
