// The ticket-sale screen driven the way a cashier does: taps on buttons, grid
// cells, cards and keypad keys found by their names, the dialogs answered
// while they are on screen. What counts is what the terminal stored, printed
// and sent.
#include "SaleFixture.h"

#include "app/Tavo.PDV.Principal.View.h"
#include "config/Tavo.PDV.Config.h"
#include "framework/Tavo.Clock.h"
#include "reportengine/PdfProbe.h"
#include "sales/Tavo.PDV.Calc.View.h"
#include "sales/Tavo.PDV.Promoter.Edicao.View.h"
#include "ui/Tavo.PDV.Valor.View.h"
#include "sales/Tavo.PDV.Venda.CTR.h"
#include "sales/Tavo.PDV.Venda.View.h"
#include "sales/Tavo.PDV.VendaWizard.View.h"
#include "cash/Tavo.PDV.Caixa.CTR.h"
#include "store/Tavo.PDV.Database.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "support/CupsPdfQueue.h"
#include "support/InternetSwitch.h"
#include "support/LocalSeed.h"
#include "support/ModalDialogs.h"
#include "support/SaleScreenDriver.h"
#include "support/TerminalFixture.h"
#include "support/WaitUntil.h"
#include "sync/Tavo.PDV.Synchronize.h"
#include "ui/Tavo.CardView.h"
#include "ui/Tavo.Grid.h"
#include "ui/Tavo.Platform.h"
#include "ui/Tavo.Report.PrintService.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tavo;
using test::Column;
using test::Count;
using ::testing::HasSubstr;

namespace {

// The negative-change warning, kept whole because the finishing test compares the shown texts with
// a list holding only this one.
const QString kTrocoNegativo =
    QStringLiteral("ATENÇÃO! Verifique o valor do troco, pois ele deve ser igual ou maior que 0 (zero)!");

using test::OnModal;
using test::RowOf;
using test::Tap;

// Drives one ticket sale screen: the shared driver, and the ticket page's
// and the payment page's own widgets.
class Screen : public test::SaleScreenDriver<TPDVVendaView> {
public:
    using SaleScreenDriver::SaleScreenDriver;

    // Chooses (or unchooses) a ticket type: its select button, or its card.
    void toggleTicket(qint64 ingId)
    {
        // A ticket list shown as cards is tapped at the card's centre and the method returns; only
        // when no card view exists is the list taken to be a grid, where the tap goes to the row's
        // select-button cell.
        if (auto* cards = view()->findChild<TTavoCardView*>(QStringLiteral("GrdIngressos"))) {
            // The row is looked up by ING_ID in the list's model, so the test does not depend on
            // the order in which the types are listed.
            const int row = RowOf(*cards->GridModel(), "ING_ID", ingId);
            ASSERT_GE(row, 0) << "ticket type " << ingId;
            QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, cards->CardCenter(row));
            return;
        }
        auto* grid = child<TTavoGrid>("GrdIngressos");
        const int row = RowOf(*grid->GridModel(), "ING_ID", ingId);
        ASSERT_GE(row, 0) << "ticket type " << ingId;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellCenter(QStringLiteral("BtnSelecionar"), row));
    }

    // Reads the choice from the controller's sold-ticket rows (ING_SELECIONADO equal to 1), not
    // from the widgets, so it works the same for cards and grids.
    QList<qint64> chosenTickets() const
    {
        QList<qint64> ids;
        for (const TTavoRow& row : view()->Controller().IngressoVendido().Rows())
            if (row.AsInteger(QStringLiteral("ING_SELECIONADO")) == 1)
                ids << row.AsInt64(QStringLiteral("ING_ID"));
        return ids;
    }

    // The plus or minus button of the purchase line of `ingId`.
    void line(qint64 ingId, const char* button)
    {
        auto* grid = child<TTavoGrid>("GrdVendaItens");
        // Purchase lines are found by VEI_ING_ID; `button` names the grid column whose cell is
        // clicked, such as BtnAdicionarQtde or BtnRemoverQtde.
        const int row = RowOf(*grid->GridModel(), "VEI_ING_ID", ingId);
        ASSERT_GE(row, 0) << "line " << ingId;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellCenter(QLatin1String(button), row));
    }
    int quantity(qint64 ingId) const
    {
        auto* grid = child<TTavoGrid>("GrdVendaItens");
        const int row = RowOf(*grid->GridModel(), "VEI_ING_ID", ingId);
        // Gives -1 when the type has no purchase line, so a missing line cannot pass for a
        // quantity.
        return row < 0 ? -1 : grid->GridModel()->Row(row)->AsInteger(QStringLiteral("VEI_QTDE"));
    }

    // Picks a promoter in the list, as a finger does: open it, tap the row.
    void choosePromoter(const QString& nome)
    {
        auto* combo = child<QComboBox>("CmbPromoter");
        const int index = combo->findText(nome);
        ASSERT_GE(index, 0) << nome.toStdString();
        // The popup is opened first; the combo's view must be a table view, or the assertion stops
        // the method.
        combo->showPopup();
        auto* list = qobject_cast<QTableView*>(combo->view());
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(test::waitUntil([list] { return list->isVisible(); }));
        const QModelIndex item = combo->model()->index(index, 0);
        // Scrolling brings the row into view, so its visualRect centre is on screen and can be
        // tapped.
        list->scrollTo(item);
        // The list ignores the release of the tap that opened it for a short
        // while; a finger that taps again gets its row.
        EXPECT_TRUE(test::waitUntil([&] {
            // Taps only while the popup is up: once the row is taken the popup closes, and the
            // loop then just waits for the current index to match.
            if (list->isVisible())
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
            return combo->currentIndex() == index && !list->isVisible();
        }));
    }
};

// Opens the sale screen as the main window would, on a screen `largura`
// pixels wide, `altura` high; `notificar` is the cash banner's refresh.
std::unique_ptr<Screen> OpenScreen(int largura = 1366, int altura = 768, std::function<void()> notificar = {})
{
    // The screen width is set before the view is constructed; the fixtures' tear-downs put it back
    // to 0.
    SetLarguraDaTela(largura);
    auto* view = new TPDVVendaView(std::move(notificar));
    view->resize(largura, altura);
    view->show();
    // EXPECT rather than ASSERT, because this function returns a value and a fatal assertion
    // cannot be used in it.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
    return std::make_unique<Screen>(view);
}

