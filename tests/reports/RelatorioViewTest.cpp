/*
 * Drives the reports screen as a cashier would and checks what it shows, what it asks and what it
 * writes back. ReportsFixture seeds the database with events, sales, cash controls and movements
 * and sets the settings. It also keeps the reports produced and the rows' report flags. Each test
 * then opens a fresh view and reaches widgets by object name. The scripted message appender
 * records every message and question and answers questions from a queue set up in advance. A
 * polling timer answers the modal release-password dialog, because a tap that opens it does not
 * return until the dialog closes.
 */
#include "reports/Tavo.PDV.Relatorio.View.h"

#include "ReportsFixture.h"
#include "framework/Tavo.Clock.h"
#include "reports/Tavo.PDV.Relatorio.CTR.h"
#include "ui/Tavo.PDV.Senha.View.h"
#include "framework/Tavo.PDV.SenhaLiberacao.h"
#include "store/Tavo.PDV.Database.h"
#include "support/ModalDialogs.h"
#include "support/ScriptedMessageAppender.h"
#include "support/WaitUntil.h"
#include "ui/Tavo.DateTimeEdit.h"
#include "ui/Tavo.Grid.h"
#include "ui/Tavo.Report.Preview.View.h"
#include "ui/Tavo.Report.PrintService.h"
#include "framework/Tavo.WindowPlacement.View.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tavo;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The reports screen driven the way a cashier does: taps on buttons, grid
// rows and check box, dates typed or picked, the pop-up menu.
class ReportsScreen : public test::ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        // The clock is fixed at day 12, 15:30:30, so "today" is day 12 and the automatic period
        // ends at at(12, 23, 59, 59).
        Clock::setFixed(at(12, 15, 30));
    }
    void TearDown() override
    {
        // m_view turns null when the view has already destroyed itself, so this deletes only a
        // view still alive. It runs before the fixture's own teardown so no open screen outlives
        // it.
        delete m_view.data();
        ReportsFixture::TearDown();
    }

    TPDVRelatorioView& open()
    {
        // Each call replaces any earlier view, so tests that loop over cases start each case on a
        // new screen on the event tab.
        delete m_view.data();
        m_view = new TPDVRelatorioView;
        m_view->resize(1024, 768);
        m_view->show();
        m_view->activateWindow();
        // Clicks and focus checks need the window exposed first; EXPECT rather than ASSERT because
        // the method must still return a reference.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_view));
        return *m_view;
    }

    template <class T = QWidget>
    T* child(const char* name) const
    {
        // The widget is looked up by object name anywhere under the view; a missing widget is
        // recorded as a failure naming it.
        T* widget = m_view ? m_view->findChild<T*>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // With no position given, QTest clicks the centre of the button.
    void tap(const char* name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }

    void tapGrid(const QString& column, int row)
    {
        auto* grid = child<TTavoGrid>("GrdEventos");
        // The grid computes the cell centre from a column name and row, so a button column such as
        // BtnRemover can be clicked like a data cell.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellCenter(column, row));
    }

    // Types into a date-and-time field, as with the keyboard.
    void type(const char* field, const QString& text)
    {
        // Clearing and then sending key clicks makes the field parse the text as typed input; an
        // empty text leaves the field blank.
        QLineEdit* edit = child<TTavoDateTimeEdit>(field)->LineEdit();
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    QStringList eventNames()
    {
        QStringList names;
        // Names come from the controller's Evento rows, not from the grid, so they reflect what
        // the data holds after removals.
        for (const TTavoRow& row : m_view->Controller().Evento().Rows())
            names << row.AsString(QStringLiteral("EVE_NOME"));
        return names;
    }

    // waitUntil polls until the QPointer becomes null, which happens only once the view object has
    // been destroyed.
    bool closed() { return test::waitUntil([this] { return m_view.isNull(); }); }

    // After a report (or the message why not) the cashier is back on the
    // report tab of the same screen.
    bool backOnTheReportTab()
    {
        // Lets the events queued while a report or message was shown run before the tab is
        // inspected.
        QApplication::processEvents();
        return !m_view.isNull() && m_view->isVisible()
               && child<QTabWidget>("PgcRelatorio")->currentWidget() == child("TabRelatorio");
    }

    // Answers the next release-password dialog: types `typed` and confirms;
    // when the dialog is still open after that, cancels it.
    void answerPassword(const QString& typed)
    {
        // A new timer replaces any earlier one. Its 10 ms ticks also fire inside the modal
        // dialog's own event loop, which is how it reaches a dialog opened by a blocking call.
        m_passwordTimer = std::make_unique<QTimer>();
        QObject::connect(m_passwordTimer.get(), &QTimer::timeout, [this, typed] {
            auto* dialog = qobject_cast<TPDVSenhaView*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopped on the first dialog found, so only one password dialog is answered per call.
            m_passwordTimer->stop();
            m_passwordAsked = true;
            dialog->findChild<QLineEdit*>(QStringLiteral("EdtSenha"))->setText(typed);
            dialog->findChild<QPushButton*>(QStringLiteral("BtnConfirmar"))->click();
            // Still visible after confirming means the password was refused; cancelling then lets
            // the blocking call return.
            if (dialog->isVisible())
                dialog->findChild<QPushButton*>(QStringLiteral("BtnCancelar"))->click();
        });
        m_passwordTimer->start(10);
    }

    void menu(const char* item)
    {
        // The action is found by object name and triggered directly, without opening the menu.
        QAction* action = m_view->PopupMenu()->findChild<QAction*>(QString::fromLatin1(item));
        ASSERT_NE(action, nullptr) << item;
        action->trigger();
    }

    QString flagsOfMovements()
    {
        QString out;
        // One character per CAIXA row 1 to 3: "011" means row 1 has CAX_RELATORIO off and rows 2
        // and 3 have it on.
        for (int id = 1; id <= 3; ++id)
            out += flag("CAIXA", "CAX_ID", "CAX_RELATORIO", id) ? u'1' : u'0';
        return out;
    }

    test::ScopedScriptedMessages m_messages;
    QPointer<TPDVRelatorioView> m_view;
    std::unique_ptr<QTimer> m_passwordTimer;
    bool m_passwordAsked = false;
};

TEST_F(ReportsScreen, OpensOnTheEventTabAndMovesToTheReportTab)
{
    // The value " sim " has spaces around it, and the automatic period below is still expected to
    // apply.
    settings("PDV.Printer=TermicaTavo\nPDV.DataAutomaticaRelatorios= sim \n");
    // An open cash control of event 20, the first row and so the current event, sets the automatic
    // start.
    controle(1, 20, at(11, 8, 30), {});
    TPDVRelatorioView& view = open();
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Relatórios"));
    auto* pages = child<QTabWidget>("PgcRelatorio");
    EXPECT_EQ(pages->currentWidget(), child("TabEvento"));
    EXPECT_EQ(pages->tabText(0), QStringLiteral("Selecione o Evento..."));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("Impressão de Relatórios..."));
    EXPECT_FALSE(pages->isTabEnabled(1));
    EXPECT_TRUE(test::waitUntil([&] { return child("CbEventos")->hasFocus(); }));
    EXPECT_EQ(eventNames(), (QStringList{QStringLiteral("Rock na Praça"), QStringLiteral("Festival de Verão")}));
    EXPECT_EQ(child<TTavoGrid>("GrdEventos")->EmptyText(), QStringLiteral("<Não existem dados para exibir>"));

    // The automatic period: from the opening of the current event's last cash control to the end of today.
    tap("BtnProximo");
    EXPECT_EQ(pages->currentWidget(), child("TabRelatorio"));
    EXPECT_FALSE(pages->isTabEnabled(0));
    EXPECT_EQ(child<TTavoDateTimeEdit>("EdtInicial")->Value(), at(11, 8, 30));
    EXPECT_EQ(child<TTavoDateTimeEdit>("EdtFinal")->Value(), at(12, 23, 59, 59));

    // Typed on the report tab, then kept when the screen returns to it with the automatic period
    // off.
    type("EdtInicial", QStringLiteral("01/12/2026 10:00"));
    tap("BtnAnterior");
    EXPECT_EQ(pages->currentWidget(), child("TabEvento"));
    EXPECT_FALSE(pages->isTabEnabled(1));
    EXPECT_TRUE(pages->isTabEnabled(0));

    // Without the automatic period the fields keep what was typed.
    settings("PDV.Printer=TermicaTavo\nPDV.DataAutomaticaRelatorios=Nao\n");
    tap("BtnProximo");
    // The final field keeps at(12, 23, 59, 59) from the earlier automatic fill.
    EXPECT_EQ(child<TTavoDateTimeEdit>("EdtInicial")->Value(), at(1, 10));
    EXPECT_EQ(child<TTavoDateTimeEdit>("EdtFinal")->Value(), at(12, 23, 59, 59));

    tap("BtnSair");
    EXPECT_TRUE(closed());
}

