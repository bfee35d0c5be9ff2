// The ticket reprint dialog driven the way a supervisor does: the period,
// "Localizar", the "Selecionar" buttons of the rows, "Confirmar"; and what
// comes out of it: the copies printed, the reprint log and its upload, or the
// turns of the turnstile.
#include "ReprintFixture.h"

#include "framework/Tavo.Clock.h"
#include "framework/Tavo.Exceptions.h"
#include "reportengine/PdfProbe.h"
#include "reprint/Tavo.PDV.Reimpressao.Tipo.View.h"
#include "reprint/Tavo.PDV.Reimpressao.View.h"
#include "store/Tavo.PDV.Database.h"
#include "support/CupsPdfQueue.h"
#include "support/TurnstileSimulator.h"
#include "support/WaitUntil.h"
#include "sync/Tavo.PDV.Synchronize.h"
#include "turnstile/Tavo.PDV.Catraca.Manager.h"
#include "ui/Tavo.DateTimeEdit.h"
#include "ui/Tavo.Grid.h"
#include "ui/Tavo.Report.PrintService.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QJsonObject>
#include <QLineEdit>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tavo;
using test::Flat;
using ::testing::HasSubstr;

namespace {

using namespace std::chrono_literals;

// Text expected when Confirmar is tapped with no row chosen.
const QString kNadaSelecionado =
    QStringLiteral("Você deve selecionar pelo menos um registro de venda para reimpressão.");

class TicketReprint : public test::ReprintFixture {
protected:
    // Taps a button of the panel of a date field.
    void PressDate(const char* field, const char* button)
    {
        // Opens the date field's calendar panel, then clicks the named button inside it; both are
        // looked up under the edit.
        auto* edit = Child<TTavoDateTimeEdit>(field);
        QTest::mouseClick(edit->findChild<QAbstractButton*>(QStringLiteral("BtnDataCalendario")), Qt::LeftButton);
        QTest::mouseClick(edit->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    }
    // Types a moment into a date field, as with the keyboard.
    void TypeDate(const char* field, const QString& text)
    {
        QLineEdit* line = Child<TTavoDateTimeEdit>(field)->LineEdit();
        // Cleared first so the typed keys replace the old moment rather than append to it.
        line->clear();
        QTest::keyClicks(line, text);
    }
};

TEST_F(TicketReprint, TwoSalesComeOutOfThePrinterAreLoggedOnceEachAndGoUpWithTheNextSynchronization)
{
    test::CupsPdfQueue queue;
    TAVO_REQUIRE_PRINT_QUEUE(queue);
    // Two one-copy sales at different moments give sale ids 1 and 2; the list shows id 2 first.
    Sell(1001, 1, At(9, 0));
    Sell(1001, 1, At(9, 30));
    // Written after selling and after the fixture's defaults, so the printer points at the real
    // queue only for the reprint.
    Settings(QStringLiteral("PDV.Printer=%1\n").arg(queue.name()));
    ReportPrintService service;
    ReportOutput::install(&service);

    Open<TPDVReimpressaoView>();
    Tap("BtnLocalizar");
    EXPECT_EQ(Listed(QStringLiteral("VEN_ID")), (QStringList{"2", "1"})) << "newest sale first";
    EXPECT_EQ(Listed(QStringLiteral("ING_DESCRICAO_IMPRESSAO")), (QStringList{"Via do Cliente", "Via do Cliente"}));
    Select(0);
    Select(1);
    const TTavoGridModel& model = *Grid().GridModel();
    for (int row : {0, 1}) {
        const QModelIndex cell = model.index(row, model.ColumnOf(QStringLiteral("EVE_NOME")));
        // A chosen row paints its cells with the grid's chosen background and white text.
        EXPECT_EQ(model.data(cell, Qt::BackgroundRole).value<QBrush>().color(), TTavoGridModel::ChosenBackground());
        EXPECT_EQ(model.data(cell, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::white));
    }
    Tap("BtnConfirmar");
    ReportOutput::install(&Output());

    EXPECT_TRUE(Accepted());
    EXPECT_TRUE(m_messages->texts().isEmpty()) << m_messages->texts().join(u'\n').toStdString();
    const QStringList pdfs = queue.pdfs();
    ASSERT_EQ(pdfs.size(), 2) << "printed, not merely queued, when the dialog closes";
    EXPECT_THAT(Flat(test::PdfProbe::ofFile(pdfs[0]).text).toStdString(), HasSubstr("ID:2|"));
    EXPECT_THAT(Flat(test::PdfProbe::ofFile(pdfs[1]).text).toStdString(), HasSubstr("ID:1|"));
    // Each log row reads ingresso id/point of sale/online flag; online is 0 until a
    // synchronization sends it.
    EXPECT_EQ(Log(), (QStringList{"1001/11/0", "1001/11/0"}));

    // SetUp cleared the simulator's requests, so only the two reprints made here are received.
    SyncEverything();
    const QJsonArray received = m_sim.IngressoReimpressoes();
    ASSERT_EQ(received.size(), 2);
    for (const auto& reimpressao : received) {
        EXPECT_EQ(reimpressao.toObject()[QStringLiteral("ingressoId")].toInteger(), 1001);
        EXPECT_EQ(reimpressao.toObject()[QStringLiteral("pontoVendaId")].toInteger(), 11);
        // dataHora is the clock fixed in SetUp (At(10, 0)), not the sale moments at 9:00 and 9:30,
        // so the log records when the reprint happened.
        EXPECT_EQ(reimpressao.toObject()[QStringLiteral("dataHora")].toString(), QStringLiteral("10/12/2026 10:00:00"));
    }
    // After the upload both rows carry online 1.
    EXPECT_EQ(Log(), (QStringList{"1001/11/1", "1001/11/1"}));
}

TEST_F(TicketReprint, ATwoCopySaleIsListedTwiceAndOneOfItsRowsPrintsBothCopies)
{
    // Type 1002 sells with two copies, so one sale shows as two rows with the same VEN_ID.
    Sell(1002, 1, At(9, 0));
    Open<TPDVReimpressaoView>();
    Tap("BtnLocalizar");
    EXPECT_EQ(Listed(QStringLiteral("VEN_ID")), (QStringList{"1", "1"}));
    EXPECT_EQ(Listed(QStringLiteral("ING_DESCRICAO_IMPRESSAO")), (QStringList{"Via do Cliente", "Via da Portaria"}));
    // Choosing only the second row still prints both copies of the sale, one log row per copy.
    Select(1);
    Tap("BtnConfirmar");

    EXPECT_TRUE(Accepted());
    const QStringList texts = PrintedTexts();
    ASSERT_EQ(texts.size(), 2);
    // The copy's description wraps on the roll.
    EXPECT_THAT(texts[0].toStdString(), testing::ContainsRegex("Via do\\s+Cliente"));
    EXPECT_THAT(texts[0].toStdString(), HasSubstr("R$ 180,00"));
    EXPECT_THAT(texts[1].toStdString(), testing::ContainsRegex("Via da\\s+Portaria"));
    EXPECT_EQ(Log(), (QStringList{"1002/11/0", "1002/11/0"}));
    EXPECT_TRUE(m_messages->texts().isEmpty());
}

TEST_F(TicketReprint, NothingSelectedIsRefusedAndTheListStays)
{
    Sell(1001, 2, At(9, 0));
    Open<TPDVReimpressaoView>();
    Tap("BtnLocalizar");
    // Select toggles the row, so a second tap on row 0 leaves nothing chosen.
    Select(0);
    Select(0); // changed his mind
    Tap("BtnConfirmar");

    EXPECT_EQ(m_messages->texts(), QStringList{kNadaSelecionado});
    EXPECT_EQ(m_messages->messages().back().Severity, TSeverity::Error);
    EXPECT_TRUE(StillOpen());
    // The list from the search is still there after the refusal.
    EXPECT_EQ(Listed(QStringLiteral("VEN_ID")), (QStringList{"1", "2"}));
    EXPECT_TRUE(Output().files().isEmpty());
    EXPECT_TRUE(Log().isEmpty());
}

TEST_F(TicketReprint, SearchMessagesLeaveTheDialogOpen)
{
    Sell(1001, 1, At(9, 0));
    Open<TPDVReimpressaoView>();
    Tap("BtnLocalizar");
    ASSERT_EQ(Grid().RowCount(), 1);

    // A cleared date keeps the list of the last search.
    PressDate("EdtDataInicial", "BtnDataLimpar");
    Tap("BtnLocalizar");
    // BtnDataHoje refills the start date so the next search fails only on the cleared end date.
    PressDate("EdtDataInicial", "BtnDataHoje");
    PressDate("EdtDataFinal", "BtnDataLimpar");
    Tap("BtnLocalizar");
    EXPECT_EQ(m_messages->texts(), (QStringList{QStringLiteral("Você deve informar uma data inicial."),
                                                QStringLiteral("Você deve informar uma data final.")}));
    EXPECT_EQ(Grid().RowCount(), 1);

    // Yesterday sold nothing: the list is empty and shows so.
    m_messages->clear();
    // The whole day before the fixed clock, which has no sales.
    TypeDate("EdtDataInicial", QStringLiteral("09/12/2026 00:00:00"));
    TypeDate("EdtDataFinal", QStringLiteral("09/12/2026 23:59:59"));
    Tap("BtnLocalizar");
    EXPECT_EQ(m_messages->texts(), QStringList{QStringLiteral("Não foram localizadas vendas para o período informado.")});
    EXPECT_EQ(Grid().RowCount(), 0);
    EXPECT_EQ(Grid().EmptyText(), QStringLiteral("<Não existem registros para exibir>"));
    EXPECT_TRUE(StillOpen());
}

TEST_F(TicketReprint, TodayFromItsFirstSecondFindsASaleMadeAtMidnight)
{
    // Three sales around the day's edges: the one at 00:00:00 today falls in the default range of
    // 00:00:00.000 to 23:59:59.999; the one a millisecond earlier and the one at tomorrow's first
    // second fall outside it.
    Sell(1001, 1, At(0, 0, 0));
    Sell(1001, 1, QDateTime(Today().addDays(-1), QTime(23, 59, 59, 999)));
    Sell(1001, 1, QDateTime(Today().addDays(1), QTime(0, 0, 0)));
    TPDVReimpressaoView& view = Open<TPDVReimpressaoView>();

    EXPECT_EQ(view.windowTitle(), QStringLiteral("TavoPDV | Reimpressão de Vendas de Ingressos"));
    EXPECT_EQ(Child<TTavoDateTimeEdit>("EdtDataInicial")->Value(), QDateTime(Today(), QTime(0, 0, 0, 0)));
    EXPECT_EQ(Child<TTavoDateTimeEdit>("EdtDataFinal")->Value(), QDateTime(Today(), QTime(23, 59, 59, 999)));
    EXPECT_EQ(view.focusWidget(), Child<TTavoDateTimeEdit>("EdtDataInicial")->LineEdit());
    EXPECT_EQ(Grid().RowCount(), 0);

    Tap("BtnLocalizar");
    EXPECT_EQ(Listed(QStringLiteral("VEN_ID")), QStringList{"1"});
    // left(19) keeps date and time to the second and drops any fraction the stored text may carry.
    EXPECT_EQ(Listed(QStringLiteral("VEN_DTHR")).value(0).left(19), QStringLiteral("2026-12-10 00:00:00"));
    EXPECT_TRUE(m_messages->texts().isEmpty());
}

// Takes jobs into the fixture's folder until the `failAt`th, which the
// printer refuses as the print service reports it.
class RefusingPrinter : public ReportOutput {
public:
    // Forwards jobs to next and counts them. failAt 2 prints job 1, throws on job 2, and forwards
    // jobs 3 and later, because the counter goes past failAt.
    RefusingPrinter(ReportOutput& next, int failAt) : m_next(next), m_failAt(failAt) {}
    void print(const RenderedReport& report, const QString& printerName) override
    {
        // The counter is raised before the comparison, so the first job is number 1.
        if (++m_jobs == m_failAt)
            throw ETavoPrintException(QStringLiteral("A impressora \"%1\" recusou a impressão.").arg(printerName));
        m_next.print(report, printerName);
    }
    // Previews are never refused or counted.
    void preview(const RenderedReport& report, const QString& printerName) override { m_next.preview(report, printerName); }

private:
    ReportOutput& m_next;
    int m_failAt;
    int m_jobs = 0;
};

TEST_F(TicketReprint, APrinterThatRefusesIsShownAndTheSelectionStays)
{
    Sell(1002, 1, At(9, 0));
    Open<TPDVReimpressaoView>();
    Tap("BtnLocalizar");
    Select(0);
    // With the two-copy sale, the first copy reaches the folder and the second is refused.
    RefusingPrinter refusing(Output(), 2);
    ReportOutput::install(&refusing);
    Tap("BtnConfirmar");
    ReportOutput::install(&Output());

    // "Termica" is the printer name from the fixture's default settings.
    EXPECT_EQ(m_messages->texts(), QStringList{QStringLiteral("A impressora \"Termica\" recusou a impressão.")});
    EXPECT_TRUE(StillOpen());
    EXPECT_TRUE(Grid().GridModel()->IsChosen(0));
    EXPECT_EQ(Output().files().size(), 1);
    EXPECT_EQ(Log(), QStringList{"1002/11/0"}) << "only the copy the printer took";

    // Once the printer works again the same selection is confirmed.
    Tap("BtnConfirmar");
    EXPECT_TRUE(Accepted());
    EXPECT_EQ(Output().files().size(), 3);
}

TEST_F(TicketReprint, CancelAsksAndOnlyYesCloses)
{
    Open<TPDVReimpressaoView>();
    // A No answer keeps the dialog open; the Yes answer then closes it as Rejected. Each tap asks
    // once, giving two questions.
    m_messages->answerNo();
    Tap("BtnCancelar");
    EXPECT_TRUE(StillOpen());
    m_messages->answerYes();
    Tap("BtnCancelar");
    EXPECT_FALSE(StillOpen());
    EXPECT_EQ(m_view->result(), QDialog::Rejected);
    ASSERT_EQ(m_messages->questions().size(), 2u);
    for (const auto& question : m_messages->questions()) {
        EXPECT_EQ(question.Text, QStringLiteral("Tem certeza que deseja cancelar?"));
        EXPECT_EQ(question.DefaultButton, TAnswer::No);
    }
}

// With the turnstile on nothing is printed: one turn per selected sale.
class TurnstileReprint : public test::ReprintFixture {
protected:
    void SetUp() override
    {
        ReprintFixture::SetUp();
        // Points the turnstile at the simulator's port on the local host.
        Settings(QStringLiteral("PDV.CatracaAtiva=Sim\nPDV.CatracaHost=127.0.0.1\nPDV.CatracaPorta=%1\n"
                                "PDV.CatracaTempoEspera=10\n")
                     .arg(m_turnstile.Port()));
        // The simulator completes each released passage after 1 ms, so the turns finish within the
        // wait below.
        m_turnstile.SetAutoPassage(1ms);
        // As the main window's reprint action does before the dialogs open.
        TPDVCatracaManager::GetInstance()->Initialize();
    }
    void TearDown() override
    {
        // The manager is stopped before the base fixture tears down the terminal.
        TPDVCatracaManager::GetInstance()->Finalize();
        ReprintFixture::TearDown();
    }