// A printed text with its line breaks and runs of blanks folded into one blank.
QString Folded(QString text)
{
    // For example "Via do Cliente\n  VIP" becomes "Via do Cliente VIP", so HasSubstr can match
    // text that the PDF splits over lines.
    return text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
}

// Whether an image holds a picture rather than one flat colour.
int Colours(const QImage& image)
{
    // Counts the distinct colours among every third pixel in each direction: a 1366 by 768 grab
    // samples 456 by 256 pixels. The tests take a count above 20 to mean the page is not blank.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

// ------------------------------------------------ against the central service

// A web point of sale bound to the simulator (promoter point, cash register
// required), with its catalogue downloaded on 10/12/2026: event 101 "Festival
// Viola Caipira 2027" (with a map) sells 1001 "Pista - 1º Lote" (80,00, one
// copy) and 1002 "Área VIP" (180,00, two copies); event 102 "Noite do Samba
// com Grupo Raiz" (no map) sells 1101 "Inteira" (60,00) and 1102 "Mesa para
// 4" (320,00, two copies).
class SaleScreen : public test::TerminalFixture {
protected:
    void SetUp() override
    {
        TerminalFixture::SetUp();
        // The clock is pinned before the catalogue is synced, so every test starts at the same
        // moment.
        Clock::setFixed(QDateTime(QDate(2026, 12, 10), QTime(10, 0)));
        Settings(QStringLiteral("Termica"));
        bind(WebKey());
        SyncEventos();
        test::SeedPromoter(1, QStringLiteral("JOANA DAS DORES"), QStringLiteral("529.982.247-25"));
        // Sale output (printed files and wait-window texts) goes to the "jobs" folder under the
        // fixture's folder.
        m_sale = std::make_unique<test::ScopedSaleOutput>(filePath(QStringLiteral("jobs")));
        // Requests made while binding and syncing are dropped, so the simulator's Vendas() and
        // Caixas() later hold only what the test itself sent.
        m_sim.ClearRequests();
    }
    void TearDown() override
    {
        // The screen goes before the sale output it may print into; then the width override is
        // cleared and the synchronizer stopped before the terminal fixture is torn down.
        m_screen.reset();
        m_sale.reset();
        SetLarguraDaTela(0);
        TPDVAutoSynchronize::GetInstance().Stop();
        TerminalFixture::TearDown();
    }

    void Settings(const QString& printer, const QString& extra = {})
    {
        // Receipts are on unless `extra` overrides them: it is written after PDV.Comprovante=Sim,
        // and the quick-purchase test passes PDV.Comprovante=Nao and expects no receipt.
        programFolder().write(QStringLiteral("TavoPDV.properties"),
                              (QStringLiteral("PDV.Printer=") + printer + QStringLiteral("\nPDV.Comprovante=Sim\n") +
                               extra)
                                  .toUtf8());
        // Resets the cached configuration, so the file just written is what the next read of the
        // settings gets.
        TPDVConfig::Reset();
    }

    QString banner(TPDVPrincipalView& window) const
    {
        return window.findChild<QLabel*>(QStringLiteral("LblCaixaMsg"))->text();
    }

    Screen& open(TPDVPrincipalView& window, int largura = 1366)
    {
        // The notifier lets the sale view refresh the main window's cash banner, which is how the
        // banner changes once the cash is opened.
        m_screen = OpenScreen(largura, 768, [&window] { window.NotificarAlteracaoCaixa(); });
        return *m_screen;
    }

    std::unique_ptr<test::ScopedSaleOutput> m_sale;
    test::ScopedScriptedMessages m_messages;
    std::unique_ptr<Screen> m_screen;
};

TEST_F(SaleScreen, NormalPurchaseFromEventToPrintedAndSentTickets)
{
    // The test is skipped unless a CUPS-PDF queue is available; the printer setting names that
    // queue.
    test::CupsPdfQueue queue;
    TAVO_REQUIRE_PRINT_QUEUE(queue);
    Settings(queue.name());
    ReportPrintService service;
    // Tickets and the receipt go through the real print service to the queue, not to the fixture's
    // file output.
    ReportOutput::install(&service);

    TPDVPrincipalView window;
    // Refreshes the banner once before the sale screen opens, so it shows the closed state.
    window.NotificarAlteracaoCaixa();
    EXPECT_EQ(banner(window), QStringLiteral("TODOS OS EVENTO(S) COM CAIXA FECHADO"));
    Screen& s = open(window);
    EXPECT_EQ(s.view()->windowTitle(), QStringLiteral("Venda de Ingressos"));
    EXPECT_EQ(s.page(), QStringLiteral("TabEvento"));

    // The event's cash register is closed: the cash page comes first, and its
    // "Próximo" waits for an opening.
    s.chooseEvent(101);
    EXPECT_EQ(s.page(), QStringLiteral("TabCaixa"));
    EXPECT_EQ(s.child<QGroupBox>("cxGroupBox2")->title(), QStringLiteral("Caixa do Evento Festival Viola Caipira 2027"));
    EXPECT_EQ(s.child<QPushButton>("BtnAberturaCaixa")->text(),
              QStringLiteral("Abertura de Caixa Festival Viola Caipira 2027"));
    EXPECT_TRUE(s.tabShown("TabMapa")) << "event 101 has a map";
    EXPECT_FALSE(s.enabled("BtnProximoCaixa"));
    // The handler is registered before the tap that opens the modal; the flag it returns is set
    // once the dialog has been answered.
    auto cancelled = OnModal<TPDVValorView>([](TPDVValorView& dialog) { Tap(dialog, {"BtnCancelar"}); });
    s.tap({"BtnAberturaCaixa"});
    EXPECT_TRUE(*cancelled);
    EXPECT_FALSE(s.enabled("BtnProximoCaixa")) << "nothing opened";
    // Keys 1, 0, 0 open the cash with 100 for "ana", which is stored upper-cased as "ABERTURA
    // CAIXA: ANA 100".
    s.openCash({"Btn1", "Btn0", "Btn0"}, QStringLiteral("ana"));
    EXPECT_TRUE(s.enabled("BtnProximoCaixa"));
    EXPECT_FALSE(s.enabled("BtnAberturaCaixa"));
    EXPECT_EQ(banner(window), QStringLiteral("EVENTO(S) COM CAIXA EM ABERTO"));

    // With the cash open, "Anterior" on the tickets goes straight to the events.
    s.tap({"BtnProximoCaixa"});
    EXPECT_EQ(s.page(), QStringLiteral("TabIngresso"));
    s.tap({"BtnAnteriorIngresso"});
    EXPECT_EQ(s.page(), QStringLiteral("TabEvento"));
    EXPECT_FALSE(s.tabShown("TabCaixa"));
    s.chooseEvent(101);
    EXPECT_EQ(s.page(), QStringLiteral("TabIngresso"));

    // The map can be looked at from the step and left through the step's tab.
    QTabWidget* tabs = s.pages();
    tabs->setCurrentWidget(s.child("TabMapa"));
    EXPECT_FALSE(s.child<QLabel>("TabMapa")->pixmap().isNull());
    // While a step page is shown, the earlier event tab cannot be selected directly.
    EXPECT_FALSE(tabs->isTabEnabled(tabs->indexOf(s.child("TabEvento"))));
    tabs->setCurrentWidget(s.child("TabIngresso"));

    s.toggleTicket(1001);
    s.toggleTicket(1002);
    s.tap({"BtnProximoIngresso"});
    EXPECT_EQ(s.page(), QStringLiteral("TabInfo"));
    EXPECT_EQ(s.child<QGroupBox>("GbInfoCompra")->title(),
              QStringLiteral("Evento: Festival Viola Caipira 2027 (Parque Agropecuário de Goiânia)"));
    // Plus on 1001 gives two Pista at 80 and one VIP at 180: 2 × 80 + 180 = 340.
    s.line(1001, "BtnAdicionarQtde");
    EXPECT_EQ(s.text("EdtValorTotal"), QStringLiteral("R$ 340,00"));
    ASSERT_TRUE(s.child("GbPromoter")->isVisible()) << "a promoter point of sale";
    s.choosePromoter(QStringLiteral("JOANA DAS DORES"));
    // 400 typed against 340 leaves 60 in change.
    s.tap({"Btn4", "Btn0", "Btn0"});
    EXPECT_EQ(s.text("EdtValorPago"), QStringLiteral("R$ 400,00"));
    EXPECT_EQ(s.text("EdtValorTroco"), QStringLiteral("R$ 60,00"));

    // The answer is queued before the tap because the confirmation question is modal.
    m_messages->answerYes();
    s.tap({"BtnFinalizar"});
    ASSERT_EQ(m_messages->questions().size(), 1u);
    EXPECT_EQ(m_messages->questions()[0].Text,
              QStringLiteral("Confira os dados antes da finalização: \r\n\r\nEvento: Festival Viola Caipira 2027\r\n"
                             "Local: Parque Agropecuário de Goiânia\r\nR$ Valor Total: 340,00\r\n\r\n"
                             "Você confirma esta operação?"));
    EXPECT_EQ(m_messages->questions()[0].DefaultButton, TAnswer::No);
    EXPECT_TRUE(s.closed()) << "normal mode closes after the purchase";
    // From here on, anything printed goes to the fixture's file output instead of the CUPS queue.
    ReportOutput::install(&m_sale->Output());
    EXPECT_TRUE(m_messages->texts().isEmpty()) << m_messages->texts().join(u'|').toStdString();

    // Three tickets in one purchase, credited to the promoter, printed and sent.
    EXPECT_EQ(Column(QStringLiteral("SELECT VEN_ING_ID || ' ' || VEN_TIPO || ' ' || VEN_VALOR || ' ' || "
                                    "VEN_PROMOTER_NOME || ' ' || VEN_IMPRESSA || VEN_ONLINE FROM VENDA ORDER BY VEN_ID")),
              (QStringList{"1001 Normal 80 JOANA DAS DORES SS", "1001 Normal 80 JOANA DAS DORES SS",
                           "1002 Normal 180 JOANA DAS DORES SS"}));
    EXPECT_EQ(Column(QStringLiteral("SELECT CAX_HISTORICO || ' ' || CAX_VALOR || ' ' || CAX_ONLINE FROM CAIXA "
                                    "WHERE CAX_EVE_ID = 101 ORDER BY CAX_ID")),
              (QStringList{"ABERTURA CAIXA: ANA 100 S", "PISTA - 1º LOTE (NORMAL) 80 S", "PISTA - 1º LOTE (NORMAL) 80 S",
                           "ÁREA VIP (NORMAL) 180 S"}));
    // Sales print highest ID first, each ticket's copies in order: VIP (ID 3) twice, then Pista ID
    // 2 and ID 1, then the promoter's receipt.
    const QStringList pdfs = queue.waitForPdfs(5);
    ASSERT_EQ(pdfs.size(), 5) << "VIP twice, Pista once per ticket, then the receipt";
    QStringList printed;
    for (const QString& pdf : pdfs)
        printed << Folded(test::PdfProbe::ofFile(pdf).text);
    EXPECT_THAT(printed[0].toStdString(), HasSubstr("Via do Cliente VIP R$ 180,00"));
    EXPECT_THAT(printed[0].toStdString(), HasSubstr("Ingresso: 1002|ID:3"));
    EXPECT_THAT(printed[1].toStdString(), HasSubstr("Via da Portaria VIP"));
    EXPECT_THAT(printed[2].toStdString(), HasSubstr("Ingresso: 1001|ID:2"));
    EXPECT_THAT(printed[3].toStdString(), HasSubstr("Ingresso: 1001|ID:1"));
    EXPECT_THAT(printed[4].toStdString(), HasSubstr("JOANA DAS DORES")) << "the promoter's receipt";
    // Index 0 is the first wait-window text of the finish and index 3 the synchronization that
    // follows it.
    EXPECT_EQ(m_sale->waitTexts.value(0), QStringLiteral("Finalizando e Imprimindo..."));
    EXPECT_EQ(m_sale->waitTexts.value(3), QStringLiteral("Sincronizando todos os dados..."));

    QStringList sent;
    for (const auto& venda : m_sim.Vendas())
        sent << venda.toObject()[QStringLiteral("ean")].toString();
    // The simulator received the sales in stored order, each under its stored EAN.
    EXPECT_EQ(sent, Column(QStringLiteral("SELECT VEN_EAN FROM VENDA ORDER BY VEN_ID")));
    EXPECT_EQ(m_sim.Caixas().size(), 4) << "the opening and the three credits";
}

TEST_F(SaleScreen, QuickPurchasesFollowOneAnotherWithTheEventAndThePromoterKept)
{
    Settings(QStringLiteral("Termica"), QStringLiteral("PDV.TipoVenda=Rapida\nPDV.Comprovante=Nao\n"));
    TPDVPrincipalView window;
    Screen& s = open(window);
    ASSERT_TRUE(s.view()->IsVendaRapida());

    s.chooseEvent(102);
    EXPECT_FALSE(s.tabShown("TabMapa")) << "event 102 has no map";
    EXPECT_EQ(s.page(), QStringLiteral("TabCaixa"));
    // 50 opens the cash without an operator name.
    s.openCash({"Btn5", "Btn0"}, QString());
    s.tap({"BtnProximoCaixa"});

    auto* cards = s.child<TTavoCardView>("GrdIngressos");
    s.toggleTicket(1101);
    s.toggleTicket(1102);
    EXPECT_TRUE(cards->GridModel()->IsChosen(RowOf(*cards->GridModel(), "ING_ID", 1101)));
    s.tap({"BtnProximoIngresso"});
    // Two Inteira at 60 plus one Mesa at 320 total 440; with 500 paid, the change is 60.
    s.line(1101, "BtnAdicionarQtde");
    s.choosePromoter(QStringLiteral("JOANA DAS DORES"));
    s.tap({"Btn5", "Btn0", "Btn0"});
    EXPECT_EQ(s.text("EdtValorTotal"), QStringLiteral("R$ 440,00"));
    EXPECT_EQ(s.text("EdtValorTroco"), QStringLiteral("R$ 60,00"));
    s.tap({"BtnFinalizar"});

    // No question; back to the tickets with nothing chosen and nothing paid.
    EXPECT_TRUE(m_messages->questions().empty());
    ASSERT_NE(s.view(), nullptr);
    EXPECT_EQ(s.page(), QStringLiteral("TabIngresso"));
    EXPECT_TRUE(s.chosenTickets().isEmpty());
    EXPECT_EQ(s.text("EdtValorPago"), QStringLiteral("R$ 0,00"));
    EXPECT_EQ(s.text("EdtValorTroco"), QStringLiteral("R$ 0,00"));
    EXPECT_EQ(s.child<QComboBox>("CmbPromoter")->currentText(), QStringLiteral("JOANA DAS DORES"));

    // The next purchase, nothing typed as paid: the same event and promoter.
    s.toggleTicket(1101);
    s.tap({"BtnProximoIngresso"});
    EXPECT_EQ(s.text("EdtValorTotal"), QStringLiteral("R$ 60,00"));
    // Nothing typed as paid does not block finishing: the change is not negative.
    s.tap({"BtnFinalizar"});
    EXPECT_EQ(s.page(), QStringLiteral("TabIngresso"));
    EXPECT_TRUE(m_messages->texts().isEmpty()) << m_messages->texts().join(u'|').toStdString();

    EXPECT_EQ(Column(QStringLiteral("SELECT VEN_EVE_ID || ' ' || VEN_ING_ID || ' ' || VEN_VALOR || ' ' || "
                                    "VEN_PROMOTER_CPF || ' ' || VEN_IMPRESSA || VEN_ONLINE FROM VENDA ORDER BY VEN_ID")),
              (QStringList{"102 1101 60 529.982.247-25 SS", "102 1101 60 529.982.247-25 SS",
                           "102 1102 320 529.982.247-25 SS", "102 1101 60 529.982.247-25 SS"}));
    // The opening is excluded, so the 4 credits are one per ticket sold.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CAIXA WHERE CAX_EVE_ID = 102 AND CAX_TIPO = 1 AND "
                                   "CAX_HISTORICO NOT LIKE 'ABERTURA%'")),
              4);
    const QStringList files = m_sale->Output().files();
    // First purchase: two Mesa copies plus one copy of each of two Inteira (4); the second
    // purchase's Inteira is the fifth file, sale ID 4.
    ASSERT_EQ(files.size(), 5) << "Mesa twice, Inteira once per ticket";
    EXPECT_THAT(Folded(test::PdfProbe::ofFile(files[4]).text).toStdString(), HasSubstr("Ingresso: 1101|ID:4"));
    EXPECT_EQ(m_sim.Vendas().size(), 4);
}

