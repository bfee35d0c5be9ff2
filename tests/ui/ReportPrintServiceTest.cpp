#include "app/Tavo.Application.View.h"
#include "reportengine/Tavo.Report.Output.h"
#include "ui/Tavo.Report.Preview.View.h"
#include "ui/Tavo.Report.PrintService.h"

#include "reportengine/PdfProbe.h"
#include "support/CupsPdfQueue.h"
#include "support/LoopbackPort.h"
#include "support/ModalDialogs.h"
#include "support/QtPrinting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <cups/cups.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>

using namespace tavo;
using namespace tavo::test;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// "CAIXA" as "C A I X A".
QString spaced(const QString& text)
{
    QStringList letters;
    for (const QChar c : text)
        letters << QString(c);
    return letters.join(u' ');
}

// A 68 mm receipt with one page per row, `height` mm long.
RenderedReport receipt(int pages, const QString& text = QStringLiteral("CAIXA"), double height = 80)
{
    ReportLayout l;
    l.page.documentName = QStringLiteral("Comprovante");
    l.page.paper = ReportPaper::Custom;
    l.page.width = 68;
    l.page.height = height;
    l.page.margins = {1, 1, 5, 6};
    ReportGroup g;
    g.name = QStringLiteral("Copia");
    g.field = QStringLiteral("N");
    g.newPage = true;
    g.header.height = 10;
    ReportComponent c;
    c.name = QStringLiteral("DBCopia");
    c.type = ReportComponentType::DataText;
    c.field = QStringLiteral("TEXTO");
    c.rect = QRectF(0, 0, 57, 5);
    c.font.size = 10;
    g.header.components.push_back(c);
    l.groups.push_back(g);
    ReportData data({QStringLiteral("N"), QStringLiteral("TEXTO")});
    for (int i = 1; i <= pages; ++i)
        data.addRow(QVariantList{i, QStringLiteral("%1  %2ª VIA").arg(spaced(text)).arg(i)});
    return ReportRenderer::render(l, data, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
}

// The message of the print failure `print` raises (empty when it printed).
template <class Print>
std::string printFailure(Print print)
{
    try {
        print();
    } catch (const ETavoPrintException& e) {
        return e.message().toStdString();
    }
    return {};
}

} // namespace

TEST(ReportPrintService, NoPrinterOrAnUnknownOneIsAClearErrorAndPrintsNothing)
{
    CupsPdfQueue queue;
    TAVO_REQUIRE_PRINT_QUEUE(queue);
    ReportPrintService service;
    const std::string unknown =
        printFailure([&] { service.print(receipt(1), QStringLiteral("Impressora Que Nao Existe")); });
    EXPECT_THAT(unknown, HasSubstr("ATENÇÃO! A impressora \"Impressora Que Nao Existe\" não foi encontrada"));
    EXPECT_THAT(unknown, HasSubstr(queue.name().toStdString()));  // among the installed ones
    const std::string none = printFailure([&] { service.print(receipt(1), QStringLiteral("   ")); });
    EXPECT_THAT(none, HasSubstr("Nenhuma impressora foi configurada"));
    EXPECT_THAT(none, HasSubstr("Comprovante"));
    EXPECT_TRUE(queue.pdfs().isEmpty());
}

TEST(ReportPrintService, TheJobsDocumentHoldsEveryPageOnTheLayoutsPaper)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("job.pdf"));
    ReportPrintService::savePdf(receipt(2), path);
    const PdfProbe pdf = PdfProbe::ofFile(path);
    ASSERT_EQ(pdf.pageSizes.size(), 2u);
    EXPECT_NEAR(pdf.pageSizes[0].width(), 68, 0.5);
    EXPECT_NEAR(pdf.pageSizes[0].height(), 80, 0.5);
    EXPECT_THAT(pdf.text.toStdString(), testing::ContainsRegex("C A I X A +1ª VIA"));
    EXPECT_THAT(pdf.text.toStdString(), testing::ContainsRegex("C A I X A +2ª VIA"));
}