TEST_F(ReportsScreen, AllEventsCheckBoxClosesTheListAndReportsEveryEvent)
{
    venda(1, 10, 100, QStringLiteral("Normal"), Currency::fromCents(1000), at(9, 10));
    venda(2, 20, 200, QStringLiteral("Normal"), Currency::fromCents(2000), at(9, 11));
    open();
    auto* all = child<QCheckBox>("CbEventos");
    // Clicking near the left edge at half height lands on the box itself; three clicks check,
    // uncheck and check again.
    QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(10, all->height() / 2));
    EXPECT_TRUE(all->isChecked());
    EXPECT_FALSE(child("GrdEventos")->isEnabled());
    EXPECT_FALSE(m_view->Controller().Evento().Active());
    QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(10, all->height() / 2));
    EXPECT_TRUE(child("GrdEventos")->isEnabled());
    EXPECT_EQ(eventNames().size(), 2);

    QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(10, all->height() / 2));
    tap("BtnProximo");
    tap("BtnVisualizarVendas");
    EXPECT_TRUE(backOnTheReportTab());
    // Both sales, 10,00 and 20,00, are counted across the two events: two sales totalling 30,00.
    EXPECT_THAT(lastReportText().simplified().toStdString(), HasSubstr("Geral: 2 30,00"));
}