// --------------------------------------------------------- the screen's rules

// A point of sale (7) whose cash register need not be open, with event 30
// "Rock na Praça" selling 45 "Pista" at 10,00 and 46 "Camarote" at 20,00,
// and a cancelled event 31; no internet, so nothing is sent.
class SaleScreenRules : public test::SaleFixture {
protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        // With the internet switched off, finished sales are stored but not sent.
        m_internet.set(false);
        Settings(QStringLiteral("PDV.Comprovante=Nao\n"));
        // The point of sale needs no open cash register and shows the promoter group; Refresh
        // reloads the point-of-sale data so the changes apply.
        TPDVDatabase::Connection().exec(
            QStringLiteral("UPDATE PONTO_VENDA SET POV_CAIXA_OBRIGATORIO = 0, POV_PROMOTER = 1 WHERE POV_ID = 7"));
        PontoVendaBC().Refresh();
        // The types have only a full price: 10 and 20.
        test::SeedTipo(45, 30, QStringLiteral("Pista"), test::Reais(10), Currency(), Currency());
        test::SeedTipo(46, 30, QStringLiteral("Camarote"), test::Reais(20), Currency(), Currency());
        test::SeedEvento(31, 1, QStringLiteral("Show Cancelado"));
        // Event 31 exists but is cancelled, for the test that checks only open events can be
        // chosen.
        TPDVDatabase::Connection().exec(QStringLiteral("UPDATE EVENTO SET EVE_SITUACAO = 'Cancelado' WHERE EVE_ID = 31"));
    }
    void TearDown() override
    {
        m_screen.reset();
        SetLarguraDaTela(0);
        SaleFixture::TearDown();
    }

    Screen& open(int largura = 1366)
    {
        m_screen = OpenScreen(largura);
        return *m_screen;
    }
    // Event 30, the ticket types given, on to the payment page.
    Screen& toPayment(std::initializer_list<qint64> tipos, int largura = 1366)
    {
        // Opens a fresh screen, replacing any screen left from an earlier loop pass.
        Screen& s = open(largura);
        s.chooseEvent(30);
        for (qint64 tipo : tipos)
            s.toggleTicket(tipo);
        s.tap({"BtnProximoIngresso"});
        EXPECT_EQ(s.page(), QStringLiteral("TabInfo"));
        return s;
    }
    static int Vendas() { return Count(QStringLiteral("SELECT COUNT(*) FROM VENDA")); }

    test::InternetSwitch m_internet;
    std::unique_ptr<Screen> m_screen;
};