TEST(ReportPrintService, EachPrintIsOneJobThatHasLeftThePrinterWhenPrintReturns)
{
    CupsPdfQueue queue;
    TAVO_REQUIRE_PRINT_QUEUE(queue);
    ReportPrintService service;
    service.print(receipt(2), queue.name());
    // Printed, not merely queued: the printer's output is already whole.
    ASSERT_EQ(queue.pdfs().size(), 1);
    service.print(receipt(1, QStringLiteral("SEGUNDO")), queue.name().toLower());  // the name ignores case
    const QStringList pdfs = queue.pdfs();
    ASSERT_EQ(pdfs.size(), 2);
    const PdfProbe printed = PdfProbe::ofFile(pdfs[0]);
    const QStringList first = printed.pages();
    ASSERT_EQ(first.size(), 2);
    // On the layout's paper, not scaled onto a sheet.
    EXPECT_NEAR(printed.pageSizes.at(0).width(), 68, 0.6);
    EXPECT_NEAR(printed.pageSizes.at(0).height(), 80, 0.6);
    EXPECT_THAT(first[0].toStdString(), testing::ContainsRegex("C A I X A +1ª VIA"));
    EXPECT_THAT(first[1].toStdString(), testing::ContainsRegex("C A I X A +2ª VIA"));
    const QStringList second = PdfProbe::ofFile(pdfs[1]).pages();
    ASSERT_EQ(second.size(), 1);
    EXPECT_THAT(second[0].toStdString(), testing::ContainsRegex("S E G U N D O +1ª VIA"));
    EXPECT_EQ(queue.unfinishedJobs(), 0);
    // Each job names its paper, so that a roll printer cuts it at its length.
    for (const QString& pdf : pdfs)
        EXPECT_EQ(queue.jobMedia(CupsPdfQueue::jobOf(pdf)), QStringLiteral("Custom.68x80mm"));
}

// The next copy is laid out while the printer prints the one before it. That
// work begins once the job exists and its document was sent; whatever it
// does, the job is awaited until it came out, and only then is its failure
// raised. A failure of the job itself is the one raised.
TEST(ReportPrintService, WorkBesideAJobNeverLeavesTheJobUnsettled)
{
    CupsPdfQueue queue;
    TAVO_REQUIRE_PRINT_QUEUE(queue);
    ReportPrintService service;
    int created = 0;
    int jobSeenBeside = 0;
    try {
        service.printWithJob(
            receipt(1), queue.name(), [&](const ReportPrintJob& job) { created = job.id; },
            [&] {
                jobSeenBeside = created;
                throw std::runtime_error("a próxima via falhou");
            });
        ADD_FAILURE() << "the failure beside the job was not raised";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "a próxima via falhou");
    }
    EXPECT_GT(created, 0);
    EXPECT_EQ(jobSeenBeside, created) << "the work beside begins once the job exists";
    EXPECT_EQ(queue.pdfs().size(), 1) << "raised only once the copy came out";
    EXPECT_EQ(queue.unfinishedJobs(), 0);

    // Nothing prints within a millisecond: the job's failure wins.
    service.setJobTimeout(std::chrono::milliseconds(1));
    bool besideRan = false;
    const std::string failure = printFailure([&] {
        service.printWithJob(receipt(1), queue.name(), {}, [&] {
            besideRan = true;
            throw std::runtime_error("a próxima via falhou");
        });
    });
    EXPECT_TRUE(besideRan);
    EXPECT_THAT(failure, HasSubstr("\" não concluiu a impressão de \"Comprovante\""));
    EXPECT_EQ(queue.unfinishedJobs(), 0);
}