    test::TurnstileSimulator m_turnstile;
};

TEST_F(TurnstileReprint, ReleasesOneTurnPerSelectedSaleAndPrintsNothing)
{
    // Type 1001 with two tickets makes sales 1 and 2; type 1002 makes sale 3, listed twice for its
    // two copies.
    Sell(1001, 2, At(9, 0));
    Sell(1002, 1, At(9, 30));
    Open<TPDVReimpressaoView>();
    Tap("BtnLocalizar");
    ASSERT_EQ(Listed(QStringLiteral("VEN_ID")), (QStringList{"3", "3", "1", "2"}));
    // Both copies of sale 3 and the two other sales: three people.
    for (int row = 0; row < 4; ++row)
        Select(row);
    Tap("BtnConfirmar");

    EXPECT_TRUE(Accepted());
    // Waits up to 20000 ms for three releases: four rows are chosen, but both rows of sale 3 give
    // one turn.
    EXPECT_TRUE(test::waitUntil([this] { return m_turnstile.Releases() == 3; }, 20000)) << m_turnstile.Releases();
    // Then waits until the manager has no spins queued, so the count checked next is final.
    EXPECT_TRUE(test::waitUntil([] { return TPDVCatracaManager::GetInstance()->QueuedSpins() == 0; }, 20000));
    EXPECT_EQ(m_turnstile.Releases(), 3);
    EXPECT_TRUE(Output().files().isEmpty());
    EXPECT_TRUE(Log().isEmpty());
    EXPECT_TRUE(m_messages->texts().isEmpty());
}

// The type dialog that comes first.
class ReprintType : public test::ReprintFixture {};

TEST_F(ReprintType, ConfirmTellsTheChosenTypeAndCancelAsks)
{
    // A small red image saved as the logo, so the dialog's ImgLogo gets a non-null picture.
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(filePath(QStringLiteral("Logo.png"))));
    Settings(QStringLiteral("PDV.AppLogo=%1\n").arg(filePath(QStringLiteral("Logo.png"))));
    // Item 0 is expected to map to rtpIngresso and item 1 to rtpCamarote.
    for (int item : {0, 1}) {
        SCOPED_TRACE(item);
        TPDVReimpressaoTipoView dialog;
        // Before confirmation the type is rtpNenhum.
        EXPECT_EQ(dialog.Tipo(), TReimpressaoTipo::rtpNenhum);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("TavoPDV | Selecione o Tipo de Reimpressão"));
        auto* tipo = dialog.findChild<QComboBox*>(QStringLiteral("CbxTipo"));
        ASSERT_NE(tipo, nullptr);
        EXPECT_EQ(tipo->currentText(), QStringLiteral("Ingresso")) << "the first item when shown";
        EXPECT_EQ(dialog.focusWidget(), tipo);
        EXPECT_FALSE(dialog.findChild<QLabel*>(QStringLiteral("ImgLogo"))->pixmap().isNull());
        tipo->setCurrentIndex(item);

