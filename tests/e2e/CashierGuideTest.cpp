// A cashier's and a supervisor's day on a 1024 × 768 touch screen, step by
// step through the program's windows, with a picture of the screen at each
// step: the pictures of docs/cashier-guide.md. scripts/cashier-guide runs this
// case with TAVO_CASHIER_GUIDE=<folder> to write them there; other runs keep
// them in a temporary folder and check that each step could be pictured.
#include "DrivenTerminal.h"

#include "support/FirebirdFixture.h"

#include <QImageReader>
#include <QTemporaryDir>

using namespace tavo;
using namespace tavo::test::e2e;

namespace {

// Key for the box-office day; Bind uses it with that point of sale's caption instead of the
// default web key.
const QString BoxKey = QStringLiteral("BILHETERIAPARQUE0000000000000012");

class CashierGuide : public DrivenTerminal {
protected:
    // Runs after DrivenTerminal::SetUp, so the 1024 × 768 screen replaces the base's 1280 × 800.
    // At this size the payment pages use the calculator, which is why calculator pictures appear
    // in the expected lists.
    void SetUp() override
    {
        DrivenTerminal::SetUp();
        SetScreen(1024, 768);
        const QString wanted = qEnvironmentVariable("TAVO_CASHIER_GUIDE");
        // Without TAVO_CASHIER_GUIDE the pictures go to m_temporary, which is removed with the
        // fixture; a relative folder is made absolute first.
        m_pictures = wanted.isEmpty() ? m_temporary.path() : QDir(wanted).absolutePath();
        ASSERT_TRUE(QDir().mkpath(m_pictures));
        // Each Step the base class takes becomes a picture, numbered in the same sequence as the
        // explicit Picture calls here.
        m_onStep = [this](const QString& step) { Picture(step); };
    }

    // The screen now, as "<number>-<step>.png" in the order of the day.
    void Picture(const QString& step)
    {
        // Names are the day, then a two-digit count, then the step; the eighth picture of the web
        // day at box-choice is web-08-box-choice.png. The counter is incremented before use, so
        // numbering starts at 01.
        const QString file = QDir(m_pictures).filePath(
            QStringLiteral("%1-%2-%3.png").arg(m_day).arg(++m_taken, 2, 10, QLatin1Char('0')).arg(step));
        // screen returns an empty string on success and an error text otherwise, and the ASSERT
        // stops this helper at the first failed picture.
        ASSERT_EQ(m_program->screen(file), QString()) << step.toStdString();
        QImageReader reader(file);
        // Reading the file back checks that it is an image of the whole screen, not only that the
        // file exists.
        EXPECT_EQ(reader.size(), QSize(1024, 768)) << file.toStdString();
        // Only the file name is kept, so the final list comparison does not depend on the folder.
        m_files << QFileInfo(file).fileName();
    }

    // "Camarotes": the event, the silver box, the buyer, R$ 1.000,00 paid,
    // "Finalizar e Imprimir" and "Sim".
    void SellBox()
    {
        const QString view = QStringLiteral("TPDVCamaroteView");
        Do(m_program->click(QStringLiteral("TPDVPrincipalView/ActVendaCamarotes")));
        ASSERT_NO_FATAL_FAILURE(TapCellWith(view + QStringLiteral("/GrdEventos"), Evento));
        Do(m_program->click(view + QStringLiteral("/BtnProximoEvento")));
        ASSERT_NO_FATAL_FAILURE(TapCellWith(view + QStringLiteral("/GrdCamarotes"), QStringLiteral("Camarote Prata (6 pessoas)")));
        Picture(QStringLiteral("box-choice"));
        Do(m_program->click(view + QStringLiteral("/BtnProximoCamarote")));
        WaitFor(view + QStringLiteral("/EdtNome"));
        Do(m_program->type(view + QStringLiteral("/EdtNome"), QStringLiteral("Joana Prado")));
        Do(m_program->type(view + QStringLiteral("/EdtTelefone"), QStringLiteral("62 99999-0000")));
        // At this screen size Pay goes through the calculator, which adds a calculator picture
        // before box-sale.
        ASSERT_NO_FATAL_FAILURE(Pay(view, QStringLiteral("1000")));
        Picture(QStringLiteral("box-sale"));
        Do(m_program->click(view + QStringLiteral("/BtnFinalizar")));
        ASSERT_NO_FATAL_FAILURE(Answer(QStringLiteral("Sim"), QStringLiteral("Confira os dados antes da finalização")));
        // Finishing prints, so the view gets up to 120 seconds to close.
        ASSERT_TRUE(m_program->waitForGone(view, 120000)) << Snapshot();
        ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
    }

