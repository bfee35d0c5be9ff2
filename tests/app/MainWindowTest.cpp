/*
 * Checks the main window's fixed parts: the navigation actions and their buttons, the hidden cash
 * strip, the status bar panels and how the window keeps its MDI screens. Two small screen classes
 * write their destruction order into one static list. FirstScreen's constructor clears that list,
 * so a test that opens a FirstScreen first starts with an empty list. A last test runs the
 * preloader around a procedure that succeeds and one that throws.
 */
#include "app/Tavo.PDV.Principal.View.h"
#include "ui/Tavo.Preloader.View.h"
#include "config/Tavo.PDV.Config.h"
#include "support/InternetSwitch.h"
#include "support/LocalDatabaseFixture.h"
#include "support/LocalSeed.h"
#include "support/QtPrinting.h"
#include "support/WaitUntil.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tavo;

namespace {

// The constructor clears the shared list, so creating a FirstScreen marks the start of a new close
// order.
class FirstScreen : public TTavoBaseMDIChildView {
    Q_OBJECT
public:
    FirstScreen() { closeOrder().clear(); }
    ~FirstScreen() override { closeOrder() << QStringLiteral("first"); }
    // A function-local static shared by both screen classes, so their destructors append to the
    // same list.
    static QStringList& closeOrder()
    {
        static QStringList order;
        return order;
    }
};

// A program folder with the terminal settings the first show reads.
class MainWindow : public test::LocalDatabaseFixture {
protected:
    void SetUp() override
    {
        LocalDatabaseFixture::SetUp();
        programFolder().write(QStringLiteral("TavoPDV.properties"), "PDV.Printer=\n");
        // A bound terminal starting offline: the first show keeps the stored record.
        test::SeedPontoVenda(1);
        m_internet.set(false);
    }
    test::InternetSwitch m_internet;
};

class SecondScreen : public TTavoBaseMDIChildView {
    Q_OBJECT
public:
    ~SecondScreen() override { FirstScreen::closeOrder() << QStringLiteral("second"); }
};

TEST_F(MainWindow, NavigationMenuHasItsElevenActions)
{
    TPDVPrincipalView window;
    const struct {
        const char* action;
        const char* item;
        const char* caption;
        const char* shortcut;
    } expected[] = {
        {"ActVendaIngressos", "NbiVendaIngressos", "Ingressos", "Alt+V"},
        {"ActVendaCamarotes", "NbiVendaCamarotes", "Camarotes", "Alt+M"},
        {"ActPromoters", "NbiPromoters", "Promoters", "Alt+P"},
        {"ActSincronizarDados", "NbiSincronizarDados", "Sincronizar", "Alt+S"},
        {"ActReImpressao", "NbiReImpressao", "Reimpressão", "Alt+I"},
        {"ActCaixa", "NbiCaixa", "Caixa", "Alt+C"},
        {"ActRelatorio", "NbiRelatorio", "Relatórios", "Alt+R"},
        {"ActWebSite", "NbiWebSite", "WebSite", "Alt+W"},
        {"ActFaleConosco", "NbiFaleConosco", "Contato", "Alt+F"},
        {"ActAcessoRemoto", "NbiAcessoRemoto", "Acesso Remoto", "Alt+A"},
        {"ActConfiguracao", "NbiConfiguracoes", "Configurações", "Alt+G"},
    };
    QStringList shortcuts;
    for (const auto& e : expected) {
        QAction* action = window.Action(QString::fromLatin1(e.action));
        ASSERT_NE(action, nullptr) << e.action;
        EXPECT_EQ(action->text(), QString::fromUtf8(e.caption));
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(e.shortcut)));
        shortcuts << action->shortcut().toString();
        auto* item = window.findChild<QToolButton*>(QString::fromLatin1(e.item));
        ASSERT_NE(item, nullptr) << e.item;
        EXPECT_EQ(item->defaultAction(), action);
    }
    // Removing duplicates and still counting 11 proves that no two actions share a shortcut.
    shortcuts.removeDuplicates();
    EXPECT_EQ(shortcuts.size(), 11) << "every action answers to a key of its own";
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("NbgMenuPrincipal"))->text(), QStringLiteral("Menu Principal"));
}

TEST_F(MainWindow, CashStripStartsHiddenWithItsDesignTexts)
{
    TPDVPrincipalView window;
    window.show();
    auto* strip = window.findChild<QWidget*>(QStringLiteral("PnlCaixa"));
    ASSERT_NE(strip, nullptr);
    EXPECT_FALSE(strip->isVisible());
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("LblCaixaMsg"))->text(),
              QStringLiteral("SITUAÇÃO DO CAIXA: INDEFINIDO"));
    auto* button = window.findChild<QWidget*>(QStringLiteral("BtnFecharCaixa"));
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
}

TEST_F(MainWindow, StatusBarShowsClockAndVersion)
{
    // right(8) takes the time from the end of the text, so 15:04:05 must appear as "15:04:05", in
    // two-digit hours, minutes and seconds.
    EXPECT_EQ(TPDVPrincipalView::DataHoraText(QDateTime(QDate(2026, 12, 12), QTime(15, 4, 5))).right(8),
              QStringLiteral("15:04:05"));
    EXPECT_TRUE(TPDVPrincipalView::DataHoraText(QDateTime::currentDateTime()).startsWith(QStringLiteral("Data e Hora Atual: ")));
    // The version must read "Versão: " followed by exactly four numeric parts separated by dots.
    EXPECT_TRUE(TPDVPrincipalView::VersionText().contains(QRegularExpression(QStringLiteral("^Versão: \\d+\\.\\d+\\.\\d+\\.\\d+$"))));

    TPDVPrincipalView window;
    window.show();
    auto* version = window.findChild<QLabel*>(QStringLiteral("StatusPanelVersao"));
    // The version label is checked by waiting, since it may only be filled after show.
    EXPECT_TRUE(test::waitUntil([&] { return version->text() == TPDVPrincipalView::VersionText(); }));
    auto* clock = window.findChild<QLabel*>(QStringLiteral("StatusPanelDataHora"));
    EXPECT_TRUE(clock->text().startsWith(QStringLiteral("Data e Hora Atual: ")));
}

