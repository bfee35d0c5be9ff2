/*
 * Opens every window of the terminal on a 1024 × 768 screen and checks where each opens and
 * whether any of its texts are cut. When the test process's screen has another size, the test runs
 * itself again in a child process on an offscreen screen of that size and only reads the child's
 * result. CutTexts measures labels, buttons, group titles and table cells with the widgets' fonts
 * against the room they were given. PlacementProblems compares the window's normal geometry with
 * the available screen area and the window's size hints. The fixture seeds long names, so each
 * window is measured with wide content.
 */
#include "app/Tavo.PDV.Principal.View.h"
#include "ui/Tavo.Preloader.View.h"
#include "app/Tavo.UpdateVersion.View.h"
#include "boxes/Tavo.PDV.Camarote.View.h"
#include "store/Tavo.PDV.Caixa.BC.h"
#include "cash/Tavo.PDV.Caixa.Fechamento.View.h"
#include "cash/Tavo.PDV.Caixa.View.h"
#include "config/Tavo.PDV.Config.h"
#include "config/Tavo.PDV.Configuracao.View.h"
#include "reports/Tavo.PDV.Relatorio.View.h"
#include "reprint/Tavo.PDV.Reimpressao.Camarote.View.h"
#include "reprint/Tavo.PDV.Reimpressao.Tipo.View.h"
#include "reprint/Tavo.PDV.Reimpressao.View.h"
#include "sales/Tavo.PDV.Calc.View.h"
#include "cash/Tavo.PDV.Evento.Senha.View.h"
#include "sales/Tavo.PDV.ImpressaoEditor.View.h"
#include "store/Tavo.PDV.Promoter.BC.h"
#include "sales/Tavo.PDV.Promoter.Edicao.View.h"
#include "sales/Tavo.PDV.Promoter.View.h"
#include "ui/Tavo.PDV.Senha.View.h"
#include "ui/Tavo.PDV.Valor.View.h"
#include "sales/Tavo.PDV.Venda.Layouts.h"
#include "sales/Tavo.PDV.Venda.View.h"
#include "sales/Tavo.PDV.VendaWizard.View.h"
#include "store/Tavo.PDV.Database.h"
#include "store/Tavo.PDV.Evento.BC.h"
#include "app/Tavo.PDV.Liberacao.View.h"
#include "support/LocalDatabaseFixture.h"
#include "support/LocalSeed.h"
#include "support/ScriptedMessageAppender.h"
#include "ui/Tavo.Buttons.h"
#include "ui/Tavo.Grid.h"
#include "ui/Tavo.Platform.h"
#include "ui/Tavo.Report.Preview.View.h"
#include "framework/Tavo.WindowPlacement.View.h"
#include "reportengine/Tavo.Report.Renderer.h"
#include "framework/Tavo.Clock.h"

#include <QAbstractButton>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace tavo;

namespace {

// Every window of the terminal opened on a 1024 × 768 screen, the smallest
// the terminal is sold for, without a window manager to maximize anything:
// each opens inside the screen, at least as large as its content asks (the
// working screens and the full-screen windows on the whole screen), and no
// caption, button text or table column is cut. A picture of each is written
// to build-test/tests/windows-pictures/ for a person to look at.
const QSize SmallestScreen(1024, 768);
// Must name the test below exactly: the child run uses it as its gtest filter, and a filter
// matching nothing would run no test and fail the PASSED check.
const char* const TestName = "Windows.EveryWindowOpensReadableOnTheSmallestScreen";

// The main window without its first-show sequence (binding, version check,
// synchronizer): only what it shows.
class ShownMainWindow : public TPDVPrincipalView {
protected:
    // Calls the QMainWindow handler directly, passing over TPDVPrincipalView's own showEvent.
    void showEvent(QShowEvent* event) override { QMainWindow::showEvent(event); }
};

// Removes every '&', so mnemonic markers are not measured as text.
QString Plain(QString text) { return text.remove(u'&'); }

// Multi-line text is as wide as its widest line; each line is measured on its own with the given
// font.
int TextWidth(const QFont& font, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, QFontMetrics(font).horizontalAdvance(line));
    return widest;
}