TEST_F(SaleScreenRules, PlusMinusAndChangeFollowTheLinesAndThePaidAmount)
{
    // 10 + 20 = 30; 50 paid gives 20 change, and each quantity change below recomputes it: with
    // two Pista, 40 leaves 10.
    Screen& s = toPayment({45, 46});
    EXPECT_EQ(s.text("EdtValorTotal"), QStringLiteral("R$ 30,00"));
    s.tap({"Btn5", "Btn0"});
    EXPECT_EQ(s.text("EdtValorTroco"), QStringLiteral("R$ 20,00"));

    s.line(45, "BtnAdicionarQtde");
    EXPECT_EQ(s.quantity(45), 2);
    EXPECT_EQ(s.text("EdtValorTotal"), QStringLiteral("R$ 40,00"));
    EXPECT_EQ(s.text("EdtValorTroco"), QStringLiteral("R$ 10,00"));

    // A line cannot go below one ticket.
    s.line(46, "BtnRemoverQtde");
    EXPECT_EQ(s.quantity(46), 1) << "minus at 1 does nothing";
    EXPECT_EQ(s.text("EdtValorTotal"), QStringLiteral("R$ 40,00"));
    EXPECT_EQ(s.text("EdtValorTroco"), QStringLiteral("R$ 10,00"));

    s.line(45, "BtnRemoverQtde");
    EXPECT_EQ(s.quantity(45), 1);
    EXPECT_EQ(s.text("EdtValorTotal"), QStringLiteral("R$ 30,00"));
    EXPECT_EQ(s.text("EdtValorTroco"), QStringLiteral("R$ 20,00"));

    // "C" clears paid and change; a new total leaves an empty change alone.
    s.tap({"BtnC"});
    s.line(46, "BtnAdicionarQtde");
    EXPECT_EQ(s.text("EdtValorPago"), QStringLiteral("R$ 0,00"));
    EXPECT_EQ(s.text("EdtValorTroco"), QStringLiteral("R$ 0,00"));
    EXPECT_EQ(s.text("EdtValorTotal"), QStringLiteral("R$ 50,00"));
    // "," then a quantity change: the next digit starts a whole amount.
    s.tap({"BtnVirgula"});
    s.line(46, "BtnRemoverQtde");
    s.tap({"Btn3", "Btn0"});
    EXPECT_EQ(s.text("EdtValorPago"), QStringLiteral("R$ 30,00"));
    EXPECT_EQ(s.text("EdtValorTroco"), QStringLiteral("R$ 0,00"));

    // Back to the tickets: paid and change go, the choice stays.
    s.tap({"BtnAnteriorInfo"});
    EXPECT_EQ(s.page(), QStringLiteral("TabIngresso"));
    EXPECT_EQ(s.chosenTickets(), (QList<qint64>{45, 46}));
    s.tap({"BtnProximoIngresso"});
    EXPECT_EQ(s.text("EdtValorPago"), QStringLiteral("R$ 0,00"));
    // Going back and forward again rebuilds the lines at one each: 10 + 20.
    EXPECT_EQ(s.text("EdtValorTotal"), QStringLiteral("R$ 30,00")) << "the lines start again at one each";
}