        m_messages->answerNo();
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("BtnCancelar")), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("BtnConfirmar")), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.Tipo(), item == 0 ? TReimpressaoTipo::rtpIngresso : TReimpressaoTipo::rtpCamarote);
    }
    EXPECT_EQ(m_messages->questions().size(), 2u);
}

// The dialogs drawn at the size of the terminal's screen, to look at:
// build-test/tests/reprint-pictures/.
TEST_F(TicketReprint, PicturesOfTheDialogs)
{
    Sell(1001, 2, At(9, 0));
    Sell(1002, 1, At(9, 30));
    TPDVReimpressaoView& view = Open<TPDVReimpressaoView>();
    view.resize(1024, 740);
    const QString folder = QStringLiteral(TAVO_BINARY_DIR "/tests/reprint-pictures");
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(view.grab().toImage().save(folder + QStringLiteral("/TPDVReimpressaoView-Vazio.png")));
    // Pictures are taken with the list empty and then with rows 1 and 2 chosen.
    Tap("BtnLocalizar");
    Select(1);
    Select(2);
    EXPECT_TRUE(view.grab().toImage().save(folder + QStringLiteral("/TPDVReimpressaoView.png")));

    // The type dialog is grabbed at its own default size.
    TPDVReimpressaoTipoView tipo;
    tipo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tipo));
    EXPECT_TRUE(tipo.grab().toImage().save(folder + QStringLiteral("/TPDVReimpressaoTipoView.png")));
}

} // namespace