// A queue that refuses jobs, one that is stopped, and a job that does not
// finish in time: each raises naming the printer, leaves nothing waiting on
// the queue (a copy counted as not printed must never come out later), and
// once the queue works again the next print comes out alone.
TEST(ReportPrintService, AJobThePrinterDoesNotFinishRaisesNamingThePrinterAndIsNotLeftWaiting)
{
    struct Case {
        const char* what;
        void (CupsPdfQueue::*breakQueue)();
        void (CupsPdfQueue::*mendQueue)();
        std::chrono::milliseconds timeout;
        const char* message;
    };
    const Case cases[] = {
        {"rejecting", &CupsPdfQueue::reject, &CupsPdfQueue::accept, ReportPrintService::DefaultJobTimeout,
         "\" recusou a impressão de \"Comprovante\": "},
        {"disabled", &CupsPdfQueue::disable, &CupsPdfQueue::enable, ReportPrintService::DefaultJobTimeout,
         "\" está parada e não imprimiu \"Comprovante\""},
        // Nothing prints within a millisecond.
        {"too slow", nullptr, nullptr, std::chrono::milliseconds(1),
         "\" não concluiu a impressão de \"Comprovante\" em 0,001 segundos."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CupsPdfQueue queue;
        TAVO_REQUIRE_PRINT_QUEUE(queue);
        if (c.breakQueue)
            (queue.*c.breakQueue)();
        ReportPrintService service;
        service.setJobTimeout(c.timeout);
        const auto started = std::chrono::steady_clock::now();
        const std::string failure = printFailure([&] { service.print(receipt(1), queue.name()); });
        EXPECT_THAT(failure, HasSubstr("ATENÇÃO! "));
        EXPECT_THAT(failure, HasSubstr("\"" + queue.name().toStdString() + c.message));
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
        EXPECT_EQ(queue.unfinishedJobs(), 0);
        if (c.mendQueue)
            (queue.*c.mendQueue)();
        service.setJobTimeout(ReportPrintService::DefaultJobTimeout);
        service.print(receipt(1, QStringLiteral("DE NOVO")), queue.name());
        const QStringList pdfs = queue.pdfs();
        ASSERT_EQ(pdfs.size(), 1);
        EXPECT_THAT(PdfProbe::ofFile(pdfs[0]).text.toStdString(), testing::ContainsRegex("D E +N O V O +1ª VIA"));
    }
}

// A terminal killed while its copy printed settles the job when it starts
// again. A busy scheduler may have let the finished job go from its history
// by then (it keeps the newest finished jobs only): that copy came out and is
// never printed a second time. A job missing while newer ones are held, or
// with nothing held at all, went with a cleared history before it printed.
TEST(ReportPrintService, AJobGoneFromAFullHistoryCameOutOneGoneWithAClearedHistoryDidNot)
{
    struct Case {
        int job;
        std::optional<int> oldestHeld;
        ReportJobOutcome outcome;
    };
    const Case cases[] = {
        {40, 100, ReportJobOutcome::Printed},
        {99, 100, ReportJobOutcome::Printed},
        {100, 100, ReportJobOutcome::NotPrinted},
        {120, 100, ReportJobOutcome::NotPrinted},
        {40, std::nullopt, ReportJobOutcome::NotPrinted},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ForgottenJobOutcome(c.job, c.oldestHeld), c.outcome)
            << "job " << c.job << ", oldest held " << c.oldestHeld.value_or(-1);
}

// A copy whose job a stopped printer interrupted after it had begun printing
// may have come out: a terminal started again must not offer it as not
// printed (it would come out twice, unlogged). A job stopped before it began
// printing did not come out.
TEST(ReportPrintService, AJobStoppedAfterItBeganPrintingCountsAsPrintedOneStoppedBeforeDidNot)
{
    CupsPdfQueue queue;
    TAVO_REQUIRE_PRINT_QUEUE(queue);
    ReportPrintService service;
    // A long document, so that its job is caught while it prints.
    service.print(receipt(300), queue.name());
    ASSERT_EQ(queue.pdfs().size(), 1);
    const QString document = queue.pdfs().first();
    const auto submit = [&] {
        QProcess lp;
        lp.start(QStringLiteral("lp"), {QStringLiteral("-d"), queue.name(), document});
        EXPECT_TRUE(lp.waitForFinished(30000));
        // "request id is <queue>-<job> (1 file(s))"
        const QString answer = QString::fromUtf8(lp.readAllStandardOutput());
        return answer.section(u'-', -1).section(u' ', 0, 0).toInt();
    };
    const auto printing = [&](int job) {
        QProcess lpstat;
        lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-p"), queue.name()});
        lpstat.waitForFinished(30000);
        return QString::fromUtf8(lpstat.readAllStandardOutput())
            .contains(QStringLiteral("now printing %1-%2").arg(queue.name()).arg(job));
    };

    // Stopped before it began: nothing came out.
    queue.disable();
    const int waiting = submit();
    ASSERT_GT(waiting, 0);
    EXPECT_EQ(service.settleJob({queue.name(), waiting}), ReportJobOutcome::NotPrinted);
    queue.enable();

    // Stopped while it printed (caught within a few tries).
    bool caught = false;
    for (int attempt = 0; attempt < 10 && !caught; ++attempt) {
        const int job = submit();
        ASSERT_GT(job, 0);
        for (int poll = 0; poll < 1000 && !caught; ++poll) {
            if (printing(job)) {
                queue.disable();
                caught = true;
                EXPECT_EQ(service.settleJob({queue.name(), job}), ReportJobOutcome::Printed) << "job " << job;
                queue.enable();
            } else if (queue.unfinishedJobs() == 0) {
                break; // it printed before it was caught: once more
            }
        }
    }
    EXPECT_TRUE(caught) << "no job was caught printing";
    EXPECT_EQ(queue.unfinishedJobs(), 0) << "a settled job is not left to come out later";
}

TEST(ReportPrintService, APrintSchedulerThatDoesNotAnswerIsAClearErrorNamingThePrinter)
{
    ClosedPort closed;
    std::string failure;
    QStringList listed{QStringLiteral("not asked")};
    // The scheduler's address is kept per thread.
    std::thread([&] {
        cupsSetServer(QStringLiteral("127.0.0.1:%1").arg(closed.port()).toUtf8().constData());
        listed = ReportPrintService::printers();
        failure = printFailure([] { ReportPrintService().print(receipt(1), QStringLiteral("Termica")); });
    }).join();
    EXPECT_TRUE(listed.isEmpty());
    EXPECT_THAT(failure, HasSubstr("ATENÇÃO! Não foi possível imprimir \"Comprovante\" na impressora \"Termica\""));
}

TEST(PrintQueueScript, RunAgainItRepairsTheQueueAndNamesTheSameFolder)
{
    CupsPdfQueue queue;
    TAVO_REQUIRE_PRINT_QUEUE(queue);
    queue.reject();
    queue.disable();
    EXPECT_EQ(queue.setUpAgain(), queue.folder());
    ReportPrintService().print(receipt(1), queue.name());
    EXPECT_EQ(queue.pdfs().size(), 1);
}

// A receipt printer's roll queue (scripts/print-queue --roll, here writing
// PDF files) offers the printouts' page sizes as its media, and each printout
// comes out at its true size: the sale receipt (80 mm), the cash receipt
// (105), the ticket and the cash closing (180), a report cut to its content.
TEST(PrintQueueScript, ARollQueueDeclaresThePrintoutsSizesAndPrintsEachAtItsTrueSize)
{
    for (const int roll : {68, 80}) {
        SCOPED_TRACE(roll);
        CupsPdfQueue queue(roll);
        TAVO_REQUIRE_PRINT_QUEUE(queue);
        QProcess lpoptions;
        lpoptions.start(QStringLiteral("lpoptions"), {QStringLiteral("-p"), queue.name(), QStringLiteral("-l")});
        ASSERT_TRUE(lpoptions.waitForFinished(30000));
        const std::string options = QString::fromUtf8(lpoptions.readAllStandardOutput()).toStdString();
        EXPECT_THAT(options, testing::ContainsRegex("PageSize/[^:]*:.* Roll68x80mm Roll68x105mm \\*Roll68x180mm "
                                                    "Roll68x297mm"));
        EXPECT_THAT(options, testing::Not(HasSubstr("A4")));
        EXPECT_EQ(options.find("Roll80x180mm") != std::string::npos, roll == 80) << options;

        const double heights[] = {80, 105, 180, 123};
        ReportPrintService service;
        for (const double height : heights)
            service.print(receipt(1, QStringLiteral("ROLO"), height), queue.name());
        const QStringList pdfs = queue.pdfs();
        ASSERT_EQ(pdfs.size(), 4);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(heights[i]);
            const PdfProbe printed = PdfProbe::ofFile(pdfs[i]);
            ASSERT_EQ(printed.pageSizes.size(), 1u);
            EXPECT_NEAR(printed.pageSizes[0].width(), 68, 0.6);
            EXPECT_NEAR(printed.pageSizes[0].height(), heights[i], 0.6);
            EXPECT_THAT(printed.text.toStdString(), HasSubstr("R O L O"));
        }
    }
}