TEST_F(SaleScreenRules, ChoicesAreLostWhenGoingBackToTheEvents)
{
    Screen& s = open();
    s.chooseEvent(30);
    s.toggleTicket(45);
    s.toggleTicket(46);
    s.toggleTicket(46);
    // The second tap on 46 unchooses it, leaving only 45.
    EXPECT_EQ(s.chosenTickets(), QList<qint64>{45}) << "a second tap unchooses";
    s.tap({"BtnAnteriorIngresso"});
    EXPECT_EQ(s.page(), QStringLiteral("TabEvento"));
    s.chooseEvent(30);
    // Choosing the event again starts with no ticket chosen.
    EXPECT_TRUE(s.chosenTickets().isEmpty());
    s.tap({"BtnProximoIngresso"});
    EXPECT_EQ(m_messages->lastText(), QStringLiteral("ATENÇÃO! Você deve selecionar um ingresso ***Ativo***!"));
    EXPECT_EQ(s.page(), QStringLiteral("TabIngresso"));
}

TEST_F(SaleScreenRules, StepsRefuseWhatCannotBeSoldWithTheirWarnings)
{
    // Type 46 is sold out, so going past the ticket page must refuse it.
    TPDVDatabase::Connection().exec(QStringLiteral("UPDATE INGRESSO SET ING_SITUACAO = 'Esgotado' WHERE ING_ID = 46"));
    Screen& s = open();
    EXPECT_FALSE(s.tabShown("TabCaixa")) << "this point of sale needs no open cash";
    s.chooseEvent(31);
    EXPECT_EQ(m_messages->lastText(), QStringLiteral("ATENÇÃO! Você deve selecionar um evento ***Aberto***!"));
    EXPECT_EQ(m_messages->messages().back().Severity, TSeverity::Warning);
    EXPECT_EQ(s.page(), QStringLiteral("TabEvento"));

    s.chooseEvent(30);
    EXPECT_EQ(s.page(), QStringLiteral("TabIngresso"));
    s.toggleTicket(45);
    s.toggleTicket(46);
    s.tap({"BtnProximoIngresso"});
    EXPECT_EQ(m_messages->lastText(), QStringLiteral("ATENÇÃO! Camarote está ***Esgotado***"));
    EXPECT_EQ(s.page(), QStringLiteral("TabIngresso"));
    s.toggleTicket(46);
    s.tap({"BtnProximoIngresso"});
    EXPECT_EQ(s.page(), QStringLiteral("TabInfo"));
    // One warning for the cancelled event and one for the sold-out type; the last tap adds none.
    EXPECT_EQ(m_messages->messages().size(), 2u);
}