// Texts of `root` that do not fit the room they were given.
QStringList CutTexts(QWidget* root)
{
    QStringList cut;
    // A widget counts only when it is shown within root and has been given some width.
    const auto visible = [root](QWidget* w) { return w->isVisibleTo(root) && w->width() > 0; };
    for (QLabel* label : root->findChildren<QLabel*>()) {
        // Wrapping labels, empty labels and rich text are skipped, since a plain-text width says
        // nothing about them.
        if (!visible(label) || label->wordWrap() || label->text().isEmpty() || Qt::mightBeRichText(label->text()))
            continue;
        // The width needed counts the margin and the frame on both sides.
        const int needed = TextWidth(label->font(), label->text()) + 2 * label->margin() + 2 * label->frameWidth();
        // The room is the contents width plus both frames, with one pixel allowed for rounding.
        if (needed > label->contentsRect().width() + 2 * label->frameWidth() + 1)
            cut << QStringLiteral("label %1 \"%2\" needs %3 px, has %4")
                       .arg(label->objectName(), label->text())
                       .arg(needed)
                       .arg(label->width());
    }
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (!visible(button) || button->text().isEmpty())
            continue;
        // An icon adds its width plus 4 px of spacing next to the text.
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        // A wrapping button needs room for its longest word, and the height
        // of its lines.
        if (auto* wrapping = qobject_cast<TTavoWrapButton*>(button)) {
            // A wrapping button is cut when it is narrower than its longest word allows, or
            // shorter than its wrapped lines at its current width.
            if (wrapping->width() < wrapping->minimumSizeHint().width() ||
                wrapping->height() < wrapping->heightForWidth(wrapping->width()))
                cut << QStringLiteral("button %1 \"%2\" needs %3×%4 px, has %5×%6")
                           .arg(button->objectName(), button->text())
                           .arg(wrapping->minimumSizeHint().width())
                           .arg(wrapping->heightForWidth(wrapping->width()))
                           .arg(button->width())
                           .arg(button->height());
            continue;
        }
        // Adds 8 px for the button's own padding to the text and icon widths.
        const int needed = TextWidth(button->font(), Plain(button->text())) + icon + 8;
        if (needed > button->width())
            cut << QStringLiteral("button %1 \"%2\" needs %3 px, has %4")
                       .arg(button->objectName(), Plain(button->text()))
                       .arg(needed)
                       .arg(button->width());
    }
    for (QGroupBox* group : root->findChildren<QGroupBox*>()) {
        if (!visible(group) || group->title().isEmpty())
            continue;
        // Adds 16 px for the frame and the title's indent.
        const int needed = TextWidth(group->font(), group->title()) + 16;
        if (needed > group->width())
            cut << QStringLiteral("group %1 \"%2\" needs %3 px, has %4")
                       .arg(group->objectName(), group->title())
                       .arg(needed)
                       .arg(group->width());
    }
    // Tables: the caption and every listed value of each shown column fit it.
    for (QTableView* table : root->findChildren<QTableView*>()) {
        if (!visible(table) || !table->model())
            continue;
        QHeaderView* header = table->horizontalHeader();
        // The hints are public on the item view (the table hides them).
        const QAbstractItemView* view = table;
        for (int c = 0; c < table->model()->columnCount(); ++c) {
            if (table->isColumnHidden(c))
                continue;
            const int width = table->columnWidth(c);
            const QString caption = table->model()->headerData(c, Qt::Horizontal).toString();
            const int captionNeeded = TextWidth(header->font(), caption) + 8;
            // A hidden header shows no captions, so they are not measured.
            if (!header->isHidden() && captionNeeded > width)
                cut << QStringLiteral("%1 caption \"%2\" needs %3 px, has %4")
                           .arg(table->objectName(), caption)
                           .arg(captionNeeded)
                           .arg(width);
            // A table that does not wrap needs its widest cell's hint, with 1 px allowed; an empty
            // table has no cells to measure.
            if (!table->wordWrap() && table->model()->rowCount() > 0 && view->sizeHintForColumn(c) > width + 1)
                cut << QStringLiteral("%1 column \"%2\" needs %3 px, has %4")
                           .arg(table->objectName(), caption)
                           .arg(view->sizeHintForColumn(c))
                           .arg(width);
            // A table that wraps its texts: every value, wrapped at the
            // column's width, fits its row.
            for (int r = 0; table->wordWrap() && r < std::min(table->model()->rowCount(), 50); ++r) {
                const QModelIndex index = table->model()->index(r, c);
                const QVariant font = index.data(Qt::FontRole);
                const QFontMetrics metrics(font.isValid() ? qvariant_cast<QFont>(font) : table->font());
                const QString value = index.data(Qt::DisplayRole).toString();
                // The room inside a cell leaves 8 px across and 4 px down for padding.
                const QRect room(0, 0, width - 8, table->rowHeight(r) - 4);
                // The text is wrapped at the room's width inside a 10000 px tall box, so the
                // height is what the wrapped lines need; three 16 px lines need 48 px, more than a
                // 30 px row leaves (26), so that value counts as cut.
                const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, value);
                if (!value.isEmpty() && (needed.width() > room.width() || needed.height() > room.height()))
                    cut << QStringLiteral("%1 column \"%2\" row %3 needs %4×%5 px, has %6×%7")
                               .arg(table->objectName(), caption)
                               .arg(r)
                               .arg(needed.width())
                               .arg(needed.height())
                               .arg(room.width())
                               .arg(room.height());
            }
        }
    }
    return cut;
}

