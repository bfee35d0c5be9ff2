#include "reportengine/Tavo.Report.Output.h"
#include "ui/Tavo.Report.Preview.View.h"
#include "ui/Tavo.Report.PrintService.h"

#include "support/QtPrinting.h"

#include <QApplication>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tavo;
using ::testing::HasSubstr;

namespace {

// A 68 mm receipt with one page per row.
RenderedReport receipt(int pages)
{
    ReportLayout l;
    l.page.documentName = QStringLiteral("Comprovante");
    l.page.paper = ReportPaper::Custom;
    l.page.width = 68;
    l.page.height = 80;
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
        data.addRow(QVariantList{i, QStringLiteral("C A I X A  %1ª VIA").arg(i)});
    return ReportRenderer::render(l, data, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
}

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(ReportPrintService, UnknownOrMissingPrinterIsAClearErrorAndPrintsNothing)
{
    ReportPrintService service;
    try {
        service.print(receipt(1), QStringLiteral("Impressora Que Nao Existe"));
        FAIL();
    } catch (const ETavoPrintException& e) {
        EXPECT_THAT(e.message().toStdString(), HasSubstr("\"Impressora Que Nao Existe\" não foi encontrada"));
    }
    try {
        service.print(receipt(1), QStringLiteral("   "));
        FAIL();
    } catch (const ETavoPrintException& e) {
        EXPECT_THAT(e.message().toStdString(), HasSubstr("Nenhuma impressora foi configurada"));
        EXPECT_THAT(e.message().toStdString(), HasSubstr("Comprovante"));
    }
}

TEST(ReportPrintService, OneJobHoldsEveryPageOnTheLayoutsPaper)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("job.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    ReportPrintService::printTo(printer, receipt(2));
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    EXPECT_THAT(info.toStdString(), testing::ContainsRegex("Pages: +2"));
    // 68 x 80 mm are 192.76 x 226.77 points; the printer keeps whole points.
    EXPECT_THAT(info.toStdString(), testing::ContainsRegex("Page size: +19[23](\\.[0-9]+)? x 22[67](\\.[0-9]+)? pts"));
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_THAT(text.toStdString(), testing::ContainsRegex("C A I X A +1ª VIA"));
    EXPECT_THAT(text.toStdString(), testing::ContainsRegex("C A I X A +2ª VIA"));
}

TEST(ReportPrintService, PrintsOnAnInstalledQueueWhenThereIsOne)
{
    const QStringList installed = ReportPrintService::printers();
    if (installed.isEmpty())
        GTEST_SKIP() << "no print queue on this machine";
    EXPECT_NO_THROW(ReportPrintService().print(receipt(1), installed.first()));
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
    EXPECT_THAT(run(QStringLiteral("pdfinfo"), {path}).toStdString(), testing::ContainsRegex("Pages: +2"));
    EXPECT_THAT(view.printReport().toStdString(), HasSubstr("não foi encontrada"));
    EXPECT_THAT(view.savePdf(dir.filePath(QStringLiteral("nao/existe/x.pdf"))).toStdString(),
                HasSubstr("Não foi possível gravar"));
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
    EXPECT_THAT(run(QStringLiteral("pdfinfo"), {folder.files()[1]}).toStdString(), testing::ContainsRegex("Pages: +2"));
    ReportOutput::install(previous);
}