    // "Reimpressão": "Sim", the release code of the day, "Ingresso", the
    // newest sale of today and "Confirmar".
    void ReprintLastTicket()
    {
        Do(m_program->click(QStringLiteral("TPDVPrincipalView/ActReImpressao")));
        ASSERT_NO_FATAL_FAILURE(Answer(QStringLiteral("Sim"), QStringLiteral("Tem certeza que deseja reimprimir")));
        WaitFor(QStringLiteral("TPDVSenhaView/EdtSenha"));
        // The release code depends on the day, so it is computed rather than fixed.
        Do(m_program->type(QStringLiteral("TPDVSenhaView/EdtSenha"), TodaysReleaseCode()));
        Picture(QStringLiteral("release-code"));
        Do(m_program->click(QStringLiteral("TPDVSenhaView/BtnConfirmar")));
        WaitFor(QStringLiteral("TPDVReimpressaoTipoView/CbxTipo"));
        Do(m_program->choose(QStringLiteral("TPDVReimpressaoTipoView/CbxTipo"), QStringLiteral("Ingresso")));
        Do(m_program->click(QStringLiteral("TPDVReimpressaoTipoView/BtnConfirmar")));
        WaitFor(QStringLiteral("TPDVReimpressaoView/BtnLocalizar"));
        Do(m_program->click(QStringLiteral("TPDVReimpressaoView/BtnLocalizar")));
        // The search fills the grid after the click, so this waits until there are two rows before
        // tapping the first cell at row 0, column 0.
        ASSERT_TRUE(m_program->waitUntil([&] {
            return m_program->items(QStringLiteral("TPDVReimpressaoView/GrdRegistro")).value(QStringLiteral("rows")).toArray().size() == 2;
        })) << Snapshot();
        Do(m_program->tap(QStringLiteral("TPDVReimpressaoView/GrdRegistro"), 0, 0));
        Picture(QStringLiteral("reprint"));
        Do(m_program->click(QStringLiteral("TPDVReimpressaoView/BtnConfirmar")));
        ASSERT_TRUE(m_program->waitForGone(QStringLiteral("TPDVReimpressaoView"), 120000)) << Snapshot();
        ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
    }

    // "Relatórios": the event, "Próximo", the sales report on the screen.
    void Reports()
    {
        const QString view = QStringLiteral("TPDVRelatorioView");
        Do(m_program->click(QStringLiteral("TPDVPrincipalView/ActRelatorio")));
        ASSERT_NO_FATAL_FAILURE(TapCellWith(view + QStringLiteral("/GrdEventos"), Evento));
        Do(m_program->click(view + QStringLiteral("/BtnProximo")));
        WaitFor(view + QStringLiteral("/BtnVisualizarVendas"));
        Picture(QStringLiteral("report-choice"));
        Do(m_program->click(view + QStringLiteral("/BtnVisualizarVendas")));
        // The preview is a window of its own and must close before the report view's Sair is
        // clicked.
        WaitFor(QStringLiteral("ReportPreviewView/BtnFechar"));
        Picture(QStringLiteral("report"));
        Do(m_program->click(QStringLiteral("ReportPreviewView/BtnFechar")));
        ASSERT_TRUE(m_program->waitForGone(QStringLiteral("ReportPreviewView"))) << Snapshot();
        Do(m_program->click(view + QStringLiteral("/BtnSair")));
        ASSERT_TRUE(m_program->waitForGone(view)) << Snapshot();
        ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
    }