TEST(ReportPreview, PagesThroughOnePageAtATimeZoomedToTheWidth)
{
    ReportPreviewView view(receipt(3), QStringLiteral("Impressora Que Nao Existe"));
    view.show();
    QApplication::processEvents();
    EXPECT_TRUE(view.windowState() & Qt::WindowMaximized);
    auto* label = view.findChild<QLabel*>(QStringLiteral("LblPagina"));
    auto* next = view.findChild<QPushButton*>(QStringLiteral("BtnProxima"));
    auto* previous = view.findChild<QPushButton*>(QStringLiteral("BtnAnterior"));
    auto* scroll = view.findChild<QScrollArea*>(QStringLiteral("ScrPagina"));
    auto* picture = view.findChild<QLabel*>(QStringLiteral("ImgPagina"));
    ASSERT_TRUE(label && next && previous && scroll && picture);
    EXPECT_EQ(label->text(), QStringLiteral("Página 1 de 3"));
    EXPECT_FALSE(previous->isEnabled());
    next->click();
    next->click();
    EXPECT_EQ(label->text(), QStringLiteral("Página 3 de 3"));
    EXPECT_EQ(view.currentPage(), 2);
    EXPECT_FALSE(next->isEnabled());
    previous->click();
    EXPECT_EQ(label->text(), QStringLiteral("Página 2 de 3"));
    // The page picture is as wide as the visible area.
    EXPECT_NEAR(picture->pixmap().width(), scroll->viewport()->width(), 3);
    EXPECT_GT(picture->pixmap().height(), picture->pixmap().width());  // the whole 68 x 80 page, upright
}