// Where the window opened, by its own doing (the geometry it keeps where no
// window manager maximizes it), against the screen and its content.
QStringList PlacementProblems(QWidget* window, bool wholeScreen)
{
    QStringList problems;
    // The available area of the window's screen, which is what a window must fit within.
    const QRect area = AvailableArea(window);
    // normalGeometry is the place the window chose itself, which matters since no window manager
    // moves it.
    const QRect opened = window->normalGeometry();
    const auto text = [](const QRect& r) {
        return QStringLiteral("%1×%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
    };
    if (!area.contains(opened))
        problems << QStringLiteral("opens at %1, outside the screen %2").arg(text(opened), text(area));
    if (wholeScreen && opened.size() != area.size())
        problems << QStringLiteral("opens at %1, not on the whole screen %2").arg(text(opened), text(area));
    // The content asks for the larger of its size hint and its minimum hint, capped by the screen;
    // a 900×500 hint with a 950×400 minimum on a 1024×728 area wants 950×500.
    const QSize wanted = window->sizeHint().expandedTo(window->minimumSizeHint()).boundedTo(area.size());
    if (opened.width() < wanted.width() || opened.height() < wanted.height())
        problems << QStringLiteral("opens at %1, smaller than its content (%2×%3)")
                        .arg(text(opened))
                        .arg(wanted.width())
                        .arg(wanted.height());
    return problems;
}

class Windows : public test::LocalDatabaseFixture {
protected:
    void SetUp() override
    {
        LocalDatabaseFixture::SetUp();
        // A fixed clock keeps the dates shown, and so their widths, the same on every run.
        Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(15, 30)));
        programFolder().write(QStringLiteral("TavoPDV.properties"), "PDV.Printer=Termica\nPDV.AppName=Tavo\n");
        TPDVConfig::Reset();
        // The printer list is replaced with one printer named Termica, matching PDV.Printer in the
        // properties written above.
        TPlatform::SetOverrides({[] { return QStringList{QStringLiteral("Termica")}; }, {}, {}});
        // Realistic values at their longest usual length.
        test::SeedPontoVenda(1);
        test::SeedOrganizador(1, QStringLiteral("Associação Cultural Casa de Shows Ipê Amarelo"));
        auto& db = TPDVDatabase::Connection();
        db.exec(QStringLiteral("INSERT INTO CATEGORIA (CAT_ID, CAT_DESCRICAO) VALUES (1, 'Shows e Festivais')"));
        const struct {
            qint64 id;
            const char* nome;
            const char* local;
            const char* cidade;
        } eventos[] = {{10, "Festival Viola Caipira 2027 - Noite de Abertura", "Arena Parque das Águas",
                        "São José dos Campos"},
                       {20, "Rock na Praça", "Praça da Matriz", "Campinas"}};
        for (const auto& e : eventos) {
            test::SeedEvento(e.id, 1, QString::fromUtf8(e.nome), QDate(2026, 12, 20));
            db.exec(QStringLiteral("UPDATE EVENTO SET EVE_LOCAL = ?, EVE_CIDADE = ?, EVE_UF = 'SP', EVE_CAT_ID = 1, "
                                   "EVE_HR_INICIO = '20:00:00' WHERE EVE_ID = ?"),
                    {QString::fromUtf8(e.local), QString::fromUtf8(e.cidade), e.id});
            test::SeedIngresso(e.id * 10, e.id, QStringLiteral("Pista Premium - Primeiro Lote"));
        }
        // Tells the screens the working width is 1024, which TearDown sets back to 0.
        SetLarguraDaTela(SmallestScreen.width());
    }
    void TearDown() override
    {
        SetLarguraDaTela(0);
        TPlatform::ResetOverrides();
        Clock::reset();
        LocalDatabaseFixture::TearDown();
    }
};