    // "Fechar Caixa", the event's password (a supervisor's) and "Sim": the
    // closing prints.
    void CloseCash()
    {
        Do(m_program->click(QStringLiteral("TPDVPrincipalView/BtnFecharCaixa")));
        WaitFor(QStringLiteral("TPDVEventoSenhaView/EdtSenha"));
        Do(m_program->type(QStringLiteral("TPDVEventoSenhaView/EdtSenha"), QStringLiteral("8412")));
        Picture(QStringLiteral("event-password"));
        Do(m_program->click(QStringLiteral("TPDVEventoSenhaView/BtnConfirmar")));
        // Passing a step to Answer pictures the confirmation box while it is still on screen.
        ASSERT_NO_FATAL_FAILURE(Answer(QStringLiteral("Sim"), QStringLiteral("Você confirma o fechamento de caixa?"),
                                       QStringLiteral("closing")));
        ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
        // The caption changes after the main window is back, so this polls until it says that
        // every event's cash register is closed.
        ASSERT_TRUE(m_program->waitUntil([&] {
            return Text(QStringLiteral("TPDVPrincipalView/LblCaixaMsg")) == QStringLiteral("TODOS OS EVENTO(S) COM CAIXA FECHADO");
        })) << Snapshot();
        Picture(QStringLiteral("closed"));
    }

    // A box office's venue database beside the program, holding the keys of
    // the seed's points of sale, the event and its box-office ticket type (as
    // the demo makes it).
    void MakeVenueDatabase()
    {
        // Prepares the embedded Firebird before a venue database is opened.
        test::PrepareEmbeddedFirebird();
        const QString copy = m_folder->file(QStringLiteral("SERVIDOR.FDB"));
        {
            test::VenueDatabase venue;
            // Adds two point-of-sale rows, the organiser, the event under the shared EventoId, and
            // ticket type 1003, which the box-office day sells.
            for (int pov : {11, 12})
                venue.Exec(QStringLiteral("INSERT INTO PONTO_VENDA (POV_ID) VALUES (?)"), {pov});
            venue.Exec(QStringLiteral("INSERT INTO ORGANIZADOR (ORG_ID) VALUES (7)"));
            venue.Exec(QStringLiteral("INSERT INTO EVENTO (EVE_ID) VALUES (?)"), {EventoId});
            venue.Exec(QStringLiteral("INSERT INTO INGRESSO (ING_ID, ING_DESCRICAO, ING_TIPO, ING_PASSAPORTE, ING_VIAS) "
                                      "VALUES (1003, 'Pista - Bilheteria', 'Pista', 0, 1)"));
            // Every statement is committed: the file is whole on the disk.
            ASSERT_TRUE(QFile::copy(venue.path(), copy));
        }
        // Sets owner read and write on the copy that TavoServer.properties then points the program
        // at.
        QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Overwrites the empty Server.Database written by the base SetUp, so this has to run
        // before Start.
        m_folder->write(QStringLiteral("TavoServer.properties"),
                        QStringLiteral("Server.Database=%1\n").arg(copy).toUtf8());
    }

    QTemporaryDir m_temporary;
    QString m_pictures;
    // Prefix of every picture name; each test sets it before its first step.
    QString m_day = QStringLiteral("web");
    int m_taken = 0;
    QStringList m_files;
};

} // namespace