TEST(ReportPreview, SavesAPdfAndReportsAPrinterProblemAsText)
{
    ReportPreviewView view(receipt(2), QStringLiteral("Impressora Que Nao Existe"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("salvo.pdf"));
    EXPECT_EQ(view.savePdf(path), QString());
    EXPECT_THAT(PdfProbe::run(QStringLiteral("pdfinfo"), {path}).toStdString(), testing::ContainsRegex("Pages: +2"));
    // Whether or not the machine runs a print scheduler, the text names the printer.
    EXPECT_THAT(view.printReport().toStdString(), HasSubstr("ATENÇÃO! "));
    EXPECT_THAT(view.printReport().toStdString(), HasSubstr("\"Impressora Que Nao Existe\""));
    EXPECT_THAT(view.savePdf(dir.filePath(QStringLiteral("nao/existe/x.pdf"))).toStdString(),
                HasSubstr("Não foi possível gravar"));
}

// Page documents without a printer of their own print on the system's default
// printer; without one the message says which setting is missing. The default
// is chosen here through LPDEST, which CUPS honours before every other source.
TEST(ReportPreview, PrintsOnTheSystemDefaultPrinterAndNamesThatSettingWhenItIsMissing)
{
    CupsPdfQueue queue;
    TAVO_REQUIRE_PRINT_QUEUE(queue);
    const QByteArray saved = qgetenv("LPDEST");
    const bool hadSaved = qEnvironmentVariableIsSet("LPDEST");
    ReportPreviewView view(receipt(1), QString());

    qputenv("LPDEST", queue.name().toUtf8());
    EXPECT_EQ(ReportPrintService::requireDefaultPrinter(QStringLiteral("Relatório")), queue.name());
    EXPECT_EQ(view.printReport(), QString());
    EXPECT_EQ(queue.waitForPdfs(1).size(), 1);

    qputenv("LPDEST", "TavoFilaQueNaoExiste");
    const QString message = view.printReport();
    EXPECT_EQ(message,
              QStringLiteral("ATENÇÃO! Nenhuma impressora padrão do sistema foi definida, e \"Comprovante\" é impresso "
                             "na impressora padrão do sistema. Defina a impressora padrão nas configurações de "
                             "impressão do sistema (no CUPS: lpadmin -d NOME_DA_IMPRESSORA) e imprima de novo, ou use "
                             "\"Salvar PDF\"."));
    EXPECT_EQ(queue.pdfs().size(), 1);

    if (hadSaved)
        qputenv("LPDEST", saved);
    else
        qunsetenv("LPDEST");
}

// Qt's own dialogs speak Portuguese, and "Salvar PDF" starts in the user's
// documents folder (or home), never in the program's working folder.
TEST(ReportPreview, SavePdfDialogSpeaksPortugueseAndStartsInTheUsersFolder)
{
    ASSERT_TRUE(TTavoApplication::LoadQtTranslations());
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toUtf8());
    const QString documents = home.filePath(QStringLiteral("Documents"));
    const struct {
        bool documentsExists;
        QString expected;
    } cases[] = {{false, home.path()}, {true, documents}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        if (c.documentsExists)
            ASSERT_TRUE(QDir().mkpath(documents));
        ReportPreviewView view(receipt(1), QString());
        QString folder;
        QString objectName;
        QStringList buttons;
        auto seen = test::OnModal<QFileDialog>([&](QFileDialog& dialog) {
            objectName = dialog.objectName();
            folder = QDir(dialog.directory()).absolutePath();
            for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
                if (button->isVisible() && !button->text().isEmpty())
                    buttons << button->text().remove(u'&');
            dialog.reject();
        });
        view.findChild<QPushButton*>(QStringLiteral("BtnSalvarPdf"))->click();
        ASSERT_TRUE(*seen);
        EXPECT_EQ(objectName, QStringLiteral("DlgSalvarPdf"));
        EXPECT_EQ(folder, QDir(c.expected).absolutePath());
        EXPECT_NE(folder, QDir::currentPath());
        EXPECT_THAT(buttons.join(u'|').toStdString(), HasSubstr("Salvar"));
        EXPECT_THAT(buttons.join(u'|').toStdString(), HasSubstr("Cancelar"));
        EXPECT_THAT(buttons.join(u'|').toStdString(), Not(HasSubstr("Cancel|")));
    }
    // The standard buttons of the message boxes, too.
    QMessageBox box(QMessageBox::Question, QStringLiteral("x"), QStringLiteral("y"), QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Sim"));
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove(u'&'), QStringLiteral("Não"));
    qputenv("HOME", savedHome);
    qputenv("XDG_CONFIG_HOME", savedConfig);
    if (savedConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
}

TEST(ReportOutputSeam, InstalledOutputReceivesEveryJob)
{
    ReportOutput* previous = ReportOutput::install(nullptr);
    EXPECT_THROW(ReportOutput::current(), ETavoReportException);
    QTemporaryDir dir;
    ReportPdfFolderOutput folder(dir.path());
    ReportOutput::install(&folder);
    ReportOutput::current().print(receipt(1), QStringLiteral("Termica"));
    ReportOutput::current().preview(receipt(2), QString());
    ASSERT_EQ(folder.files().size(), 2);
    EXPECT_TRUE(folder.files()[0].endsWith(QStringLiteral("0001-Comprovante.pdf")));
    EXPECT_TRUE(folder.files()[1].endsWith(QStringLiteral("0002-Comprovante-preview.pdf")));
    EXPECT_EQ(folder.printers(), (QStringList{QStringLiteral("Termica"), QString()}));
    EXPECT_THAT(PdfProbe::run(QStringLiteral("pdfinfo"), {folder.files()[1]}).toStdString(), testing::ContainsRegex("Pages: +2"));
    ReportOutput::install(previous);
}