TEST_F(ReportsScreen, OnlyAFinishedEventLeavesTheReports)
{
    TPDVDatabase::Connection().exec(QStringLiteral("UPDATE EVENTO SET EVE_SITUACAO = 'Finalizado' WHERE EVE_ID = 10"));
    open();
    // Row 0 is event 20, still open, so only the refusal message appears and no question is asked.
    tapGrid(QStringLiteral("BtnRemover"), 0);  // Rock na Praça, still open
    EXPECT_EQ(m_messages->texts(), QStringList{QStringLiteral(
                                       "Para remover este evento dos relatórios ele deve estar com a situação FINALIZADO!")});
    EXPECT_TRUE(m_messages->questions().empty());

    // Row 1 is event 10, just set to Finalizado; the queued No keeps it, then the queued Yes
    // removes it, so two questions are recorded in all.
    m_messages->answerNo();
    tapGrid(QStringLiteral("BtnRemover"), 1);
    EXPECT_EQ(eventNames().size(), 2);
    m_messages->answerYes();
    tapGrid(QStringLiteral("BtnRemover"), 1);
    ASSERT_EQ(m_messages->questions().size(), 2u);
    EXPECT_EQ(m_messages->questions()[1].Text, QStringLiteral("Tem certeza que deseja remover dos relatórios este evento?"));
    EXPECT_EQ(m_messages->questions()[1].DefaultButton, TAnswer::No);
    EXPECT_EQ(eventNames(), QStringList{QStringLiteral("Rock na Praça")});
    EXPECT_EQ(child<TTavoGrid>("GrdEventos")->RowCount(), 1);
    // Removal clears EVE_RELATORIO in the database, not only the row in the grid.
    EXPECT_FALSE(TPDVDatabase::Connection()
                     .scalar(QStringLiteral("SELECT EVE_RELATORIO FROM EVENTO WHERE EVE_ID = 10"))
                     .toBool());
}