TEST_F(CashierGuide, TheDayOfAWebPointOfSaleInPictures)
{
    m_day = QStringLiteral("web");
    test::CupsPdfQueue queue;
    TAVO_REQUIRE_PRINT_QUEUE(queue);
    ASSERT_NO_FATAL_FAILURE(Start(queue.name()));
    ASSERT_NO_FATAL_FAILURE(Bind());
    // Bind's own step already took picture 01, so the main window is 02.
    Picture(QStringLiteral("main-window"));
    ASSERT_NO_FATAL_FAILURE(OpenCash());
    // Two tickets at the default R$ 120,50 cost R$ 241,00, so the R$ 250,00 paid leaves R$ 9,00 of
    // change, which SellTickets waits to see.
    ASSERT_NO_FATAL_FAILURE(SellTickets(2));

    ASSERT_NO_FATAL_FAILURE(SellBox());

    ASSERT_NO_FATAL_FAILURE(ReprintLastTicket());

    ASSERT_NO_FATAL_FAILURE(Reports());
    ASSERT_NO_FATAL_FAILURE(CloseCash());

    // Two tickets and their receipt, the box's voucher, the reprinted ticket
    // and the closing came out of the printer; every step was pictured.
    EXPECT_EQ(m_sim.Vendas().size(), 2);
    // The query gives 0 when a closing time is set, so the single cash-control row must be closed.
    EXPECT_EQ(Column(QStringLiteral("SELECT IFNULL(CAC_DTHR_FECHAMENTO, 'aberto') = 'aberto' FROM CAIXA_CONTROLE")),
              QStringList{QStringLiteral("0")});
    // EXPECT_GE accepts print jobs beyond the five expected.
    EXPECT_GE(queue.waitForPdfs(5).size(), 5);
    // The exact list checks that every step was pictured and that the pictures came in this order.
    EXPECT_EQ(m_files, (QStringList{"web-01-binding.png", "web-02-main-window.png", "web-03-cash-event.png",
                                    "web-04-cash-opening.png", "web-05-calculator.png", "web-06-sale.png",
                                    "web-07-sale-confirm.png", "web-08-box-choice.png", "web-09-calculator.png",
                                    "web-10-box-sale.png", "web-11-release-code.png", "web-12-reprint.png",
                                    "web-13-report-choice.png", "web-14-report.png", "web-15-event-password.png",
                                    "web-16-closing.png", "web-17-closed.png"}));
}

TEST_F(CashierGuide, TheBoxOfficeSellsAtTheDoorInPictures)
{
    m_day = QStringLiteral("box-office");
    test::CupsPdfQueue queue;
    TAVO_REQUIRE_PRINT_QUEUE(queue);
    // Start launches the program with TavoServer.properties already pointing at the copy, so the
    // database has to exist first.
    ASSERT_NO_FATAL_FAILURE(MakeVenueDatabase());
    ASSERT_NO_FATAL_FAILURE(Start(queue.name()));
    ASSERT_NO_FATAL_FAILURE(Bind(BoxKey, QStringLiteral("BILHETERIA PARQUE AGROPECUÁRIO")));
    ASSERT_NO_FATAL_FAILURE(OpenCash());
    // One box-office ticket at R$ 100,00 against R$ 250,00 paid leaves R$ 150,00 of change.
    ASSERT_NO_FATAL_FAILURE(SellTickets(1, QStringLiteral("Pista - Bilheteria"), 10000));
    // Quit also checks that the program ends normally with exit code 0.
    ASSERT_NO_FATAL_FAILURE(Quit());

    // The only sale must use ticket 1003 from the venue database and have VEN_IMPRESSA equal to S.
    EXPECT_EQ(Column(QStringLiteral("SELECT VEN_ING_ID || '/' || VEN_IMPRESSA FROM VENDA")),
              QStringList{QStringLiteral("1003/S")});
    EXPECT_GE(queue.waitForPdfs(2).size(), 2);
    // There is no main-window picture on this day, so the list goes straight from binding to
    // cash-event.
    EXPECT_EQ(m_files, (QStringList{"box-office-01-binding.png", "box-office-02-cash-event.png",
                                    "box-office-03-cash-opening.png", "box-office-04-calculator.png",
                                    "box-office-05-sale.png", "box-office-06-sale-confirm.png"}));
}