// On the smallest screen the terminals run on, every panel of the status bar
// shows its whole text: the clock, the version, the terminal's own text and
// what waits to be sent.
TEST_F(MainWindow, StatusBarShowsEveryPanelWholeAt1024By768)
{
    // A long terminal text makes the text panel the widest, to test that it still fits at 1024
    // pixels.
    programFolder().write(QStringLiteral("TavoPDV.properties"),
                          QStringLiteral("PDV.Printer=\nPDV.StatusBar=Demonstração com o simulador do serviço central\n")
                              .toUtf8());
    TPDVConfig::Reset();
    TPDVPrincipalView window;
    window.resize(1024, 768);
    window.show();
    auto* version = window.findChild<QLabel*>(QStringLiteral("StatusPanelVersao"));
    ASSERT_TRUE(test::waitUntil([&] { return version->text() == TPDVPrincipalView::VersionText(); }));
    // Fills the pending panel. processEvents lets the layout settle before the widths are
    // measured.
    window.NotificarPendencias();
    QApplication::processEvents();
    EXPECT_LE(window.width(), 1024) << "the status bar widens the window";
    for (const char* name : {"StatusPanelDataHora", "StatusPanelVersao", "StatusPanelTexto", "StatusPanelPendencias"}) {
        auto* panel = window.findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(panel, nullptr) << name;
        EXPECT_FALSE(panel->text().isEmpty()) << name;
        EXPECT_TRUE(panel->isVisible()) << name;
        // A panel shows its whole text only when its content width is at least the pixel width of
        // that text in its own font.
        EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(panel->text()))
            << name << ": \"" << panel->text().toStdString() << "\" is cut";
    }
}

TEST_F(MainWindow, EachWorkingScreenExistsAtMostOnce)
{
    TPDVPrincipalView window;
    window.show();
    FirstScreen* first = window.OpenMDIChild<FirstScreen>();
    SecondScreen* second = window.OpenMDIChild<SecondScreen>();
    EXPECT_EQ(window.MdiArea()->subWindowList().size(), 2);
    EXPECT_EQ(window.MdiArea()->activeSubWindow()->widget(), second);

    // Opening a type already open returns that instance and activates it, without adding a
    // sub-window.
    EXPECT_EQ(window.OpenMDIChild<FirstScreen>(), first) << "the open screen is brought to the front";
    EXPECT_EQ(window.MdiArea()->subWindowList().size(), 2);
    EXPECT_EQ(window.MdiArea()->activeSubWindow()->widget(), first);

    // The QPointer turns null only once the screen is destroyed. Closing destroys it later, hence
    // the wait.
    QPointer<FirstScreen> closed = first;
    window.MdiArea()->activeSubWindow()->close();
    EXPECT_TRUE(test::waitUntil([&] { return closed.isNull(); }));
    EXPECT_EQ(window.FindMDIChild<FirstScreen>(), nullptr);
    EXPECT_NE(window.OpenMDIChild<FirstScreen>(), nullptr) << "closing freed it, so opening creates a new one";
}

TEST_F(MainWindow, ClosingAllScreensGoesFromTheLastToTheFirst)
{
    TPDVPrincipalView window;
    window.show();
    window.OpenMDIChild<FirstScreen>();
    window.OpenMDIChild<SecondScreen>();
    // Closing all screens goes from the most recently opened to the first. The two destructors
    // prove the order.
    window.FecharFormulariosMDI();
    EXPECT_TRUE(test::waitUntil([&] { return window.MdiArea()->subWindowList().isEmpty(); }));
    EXPECT_TRUE(test::waitUntil([] { return FirstScreen::closeOrder().size() == 2; }));
    EXPECT_EQ(FirstScreen::closeOrder(), (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
}

TEST(Preloader, ShowsTheTextAndClosesEvenWhenTheProcedureRaises)
{
    TPreloaderView& preloader = TPreloaderView::Instance();
    bool visibleDuring = false;
    QString textDuring;
    // The preloader must be visible and show the given text while the procedure runs, and be
    // hidden afterwards.
    RunWithPreloader(
        [&] {
            visibleDuring = preloader.isVisible();
            textDuring = preloader.LblPreloader()->text();
        },
        QStringLiteral("Sincronizando eventos..."));
    EXPECT_TRUE(visibleDuring);
    EXPECT_EQ(textDuring, QStringLiteral("Sincronizando eventos..."));
    EXPECT_FALSE(preloader.isVisible());

    // A throwing procedure still hides the preloader and leaves no override cursor behind. The
    // exception reaches the caller.
    EXPECT_THROW(RunWithPreloader([] { throw std::runtime_error("falhou"); }, QStringLiteral("x")),
                 std::runtime_error);
    EXPECT_FALSE(preloader.isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace

#include "MainWindowTest.moc"