TEST_F(Windows, EveryWindowOpensReadableOnTheSmallestScreen)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // Only a screen of exactly 1024 × 768 is measured here; any other size hands the whole test to
    // a child process.
    if (screen->geometry().size() != SmallestScreen) {
        // This test program's screen is another size: the test runs again
        // in a process of its own on a 1024 × 768 offscreen screen.
        ASSERT_TRUE(qEnvironmentVariableIsEmpty("TAVO_WINDOWS_SCREEN")) << "the screen was not 1024 × 768";
        const QString config = programFolder().write(
            QStringLiteral("screen.json"),
            R"({"screens": [{"name": "tela", "x": 0, "y": 0, "width": 1024, "height": 768, "dpi": 96}]})");
        QProcess worker;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Qt's offscreen platform reads the screen size from the JSON file just written.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
        environment.insert(QStringLiteral("TAVO_WINDOWS_SCREEN"), QStringLiteral("1"));
        worker.setProcessEnvironment(environment);
        worker.setProcessChannelMode(QProcess::MergedChannels);
        worker.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=%1").arg(QLatin1String(TestName))});
        // The child has at most five minutes; its merged output is attached to every failing check
        // below.
        ASSERT_TRUE(worker.waitForFinished(300000));
        const QString output = QString::fromUtf8(worker.readAll());
        EXPECT_EQ(worker.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(worker.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }

    // TAVO_BINARY_DIR comes from the build, so the pictures land in the build folder, not in the
    // test's temporary folder.
    const QString pictures = QStringLiteral(TAVO_BINARY_DIR "/tests/windows-pictures");
    ASSERT_TRUE(QDir().mkpath(pictures));
    test::ScopedScriptedMessages messages;
    ShownMainWindow main;
    SetOpenMaximized(&main);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // The main window's own first show was skipped, so the point of sale is applied to it by hand.
    main.ApplyPontoVenda();

    TPDVEventoBC eventoBC;
    TPDVCaixaBC caixaBC;
    TPDVPromoterBC promoterBC;
    // Loads the promoters, then inserts one row for the editing window to show.
    promoterBC.GetPersistence().FetchAll(&promoterBC.GetPersistence().Promoter());
    promoterBC.GetPersistence().Promoter().Insert();

    // Each window: its name, whether it takes the whole screen, and how it is
    // opened (a working screen inside the main window, a dialog on its own).
    // The answer is the widget whose content is checked; its window is placed.
    const struct {
        const char* name;
        bool wholeScreen;
        std::function<QWidget*()> open;
    } windows[] = {
        {"TPDVPrincipalView", true, [&]() -> QWidget* { return &main; }},
        {"TPDVVendaView", true, [&]() -> QWidget* { return main.OpenMDIChild<TPDVVendaView>(); }},
        {"TPDVCamaroteView", true, [&]() -> QWidget* { return main.OpenMDIChild<TPDVCamaroteView>(); }},
        // The cash page names the event (the longest one here) in its title
        // and on its large button.
        {"TPDVVendaView.TabCaixa", true,
         [&]() -> QWidget* {
             // The cash tab is reached as a cashier would reach it: the sale screen is shown, the
             // first event row is clicked, then the next-event button is pressed.
             auto* venda = main.OpenMDIChild<TPDVVendaView>();
             auto* grid = venda->findChild<TTavoGrid*>(QStringLiteral("GrdEventos"));
             venda->window()->show();
             QApplication::processEvents();
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellCenter(QStringLiteral("EVE_NOME"), 0));
             venda->findChild<QPushButton*>(QStringLiteral("BtnProximoEvento"))->click();
             // Returns nullptr when the tab was not reached, which stops the case at the check
             // below with the messages that were shown.
             return venda->findChild<QTabWidget*>(QStringLiteral("PcVenda"))->currentWidget() ==
                            venda->findChild<QWidget*>(QStringLiteral("TabCaixa"))
                        ? venda
                        : nullptr;
         }},
        {"TPDVCaixaView", true, [&]() -> QWidget* { return main.OpenMDIChild<TPDVCaixaView>(); }},
        {"TPDVRelatorioView", true, [&]() -> QWidget* { return main.OpenMDIChild<TPDVRelatorioView>(); }},
        {"TPDVPromoterView", true, [&]() -> QWidget* { return main.OpenMDIChild<TPDVPromoterView>(); }},
        {"TPreloaderView", false, [&]() -> QWidget* { return &TPreloaderView::Instance(); }},
        {"TTavoUpdateVersionView", false,
         [&]() -> QWidget* { return new TTavoUpdateVersionView(QStringLiteral("http://127.0.0.1:1/instalador.exe")); }},
        {"TPDVLiberacaoView", false, [&]() -> QWidget* { return new TPDVLiberacaoView; }},
        {"TPDVSenhaView", false, [&]() -> QWidget* { return new TPDVSenhaView; }},
        {"TPDVEventoSenhaView", false, [&]() -> QWidget* { return new TPDVEventoSenhaView(nullptr, 10); }},
        {"TPDVValorView", false, [&]() -> QWidget* { return new TPDVValorView; }},
        {"TPDVCalcView", false, [&]() -> QWidget* { return new TPDVCalcView; }},
        {"TPDVPromoterEdicaoView", false, [&]() -> QWidget* { return new TPDVPromoterEdicaoView(nullptr, &promoterBC); }},
        {"TPDVCaixaFechamentoView", false,
         [&]() -> QWidget* { return new TPDVCaixaFechamentoView(nullptr, &eventoBC, &caixaBC); }},
        {"TPDVReimpressaoTipoView", false, [&]() -> QWidget* { return new TPDVReimpressaoTipoView; }},
        {"TPDVReimpressaoView", false, [&]() -> QWidget* { return new TPDVReimpressaoView; }},
        {"TPDVReimpressaoCamaroteView", false, [&]() -> QWidget* { return new TPDVReimpressaoCamaroteView; }},
        {"TPDVConfiguracaoView", false, [&]() -> QWidget* { return new TPDVConfiguracaoView; }},
        {"TPDVImpressaoEditorView", true,
         [&]() -> QWidget* {
             return new TPDVImpressaoEditorView(ImpressaoIngressoTemplate,
                                                QStringLiteral("Configuração Impressão de Ingresso"),
                                                SampleImpressaoData());
         }},
        {"ReportPreviewView", true,
         [&]() -> QWidget* {
             return new ReportPreviewView(
                 ReportRenderer::render(BuildRBImpressao(), SampleImpressaoData(), Clock::now()), QString());
         }},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        // The widget returned is the one whose texts are checked; its top-level window is the one
        // whose placement is checked.
        QWidget* content = w.open();
        ASSERT_NE(content, nullptr) << messages->texts().join(u'|').toStdString();
        QWidget* window = content->window();
        // Working screens live inside the main window, so only dialogs and full-screen views count
        // as windows of their own.
        const bool ownWindow = window != &main;
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // A short wait lets the layouts settle after the window is exposed, before anything is
        // measured.
        QTest::qWait(20);  // layouts settle

        EXPECT_EQ(PlacementProblems(window, w.wholeScreen), QStringList()) << w.name;
        EXPECT_EQ(CutTexts(content), QStringList()) << w.name;
        // A working screen lies inside the main window's working area: a
        // sub-window wider than it hides its right edge (buttons, columns).
        if (auto* sub = qobject_cast<QMdiSubWindow*>(content->parentWidget())) {
            const QRect area = sub->mdiArea()->viewport()->rect();
            EXPECT_TRUE(area.contains(sub->geometry()))
                << w.name << ": " << sub->width() << "×" << sub->height() << " in a working area of "
                << area.width() << "×" << area.height();
        }
        const QString file = QStringLiteral("%1/%2.png").arg(pictures, QLatin1String(w.name));
        // An old picture is removed first, so a failed save never leaves a stale picture behind.
        QFile::remove(file);
        EXPECT_TRUE(window->grab().save(file)) << file.toStdString();

        if (ownWindow) {
            // The preloader is one shared instance and is only hidden; other own windows are
            // deleted, and working screens are closed through the main window.
            if (content == &TPreloaderView::Instance())
                content->hide();
            else
                delete window;
        } else if (content != &main) {
            main.FecharFormulariosMDI();
            QApplication::processEvents();
        }
    }
    // No window may have shown a message while it opened, for instance a failed query.
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join(u'|').toStdString();
}

} // namespace