TEST_F(ReportsScreen, PeriodRulesAndTheChosenEvent)
{
    // Sales on both sides of day 9's limits: with the whole of day 9 chosen, only sales 2 and 3 of
    // event 10 fall inside, giving 2 sales and 20,00 + 40,00 = 60,00.
    venda(1, 10, 100, QStringLiteral("Normal"), Currency::fromCents(1000), at(8, 23, 59, 59));
    venda(2, 10, 100, QStringLiteral("Normal"), Currency::fromCents(2000), at(9, 0, 0, 1));
    venda(3, 10, 100, QStringLiteral("Normal"), Currency::fromCents(4000), at(9, 23, 59, 59));
    venda(4, 10, 100, QStringLiteral("Normal"), Currency::fromCents(8000), at(10, 0, 0, 0));
    // Sale 5 is inside the period but belongs to event 20, so choosing event 10 leaves it out.
    venda(5, 20, 200, QStringLiteral("Normal"), Currency::fromCents(16000), at(9, 12));

    const struct {
        const char* inicial;
        const char* final;
        const char* message;
    } halves[] = {{"09/12/2026", "", "se você informou a data inicial deve informar também a data final."},
                  {"", "09/12/2026", "se você informou a data final deve informar também a data inicial."}};
    // Giving only one of the two dates must stop with an error and leave the cashier on the report
    // tab.
    for (const auto& h : halves) {
        SCOPED_TRACE(h.message);
        m_messages->clear();
        open();
        tap("BtnProximo");
        type("EdtInicial", QString::fromUtf8(h.inicial));
        type("EdtFinal", QString::fromUtf8(h.final));
        tap("BtnVisualizarVendas");
        EXPECT_EQ(m_messages->texts(),
                  QStringList{QStringLiteral("Não foi possível visualizar o relatório: ") + QString::fromUtf8(h.message)});
        EXPECT_EQ(m_messages->messages().back().Severity, TSeverity::Error);
        EXPECT_TRUE(backOnTheReportTab());
    }
    // Neither half produced a report.
    EXPECT_TRUE(reports().isEmpty());

    // Dates alone cover whole days; the report is of the event tapped in the list.
    open();
    // Row 1 is event 10, Festival de Verão.
    tapGrid(QStringLiteral("EVE_NOME"), 1);  // Festival de Verão
    tap("BtnProximo");
    type("EdtInicial", QStringLiteral("09/12/2026"));
    type("EdtFinal", QStringLiteral("09/12/2026"));
    tap("BtnVisualizarVendas");
    EXPECT_TRUE(backOnTheReportTab());
    const QString text = lastReportText().simplified();
    EXPECT_THAT(text.toStdString(), HasSubstr("Período: 09/12/2026 00:00:01 até 09/12/2026 23:59:59"));
    EXPECT_THAT(text.toStdString(), HasSubstr("Geral: 2 60,00"));
    EXPECT_THAT(text.toStdString(), Not(HasSubstr("Rock na Praça")));
}