TEST_F(SaleScreenRules, OnlyANegativeChangeBlocksFinishing)
{
    const struct {
        const char* caso;
        std::vector<const char*> keys;
        bool blocked;
    } cases[] = {
        {"paid below the total", {"Btn2", "Btn9"}, true},
        {"nothing typed", {}, false},
        {"paid exactly", {"Btn3", "Btn0"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caso);
        m_messages->clear();
        const int before = Vendas();
        // Each case opens its own screen at a total of 30, so 29 is short, 30 is exact and nothing
        // typed is allowed.
        Screen& s = toPayment({45, 46});
        for (const char* key : c.keys)
            s.tap({key});
        // The confirmation is answered only where finishing should reach it; a blocked finish asks
        // nothing.
        if (!c.blocked)
            m_messages->answerYes();
        s.tap({"BtnFinalizar"});
        if (c.blocked) {
            EXPECT_EQ(m_messages->texts(), QStringList{kTrocoNegativo});
            EXPECT_TRUE(m_messages->questions().empty());
            EXPECT_EQ(s.page(), QStringLiteral("TabInfo"));
            EXPECT_EQ(Vendas(), before);
        } else {
            EXPECT_TRUE(s.closed());
            EXPECT_TRUE(m_messages->texts().isEmpty());
            // Pista and Camarote: two sales stored.
            EXPECT_EQ(Vendas(), before + 2);
        }
    }
}

TEST_F(SaleScreenRules, NarrowScreensTypeThePaidAmountInTheCalculator)
{
    {
        // At 1025 pixels the keypad box is on the page and the calculator button is hidden; at
        // 1024 it is the other way round.
        Screen& wide = toPayment({45}, 1025);
        EXPECT_TRUE(wide.child("GbCalc")->isVisible());
        EXPECT_FALSE(wide.child("BtnCalc")->isVisible());
    }
    Screen& s = toPayment({45, 46}, 1024);
    EXPECT_FALSE(s.child("GbCalc")->isVisible());
    ASSERT_TRUE(s.child("BtnCalc")->isVisible());

    // Typing 50 in the calculator and confirming gives 50 paid and 20 change on a total of 30.
    auto typed = OnModal<TPDVCalcView>([](TPDVCalcView& calc) { Tap(calc, {"Btn5", "Btn0", "BtnCalc"}); });
    s.tap({"BtnCalc"});
    EXPECT_TRUE(*typed);
    EXPECT_EQ(s.text("EdtValorPago"), QStringLiteral("R$ 50,00"));
    EXPECT_EQ(s.text("EdtValorTroco"), QStringLiteral("R$ 20,00"));

    // Cancelling the calculator leaves paid and change at zero; the 9 typed in it is dropped.
    auto cancelled = OnModal<TPDVCalcView>([](TPDVCalcView& calc) { Tap(calc, {"Btn9", "BtnCancelar"}); });
    s.tap({"BtnCalc"});
    EXPECT_TRUE(*cancelled);
    EXPECT_EQ(s.text("EdtValorPago"), QStringLiteral("R$ 0,00"));
    EXPECT_EQ(s.text("EdtValorTroco"), QStringLiteral("R$ 0,00"));
}

TEST_F(SaleScreenRules, ANewPromoterIsRegisteredChosenAndCredited)
{
    Screen& s = toPayment({45});
    auto saved = OnModal<TPDVPromoterEdicaoView>([](TPDVPromoterEdicaoView& dialog) {
        // The name is typed in lower case and the CPF as bare digits; the stored and shown values
        // are upper-cased and formatted.
        QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("EdtNome")), QStringLiteral("maria lima"));
        QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("EdtCpf")), QStringLiteral("52998224725"));
        Tap(dialog, {"BtnSalvar"});
    });
    s.tap({"BtnNovoPromoter"});
    ASSERT_TRUE(*saved);
    EXPECT_EQ(s.child<QComboBox>("CmbPromoter")->currentText(), QStringLiteral("MARIA LIMA"));

    m_messages->answerYes();
    s.tap({"BtnFinalizar"});
    EXPECT_TRUE(s.closed());
    EXPECT_EQ(Column(QStringLiteral("SELECT VEN_PROMOTER_NOME || ' ' || VEN_PROMOTER_CPF FROM VENDA")),
              QStringList{"MARIA LIMA 529.982.247-25"});
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PROMOTER")), 1);
}

TEST_F(SaleScreenRules, PromoterGroupOnlyOnPromoterPointsAndItsChoiceCanBeUndone)
{
    test::SeedPromoter(5, QStringLiteral("ANA PROMOTORA"), QStringLiteral("111.444.777-35"));
    {
        Screen& s = toPayment({45});
        EXPECT_TRUE(s.child("GbPromoter")->isVisible());
        // Choosing "Sem promoter" after a promoter undoes the choice: the sale stores an empty
        // promoter name.
        s.choosePromoter(QStringLiteral("ANA PROMOTORA"));
        s.choosePromoter(QStringLiteral("Sem promoter"));
        m_messages->answerYes();
        s.tap({"BtnFinalizar"});
        EXPECT_TRUE(s.closed());
        EXPECT_EQ(Column(QStringLiteral("SELECT VEN_PROMOTER_NOME FROM VENDA")), QStringList{""});
    }
    // With the point-of-sale promoter flag cleared and reloaded, a new screen hides the promoter
    // group.
    TPDVDatabase::Connection().exec(QStringLiteral("UPDATE PONTO_VENDA SET POV_PROMOTER = 0 WHERE POV_ID = 7"));
    PontoVendaBC().Refresh();
    Screen& s = toPayment({45});
    EXPECT_FALSE(s.child("GbPromoter")->isVisible());
}

TEST_F(SaleScreenRules, AFailedFinishIsShownAndASaleStoredIsNotToBeRepeated)
{
    // The refusing output wraps the fixture's output and, as used in the second case, fails the
    // second job; it is installed only in that case.
    test::RefusingOutput refusing(Output(), 2);
    const struct {
        const char* caso;
        std::function<void()> breakIt;
        const char* message;
        int stored;
    } cases[] = {
        {"the purchase is not stored",
         [] {
             // The trigger aborts every insert into VENDA, so the purchase and its cash credits
             // are stored in neither table.
             TPDVDatabase::Connection().exec(QStringLiteral(
                 "CREATE TRIGGER FALHA BEFORE INSERT ON VENDA BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
         },
         "ATENÇÃO! Ocorreu um erro ao finalizar a venda. Repita o processo de venda. Erro: ", 0},
        {"the printer refuses the second ticket",
         [&refusing] {
             // The trigger is dropped so the second case stores its sales, and only printing
             // fails.
             TPDVDatabase::Connection().exec(QStringLiteral("DROP TRIGGER FALHA"));
             ReportOutput::install(&refusing);
         },
         "ATENÇÃO! A venda foi gravada, mas nem todos os ingressos foram impressos. Não repita a venda; os "
         "ingressos que faltam devem ser impressos pela Reimpressão. Erro: ",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caso);
        m_messages->clear();
        c.breakIt();
        Screen& s = toPayment({45});
        // Two Pista per case, so the second case stores two sales and two credits.
        s.line(45, "BtnAdicionarQtde");
        m_messages->answerYes();
        s.tap({"BtnFinalizar"});
        EXPECT_TRUE(s.closed()) << "the screen closes after the error";
        ASSERT_EQ(m_messages->messages().size(), 1u);
        EXPECT_EQ(m_messages->messages()[0].Severity, TSeverity::Error);
        EXPECT_THAT(m_messages->lastText().toStdString(), testing::StartsWith(c.message));
        EXPECT_EQ(Vendas(), c.stored);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CAIXA")), c.stored);
    }
    ReportOutput::install(&Output());
    // The highest sale prints first and is marked, and the refused second job leaves sale 1
    // unmarked.
    EXPECT_EQ(Column(QStringLiteral("SELECT VEN_IMPRESSA FROM VENDA ORDER BY VEN_ID")), (QStringList{"N", "S"}))
        << "the second ticket was printed first and marked";
}

TEST_F(SaleScreenRules, WhenOnlyTheReceiptFailsTheScreenNamesThePrintedTicketsAndAsksForNoReprint)
{
    Settings();  // receipts on: five tickets, then the receipt
    // Two Pista and three Camarote print five tickets; the sixth job, the receipt, is refused.
    test::RefusingOutput receiptRefused(Output(), 6);
    ReportOutput::install(&receiptRefused);
    Screen& s = toPayment({45, 46});
    s.line(45, "BtnAdicionarQtde");
    s.line(46, "BtnAdicionarQtde");
    s.line(46, "BtnAdicionarQtde");
    m_messages->answerYes();
    s.tap({"BtnFinalizar"});
    ReportOutput::install(&Output());

    EXPECT_TRUE(s.closed());
    ASSERT_EQ(m_messages->messages().size(), 1u);
    EXPECT_EQ(m_messages->messages()[0].Severity, TSeverity::Error);
    EXPECT_EQ(m_messages->lastText(),
              QStringLiteral("ATENÇÃO! A venda foi gravada e todos os ingressos foram impressos (2 x Pista, 3 x "
                             "Camarote); somente o comprovante não foi impresso. Não repita a venda nem reimprima os "
                             "ingressos. Erro: A impressora \"Termica\" recusou a impressão de \"Comprovante\"."));
    // Every ticket is marked printed, even though the receipt was refused.
    EXPECT_EQ(Column(QStringLiteral("SELECT VEN_IMPRESSA FROM VENDA")), QStringList(5, QStringLiteral("S")));
    EXPECT_EQ(Output().files().size(), 5) << "every ticket printed once, no receipt";
}

TEST_F(SaleScreenRules, EveryTicketListShowsThePriceTheSaleCharges)
{
    // Only a half price, only another price, and a courtesy.
    test::SeedTipo(47, 30, QStringLiteral("Meia Estudante"), Currency(), test::Reais(15), Currency());
    test::SeedTipo(48, 30, QStringLiteral("Promocional"), Currency(), Currency(), test::Reais(8));
    test::SeedTipo(49, 30, QStringLiteral("Convite"), Currency(), Currency(), Currency());
    const struct {
        qint64 tipo;
        const char* shown;
    } prices[] = {{45, "R$ 10,00"}, {47, "R$ 15,00"}, {48, "R$ 8,00"}, {49, "R$ 0,00"}};
    for (const char* mode : {"Normal", "Rapida"}) {
        SCOPED_TRACE(mode);
        Settings(QStringLiteral("PDV.Comprovante=Nao\nPDV.TipoVenda=%1\n").arg(QLatin1String(mode)));
        Screen& s = open();
        s.chooseEvent(30);
        ASSERT_EQ(s.page(), QStringLiteral("TabIngresso"));
        QWidget* list = s.child<QWidget>("GrdIngressos");
        TTavoGridModel* model = nullptr;
        // The ticket list may be cards or a grid; either way its model is read.
        if (auto* cards = qobject_cast<TTavoCardView*>(list))
            model = cards->GridModel();
        else if (auto* table = qobject_cast<TTavoGrid*>(list))
            model = table->GridModel();
        ASSERT_NE(model, nullptr);
        int valor = -1;
        // The price column is found by its caption; if several match, the last one is kept.
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->Columns()[static_cast<size_t>(c)].caption == QStringLiteral("R$ Valor"))
                valor = c;
        ASSERT_GE(valor, 0);
        for (const auto& p : prices) {
            const int row = RowOf(*model, "ING_ID", p.tipo);
            ASSERT_GE(row, 0) << p.tipo;
            EXPECT_EQ(model->data(model->index(row, valor)).toString(), QString::fromUtf8(p.shown)) << p.tipo;
        }
        // What the list shows is what the purchase totals.
        s.toggleTicket(47);
        s.toggleTicket(48);
        s.tap({"BtnProximoIngresso"});
        // Choosing 47 and 48 totals 15 + 8 = 23, the prices the list showed.
        EXPECT_EQ(s.text("EdtValorTotal"), QStringLiteral("R$ 23,00"));
        // The screen is closed so the next mode opens a new one with the new settings.
        m_screen.reset();
    }
}

TEST_F(SaleScreenRules, ASecondTapWhileThePurchaseIsFinishingSellsNothingMore)
{
    Screen& s = toPayment({45});
    // The wait window lets queued taps through before its step runs: the
    // cashier taps again once, while the first purchase is being stored.
    bool tapped = false;
    // Runs each finishing step through this runner. On its first call only (std::exchange), the
    // runner taps "Finalizar" again and calls its handler directly before the step runs.
    TPDVVendaCTR::SetForegroundRunner([&s, &tapped](const std::function<void()>& step, const QString&) {
        if (!std::exchange(tapped, true)) {
            QTest::mouseClick(s.child<QPushButton>("BtnFinalizar"), Qt::LeftButton);
            s.view()->BtnFinalizarClick();
        }
        step();
    });
    m_messages->answerYes();
    s.tap({"BtnFinalizar"});
    // Restores the default runner so later tests are not affected.
    TPDVVendaCTR::SetForegroundRunner({});
    EXPECT_EQ(m_messages->questions().size(), 1u);
    EXPECT_EQ(Vendas(), 1);
    // The second tap adds no question, sale or printed ticket to the first purchase's.
    EXPECT_EQ(Output().files().size(), 1);
    EXPECT_TRUE(s.closed());
}

// ------------------------------------------------------------------ pictures

// The main window without its first-show sequence (binding, version check,
// synchronizer): only what it shows.
class ShownMainWindow : public TPDVPrincipalView {
protected:
    // Calls QMainWindow's handler directly, skipping the window's own show handling.
    void showEvent(QShowEvent* event) override { QMainWindow::showEvent(event); }
};

// The four step pages as the cashier sees them, inside the main window on the
// usual screens, for a person to look at:
// build-test/tests/sales-pictures/TPDVVendaView-<mode>-<width>-<page>.png.
TEST_F(SaleScreen, StepPagesAreDrawnAtTheUsualScreenSizes)
{
    const QString folder = QStringLiteral(TAVO_BINARY_DIR "/tests/sales-pictures");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The platform is made to report "Termica" as the only printer for the pictures; overrides are
    // reset at the end.
    TPlatform::SetOverrides({[] { return QStringList{QStringLiteral("Termica")}; }, {}, {}});
    test::SeedPromoter(2, QStringLiteral("CARLOS REVENDEDOR"), QStringLiteral("111.444.777-35"));
    const struct {
        const char* mode;
        int largura;
    } screens[] = {{"Normal", 1366}, {"Normal", 1024}, {"Rapida", 1366}, {"Rapida", 1024}};
    for (const auto& tela : screens) {
        SCOPED_TRACE(tela.largura);
        SCOPED_TRACE(tela.mode);
        Settings(QStringLiteral("Termica"), QStringLiteral("PDV.TipoVenda=") + QLatin1String(tela.mode) + u'\n');
        SetLarguraDaTela(tela.largura);
        ShownMainWindow window;
        window.resize(tela.largura, 768);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The show sequence is bypassed, so the point of sale is applied here before the sale
        // action is triggered.
        window.ApplyPontoVenda();
        window.Action(QStringLiteral("ActVendaIngressos"))->trigger();
        ASSERT_NE(window.FindMDIChild<TPDVVendaView>(), nullptr) << m_messages->texts().join(u'|').toStdString();
        Screen s(window.FindMDIChild<TPDVVendaView>());
        // Saves a grab of the whole window at the screen size and checks that the file reads back
        // at that size. A grab of the sale view alone must have more than 20 sampled colours.
        auto save = [&](const char* page) {
            EXPECT_EQ(s.page(), QLatin1String(page));
            const QString file = QStringLiteral("%1/TPDVVendaView-%2-%3-%4.png")
                                     .arg(folder, QLatin1String(tela.mode))
                                     .arg(tela.largura)
                                     .arg(QLatin1String(page));
            QFile::remove(file);
            const QImage image = window.grab().toImage();
            EXPECT_EQ(image.size(), QSize(tela.largura, 768));
            EXPECT_TRUE(image.save(file)) << file.toStdString();
            EXPECT_EQ(QImage(file).size(), image.size()) << file.toStdString();
            EXPECT_GT(Colours(s.view()->grab().toImage()), 20) << page << " is blank";
        };
        save("TabEvento");
        s.chooseEvent(101);
        save("TabCaixa");
        {
            // The cash is opened through the controller, not the dialog. Going back and choosing
            // the event again then leads straight to the ticket page.
            TPDVCaixaCTR caixa;
            caixa.DefinirEvento(101);
            caixa.Abertura(Currency::fromCents(10000), QStringLiteral("ANA"));
        }
        s.tap({"BtnAnteriorCaixa"});
        s.chooseEvent(101);
        s.toggleTicket(1001);
        s.toggleTicket(1004);
        save("TabIngresso");
        s.tap({"BtnProximoIngresso"});
        s.line(1001, "BtnAdicionarQtde");
        s.choosePromoter(QStringLiteral("JOANA DAS DORES"));
        // The keypad is tapped only when its box is shown, that is at 1366 pixels wide; at 1024
        // the paid amount stays empty.
        if (s.child("GbCalc")->isVisible())
            s.tap({"Btn4", "Btn0", "Btn0"});
        save("TabInfo");
        // The next screen finds the cash closed again.
        TPDVCaixaCTR caixa;
        caixa.DefinirEvento(101);
        caixa.Fechamento(false);
    }
    TPlatform::ResetOverrides();
}

} // namespace