TEST_F(ReportsScreen, EachReportButtonShowsItsReportOrWhyNotAndComesBackToTheScreen)
{
    venda(1, 20, 200, QStringLiteral("Normal"), Currency::fromCents(1000), at(9, 10));
    lancamento(1, 20, 0, 1, Currency::fromCents(1000), QStringLiteral("SUPRIMENTO"), at(9, 10));
    const struct {
        const char* button;
        const char* shown;  // report title, or the message
        bool report;
    } cases[] = {{"BtnVisualizarVendas", "Relatório de Vendas do Ponto de Venda", true},
                 {"BtnVisualizarCaixa", "Relatório de Caixa do Ponto de Venda", true},
                 {"BtnVisualizarCamarotes",
                  "Não foi possível visualizar o relatório: Nenhuma venda de camarote foi localizada para impressão do "
                  "relatório!",
                  false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        m_messages->clear();
        // Reports accumulate over the loop, so each case compares with the count taken before it.
        const auto before = reports().size();
        open();
        tap("BtnProximo");
        tap(c.button);
        EXPECT_TRUE(backOnTheReportTab());
        if (c.report) {
            ASSERT_EQ(reports().size(), before + 1);
            EXPECT_THAT(lastReportText().toStdString(), HasSubstr(c.shown));
            EXPECT_TRUE(m_messages->texts().isEmpty());
        } else {
            EXPECT_EQ(reports().size(), before);
            EXPECT_EQ(m_messages->texts(), QStringList{QString::fromUtf8(c.shown)});
        }
    }
}

TEST_F(ReportsScreen, ClosingThePreviewComesBackWithTheEventStillChosen)
{
    venda(1, 10, 100, QStringLiteral("Normal"), Currency::fromCents(1000), at(9, 10));
    venda(2, 20, 200, QStringLiteral("Normal"), Currency::fromCents(2000), at(9, 11));
    controle(1, 10, at(9, 10), {});
    lancamento(1, 10, 1, 1, Currency::fromCents(2000), QStringLiteral("SUPRIMENTO"), at(9, 11));
    // The program's own output: the preview window, closed with its button.
    ReportPrintService screen;
    ReportOutput::install(&screen);
    open();
    tapGrid(QStringLiteral("EVE_NOME"), 1);  // Festival de Verão
    tap("BtnProximo");
    type("EdtInicial", QStringLiteral("09/12/2026"));
    type("EdtFinal", QStringLiteral("09/12/2026"));

    const struct {
        const char* button;
        const char* title;
    } reports[] = {{"BtnVisualizarVendas", "Relatório de Vendas"}, {"BtnVisualizarCaixa", "Relatório de Caixa"}};
    for (const auto& r : reports) {
        SCOPED_TRACE(r.button);
        QString title;
        QRect opened;
        QRect area;
        int pageWidth = 0;
        // The callback runs while the preview is modal, records what it shows and closes it so the
        // tap can return.
        auto seen = test::OnModal<ReportPreviewView>([&](ReportPreviewView& preview) {
            title = preview.windowTitle();
            // Its own size, the one it keeps where no window manager maximizes it.
            opened = preview.normalGeometry();
            area = AvailableArea(&preview);
            pageWidth = preview.findChild<QLabel*>(QStringLiteral("ImgPagina"))->pixmap().width();
            preview.findChild<QPushButton*>(QStringLiteral("BtnFechar"))->click();
        });
        tap(r.button);
        ASSERT_TRUE(*seen) << m_messages->texts().join(u'|').toStdString();
        EXPECT_THAT(title.toStdString(), HasSubstr(r.title));
        // The preview opens filling the screen's available area.
        EXPECT_EQ(opened, area);
        // For example, with a 1024-pixel-wide area the page image must be wider than 921 pixels.
        EXPECT_GT(pageWidth, area.width() * 9 / 10);  // the A4 page zoomed to the screen's width
        EXPECT_TRUE(m_messages->texts().isEmpty());
        // Back on the same screen, the same event and period still chosen.
        ASSERT_TRUE(backOnTheReportTab());
        EXPECT_EQ(m_view->Controller().Evento().Current().AsString(QStringLiteral("EVE_NOME")),
                  QStringLiteral("Festival de Verão"));
        // A date typed without a time reads back as midnight in the field.
        EXPECT_EQ(child<TTavoDateTimeEdit>("EdtInicial")->Value(), at(9, 0, 0, 0));
    }
    tap("BtnAnterior");
    // The grid still has row 1, the event chosen before the reports, as current.
    EXPECT_EQ(child<TTavoGrid>("GrdEventos")->CurrentRow(), 1);
    ReportOutput::install(m_output.get());
}

TEST_F(ReportsScreen, FlagActionsAskThenNeedTheReleasePassword)
{
    // Control 1 is closed and control 2 is open. Movements 1 and 2 belong to them and movement 3
    // has control 0; all three start with the report flag set ("111").
    controle(1, 10, at(1, 10), at(1, 18));
    controle(2, 10, at(2, 10), {});
    lancamento(1, 10, 1, 1, Currency::fromCents(100), QStringLiteral("SUPRIMENTO"), at(1, 12));
    lancamento(2, 10, 2, 1, Currency::fromCents(100), QStringLiteral("SUPRIMENTO"), at(2, 12));
    lancamento(3, 10, 0, 1, Currency::fromCents(100), QStringLiteral("SUPRIMENTO"), at(3, 12));
    open();
    // Three items and two separators.
    EXPECT_EQ(m_view->PopupMenu()->actions().size(), 5);  // three items, two separators

    // No: nothing asked further, nothing changed.
    m_messages->answerNo();
    menu("MniRemoverCaixasFechados");
    EXPECT_EQ(m_messages->questions().back().Text, QStringLiteral("Tem certeza que deseja executar o processo?"));
    EXPECT_EQ(m_messages->questions().back().DefaultButton, TAnswer::No);
    EXPECT_EQ(flagsOfMovements(), QStringLiteral("111"));

    // A wrong password, then the dialog cancelled: nothing changed.
    m_messages->answerYes();  // execute
    // A second Yes is queued for the question raised when the password dialog is cancelled, as the
    // wrong password leaves it open.
    m_messages->answerYes();  // cancel the password dialog
    answerPassword(QStringLiteral("12345"));
    menu("MniRemoverCaixasFechados");
    EXPECT_TRUE(m_passwordAsked);
    EXPECT_EQ(m_messages->texts(), QStringList{QStringLiteral("A senha informada é inválida!")});
    EXPECT_EQ(flagsOfMovements(), QStringLiteral("111"));

    const struct {
        const char* item;
        const char* flags;
    } cases[] = {{"MniRemoverCaixasFechados", "011"},        // since control 2 opened
                 {"MniRestaurarUltimoCaixaFechado", "100"},  // while control 1 was open
                 {"MniRestaurarCaixaAtual", "011"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        m_messages->clear();
        m_passwordAsked = false;
        m_messages->answerYes();
        // Only the code accepted for today gets past the dialog.
        answerPassword(TodaysReleaseCode());
        menu(c.item);
        EXPECT_TRUE(m_passwordAsked);
        EXPECT_EQ(flagsOfMovements(), QString::fromLatin1(c.flags));
        // Exactly one message: the success note, with no invalid-password message.
        ASSERT_EQ(m_messages->messages().size(), 1u);
        EXPECT_EQ(m_messages->messages()[0].Text, QStringLiteral("Processo concluído com sucesso!"));
        EXPECT_EQ(m_messages->messages()[0].Severity, TSeverity::Information);
    }
}

TEST_F(ReportsScreen, PictureOfBothTabsAt1024By768)
{
    TPDVDatabase::Connection().exec(QStringLiteral("UPDATE EVENTO SET EVE_SITUACAO = 'Finalizado' WHERE EVE_ID = 10"));
    open();
    // The pictures go to a folder under the build directory, created if missing.
    const QString folder = QStringLiteral(TAVO_BINARY_DIR "/tests/reports-pictures");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QImage eventos = m_view->grab().toImage();
    EXPECT_TRUE(eventos.save(folder + QStringLiteral("/TPDVRelatorioView-TabEvento.png")));
    // Event 10 was set to Finalizado before opening, and the pictures show both tabs in that
    // state.
    tap("BtnProximo");
    type("EdtInicial", QStringLiteral("09/12/2026"));
    const QImage relatorio = m_view->grab().toImage();
    EXPECT_TRUE(relatorio.save(folder + QStringLiteral("/TPDVRelatorioView-TabRelatorio.png")));
    EXPECT_EQ(eventos.size(), QSize(1024, 768));
    // The two tabs must not render the same picture.
    EXPECT_NE(eventos, relatorio);
}

} // namespace
