/*
 * Checks the report renderer on layouts built in the test itself, chiefly a narrow roll ticket
 * with one page-breaking group per copy, plus custom and A4 pages. Each test renders with the
 * fixed PrintedAt and then inspects one or more of three results: the page model of items with
 * their kinds, rects and texts; a raster from toImage, sampled pixel by pixel in millimetres times
 * dots per millimetre; and the PDF read back by PdfProbe through the poppler tools. Pixel
 * positions add the page margins to the band coordinates, so the ticket's 5 mm left and 1 mm top
 * margins appear in the sums.
 */
#include "reportengine/Tavo.Report.Json.h"
#include "reportengine/Tavo.Report.Renderer.h"

#include "PdfProbe.h"
#include "support/QtPrinting.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tuple>

using namespace tavo;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using test::PrintedAt;

// A static-text label, bold at 9 points unless told otherwise; callers change type, field or
// alignment afterwards when they need another component kind.
ReportComponent label(const QString& name, QRectF rect, const QString& text, double size = 9, bool bold = true)
{
    ReportComponent c;
    c.name = name;
    c.type = ReportComponentType::Label;
    c.rect = rect;
    c.text = text;
    c.font.size = size;
    c.font.bold = bold;
    return c;
}

// Encodes a solid-colour image as PNG bytes, the form in which a layout holds its pictures. The
// default 25×10 pixels differs in proportion from the logo box, which lets the stretch test see
// the difference.
QByteArray png(QColor colour, QSize size = QSize(25, 10))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A narrow receipt-printer page in the form of the ticket: a group per copy
// on a new page, the ticket in the group header, a dotted cut line in the footer.
ReportLayout customPaper(const QString& name, const QString& document, QSizeF paper, ReportMargins margins,
                         double columnWidth)
{
    // A custom-size sheet in millimetres; columnWidth is the width available to the bands.
    ReportLayout l;
    l.name = name;
    l.page.documentName = document;
    l.page.paper = ReportPaper::Custom;
    l.page.width = paper.width();
    l.page.height = paper.height();
    l.page.margins = margins;
    l.page.columnWidth = columnWidth;
    return l;
}

ReportLayout narrowTicket()
{
    // A 68 × 180 mm roll page. The column is 57 mm, which equals 68 minus the 5 mm left and 6 mm
    // right margins.
    ReportLayout l = customPaper(QStringLiteral("Ticket"), QStringLiteral("Ingresso"), QSizeF(68, 180), {1, 1, 5, 6}, 57);

    ReportGroup g;
    g.name = QStringLiteral("GrupoID");
    g.field = QStringLiteral("ID");
    // A new page for each ID is what makes n copies print as n pages in the tests below.
    g.newPage = true;
    g.header.name = QStringLiteral("GroupHeader");
    g.header.height = 40;
    ReportComponent logo;
    logo.name = QStringLiteral("ImgLogo");
    logo.type = ReportComponentType::Picture;
    logo.rect = QRectF(0, 0, 43.758, 20);
    logo.picture = png(Qt::red);
    g.header.components.push_back(logo);
    g.header.components.push_back(label(QStringLiteral("Label21"), QRectF(0, 21, 43.758, 4.763), QStringLiteral("***INGRESSO***"), 12));
    g.header.components.back().align = ReportAlign::Center;
    ReportComponent body;
    body.name = QStringLiteral("RichText1");
    body.type = ReportComponentType::RichText;
    body.rect = QRectF(0, 27, 43.758, 10);
    // Growing lets the header stretch past its designed 40 mm when the paragraphs wrap, pushing
    // the footer and its cut line down.
    body.grows = true;
    // Each <<FIELD>> is filled from the current row. The empty third paragraph prints as a blank
    // line. If any field used here is missing from the data, rendering throws an exception naming
    // this component.
    body.paragraphs = {
        {QStringLiteral("<<EVE_NOME>>"), 12, true, ReportAlign::Left},
        {QStringLiteral("De : <<EVE_DT_INICIO>> <<EVE_HR_INICIO>>"), 8, true, ReportAlign::Left},
        {QString(), 9, true, ReportAlign::Left},
        {QStringLiteral("<<VENDA_VALOR_DESCRICAO>>"), 14, true, ReportAlign::Left},
        {QStringLiteral("Informações:"), 7, true, ReportAlign::Left},
        {QStringLiteral("<<EVE_DESCRICAO>>"), 7, true, ReportAlign::Left},
    };
    g.header.components.push_back(body);
    g.footer.name = QStringLiteral("GroupFooter");
    g.footer.height = 7.938;
    g.footer.components.push_back(label(QStringLiteral("LblCortesia"), QRectF(0, 0.529, 52.917, 4.071),
                                        QStringLiteral("NOME:____________________"), 10));
    ReportComponent cut;
    cut.name = QStringLiteral("Line1");
    cut.type = ReportComponentType::Line;
    // The dotted cut line sits inside the footer: 5.959 + 1.588 = 7.547 mm, below the footer's
    // 7.938.
    cut.rect = QRectF(0, 5.959, 51.899, 1.588);
    cut.lineStyle = ReportLineStyle::Dotted;
    cut.weight = 2.25;
    g.footer.components.push_back(cut);
    l.groups.push_back(g);
    l.detail.name = QStringLiteral("Detail");
    // A zero-height detail prints nothing per row, so each page holds only its group's header and
    // footer.
    l.detail.height = 0;
    return l;
}

// One row per copy, with the values in field order. The date and time print as day/month/year and
// hours:minutes:seconds, as the first test's expected text shows. VEN_EAN ends in the copy number,
// so each copy has its own code.
ReportData ticketRows(int copies, const QString& description = QStringLiteral("Classificação 18 anos."))
{
    ReportData d({QStringLiteral("ID"), QStringLiteral("EVE_NOME"), QStringLiteral("EVE_DT_INICIO"),
                  QStringLiteral("EVE_HR_INICIO"), QStringLiteral("VENDA_VALOR_DESCRICAO"), QStringLiteral("EVE_DESCRICAO"),
                  QStringLiteral("VEN_EAN")});
    for (int i = 1; i <= copies; ++i)
        d.addRow(QVariantList{qlonglong(i), QStringLiteral("Rock na Praça"), QDate(2026, 7, 10), QTime(20, 0),
                              QStringLiteral("R$ 1.234,56"), description, QStringLiteral("1234567890%1").arg(i)});
    return d;
}

} // namespace

TEST(ReportRender, NarrowTicketPageReadsBackFromPdf)
{
    const RenderedReport report = ReportRenderer::render(narrowTicket(), ticketRows(1), PrintedAt);
    ASSERT_EQ(report.pageCount(), 1);
    // The PDF is checked as well as the page model, so a wrong page size or lost text in the
    // written file would fail here.
    const auto probe = test::PdfProbe::of(report);
    ASSERT_EQ(probe.pageSizes.size(), 1u);
    EXPECT_NEAR(probe.pageSizes[0].width(), 68.0, 0.1);
    EXPECT_NEAR(probe.pageSizes[0].height(), 180.0, 0.1);
    EXPECT_THAT(probe.text.toStdString(), HasSubstr("***INGRESSO***"));
    EXPECT_THAT(probe.text.toStdString(), HasSubstr("Rock na Praça"));
    EXPECT_THAT(probe.text.toStdString(), HasSubstr("De : 10/07/2026 20:00:00"));
    EXPECT_THAT(probe.text.toStdString(), HasSubstr("R$ 1.234,56"));
    EXPECT_THAT(probe.text.toStdString(), HasSubstr("Informações:"));
    EXPECT_THAT(probe.text.toStdString(), HasSubstr("NOME:____________________"));
}

TEST(ReportRender, TextStaysInsideTheColumnAndMarginsApply)
{
    const RenderedReport report = ReportRenderer::render(narrowTicket(), ticketRows(1), PrintedAt);
    // Every item, text or not, must start inside the left and top margins of the narrow ticket.
    for (const auto& item : report.pages[0].items) {
        EXPECT_GE(item.rect.left(), 5.0 - 1e-9) << item.component.toStdString();
        EXPECT_GE(item.rect.top(), 1.0 - 1e-9) << item.component.toStdString();
        if (item.kind == RenderedItem::Kind::Text) {
            const QFontMetricsF metrics(reportQFont(item.font));
            // The text is measured with the same font conversion the renderer uses and turned into
            // millimetres; it may exceed its box by at most 0.05 mm of metric rounding.
            EXPECT_LE(metrics.horizontalAdvance(item.text) / ReportUnitsPerMm, item.rect.width() + 0.05) << item.text.toStdString();
        }
    }
}

TEST(ReportRender, RichTextGrowsWithALongDescriptionAndPushesTheFooterDown)
{
    const RenderedReport shortOne = ReportRenderer::render(narrowTicket(), ticketRows(1), PrintedAt);
    QString longText;
    for (int i = 0; i < 12; ++i)
        longText += QStringLiteral("Proibida a entrada de menores desacompanhados. ");
    const RenderedReport longOne = ReportRenderer::render(narrowTicket(), ticketRows(1, longText), PrintedAt);
    // Returns -1 when no cut line was drawn, which makes the comparison below fail instead of
    // passing by accident.
    auto cutLineTop = [](const RenderedReport& r) {
        for (const auto& item : r.pages[0].items)
            if (item.component == QStringLiteral("Line1"))
                return item.rect.top();
        return -1.0;
    };
    // Twelve repeated sentences wrap into many more lines at 7 points, so the footer must move
    // down by more than 10 mm.
    EXPECT_GT(cutLineTop(longOne), cutLineTop(shortOne) + 10);
    // Every word of the description is printed: wrapped, not cut.
    QString joined = longOne.texts(0).join(u' ');
    EXPECT_EQ(joined.count(QStringLiteral("desacompanhados.")), 12);
}

TEST(ReportRender, BandTallerThanAPageContinuesOnTheNextPageWithoutLosingLines)
{
    QString longText;
    for (int i = 1; i <= 120; ++i)
        longText += QStringLiteral("linha%1\n").arg(i);
    const RenderedReport report = ReportRenderer::render(narrowTicket(), ticketRows(1, longText), PrintedAt);
    // At least two pages, because 120 lines cannot fit in the 178 mm left between the margins.
    ASSERT_GE(report.pageCount(), 2);
    const QString all = report.allText();
    // Requiring the newline stops "linha1" from matching inside "linha12". The last line may end
    // the text without one.
    for (int i = 1; i <= 120; ++i)
        EXPECT_TRUE(all.contains(QStringLiteral("linha%1\n").arg(i)) || all.endsWith(QStringLiteral("linha%1").arg(i)))
            << i;
    // No line is drawn below the bottom margin.
    for (const auto& page : report.pages)
        for (const auto& item : page.items)
            EXPECT_LE(item.rect.bottom(), 180.0 - 1.0 + 1e-6) << item.text.toStdString();
}

TEST(ReportRender, EveryCopyIsAPageEndingWithTheCutLine)
{
    const RenderedReport report = ReportRenderer::render(narrowTicket(), ticketRows(2), PrintedAt);
    ASSERT_EQ(report.pageCount(), 2);
    for (int p = 0; p < 2; ++p) {
        const auto& items = report.pages[static_cast<size_t>(p)].items;
        ASSERT_FALSE(items.empty());
        // The footer is laid out after the header, so on each copy's page the last item must be
        // its dotted cut line.
        EXPECT_EQ(items.back().component, QStringLiteral("Line1"));
        EXPECT_EQ(items.back().lineStyle, ReportLineStyle::Dotted);
        EXPECT_TRUE(report.texts(p).contains(QStringLiteral("***INGRESSO***")));
    }
    const auto probe = test::PdfProbe::of(report);
    // pdftotext separates pages with form feeds, and pages() counts them with any trailing empty
    // piece dropped.
    EXPECT_EQ(probe.pages().size(), 2);
}

TEST(ReportRender, ComponentsFoundByNameChangeBeforePrinting)
{
    ReportLayout layout = narrowTicket();
    // setVisible and setText report whether they found the named component; an unknown name
    // changes nothing and returns false, and component gives nullptr.
    EXPECT_TRUE(layout.setVisible(QStringLiteral("LblCortesia"), false));
    EXPECT_TRUE(layout.setText(QStringLiteral("Label21"), QStringLiteral("***CORTESIA***")));
    EXPECT_FALSE(layout.setVisible(QStringLiteral("RtLogo"), false));  // absent: nothing happens
    EXPECT_EQ(layout.component(QStringLiteral("nao_existe")), nullptr);
    const RenderedReport report = ReportRenderer::render(layout, ticketRows(1), PrintedAt);
    const QStringList texts = report.texts(0);
    EXPECT_FALSE(texts.contains(QStringLiteral("NOME:____________________")));
    EXPECT_TRUE(texts.contains(QStringLiteral("***CORTESIA***")));
    EXPECT_FALSE(texts.contains(QStringLiteral("***INGRESSO***")));
}

TEST(ReportRender, DefaultPictureUnlessReplacedBeforePrinting)
{
    auto pictureOf = [](const RenderedReport& r) {
        for (const auto& item : r.pages[0].items)
            if (item.component == QStringLiteral("ImgLogo"))
                return item.image;
        return QImage();
    };
    ReportLayout layout = narrowTicket();
    const QImage standard = pictureOf(ReportRenderer::render(layout, ticketRows(1), PrintedAt));
    ASSERT_FALSE(standard.isNull());
    // The default picture is the red PNG the layout was built with; pixel (3,3) lies well inside
    // the image.
    EXPECT_EQ(standard.pixelColor(3, 3), QColor(Qt::red));

    // Replaced with a 250 × 106 pixel blue picture, whose proportions differ from the 43.758 × 20
    // mm box.
    ASSERT_TRUE(layout.setPicture(QStringLiteral("ImgLogo"), png(Qt::blue, QSize(250, 106))));
    const RenderedReport replaced = ReportRenderer::render(layout, ticketRows(1), PrintedAt);
    EXPECT_EQ(pictureOf(replaced).pixelColor(3, 3), QColor(Qt::blue));
    // Stretched into the box, whatever the picture's own proportions.
    for (const auto& item : replaced.pages[0].items)
        if (item.component == QStringLiteral("ImgLogo")) {
            EXPECT_NEAR(item.rect.width(), 43.758, 1e-6);
            EXPECT_NEAR(item.rect.height(), 20.0, 1e-6);
        }
    // The painted page shows the replaced picture where the box is.
    const QImage page = replaced.toImage(0, 4);
    // At 4 dots per mm, the box's middle is at (5 + 20) × 4 = 100 and (1 + 10) × 4 = 44 pixels,
    // margins included.
    EXPECT_EQ(page.pixelColor(qRound((5 + 20) * 4.0), qRound((1 + 10) * 4.0)), QColor(Qt::blue));

    // Bytes that do not decode as an image are refused by setPicture with an exception, not
    // silently kept.
    EXPECT_THROW(layout.setPicture(QStringLiteral("ImgLogo"), QByteArray("not a picture")), ETavoReportException);
}

TEST(ReportRender, PictureKeepingItsAspectIsCentredInTheBox)
{
    ReportLayout layout = narrowTicket();
    ReportComponent* logo = layout.component(QStringLiteral("ImgLogo"));
    // Aspect-keeping mode with a square picture in the wider box: the 20 mm height limits it to 20
    // × 20, centred at 5 + 43.758 / 2 = 26.879 mm.
    logo->pictureMode = ReportPictureMode::KeepAspect;
    logo->picture = png(Qt::green, QSize(100, 100));
    const RenderedReport report = ReportRenderer::render(layout, ticketRows(1), PrintedAt);
    for (const auto& item : report.pages[0].items)
        if (item.component == QStringLiteral("ImgLogo")) {
            EXPECT_NEAR(item.rect.width(), 20.0, 1e-6);
            EXPECT_NEAR(item.rect.height(), 20.0, 1e-6);
            EXPECT_NEAR(item.rect.center().x(), 5 + 43.758 / 2, 1e-6);
        }
}

// The data lacks every ticket field except ID and EVE_NOME; the message must name EVE_DT_INICIO,
// the first missing field in paragraph order, and the RichText1 component that uses it.
TEST(ReportRender, MissingFieldIsAClearErrorNamingComponentAndField)
{
    ReportData data({QStringLiteral("ID"), QStringLiteral("EVE_NOME")});
    data.addRow(QVariantList{1, QStringLiteral("Show")});
    try {
        ReportRenderer::render(narrowTicket(), data, PrintedAt);
        FAIL() << "rendered without the fields";
    } catch (const ETavoReportException& e) {
        EXPECT_THAT(e.message().toStdString(), HasSubstr("EVE_DT_INICIO"));
        EXPECT_THAT(e.message().toStdString(), HasSubstr("RichText1"));
    }
}

TEST(ReportRender, SameDataGivesTheSamePages)
{
    // Rendering twice from the same inputs must give identical items and an identical raster at 3
    // dots per mm.
    const RenderedReport a = ReportRenderer::render(narrowTicket(), ticketRows(2), PrintedAt);
    const RenderedReport b = ReportRenderer::render(narrowTicket(), ticketRows(2), PrintedAt);
    ASSERT_EQ(a.pageCount(), b.pageCount());
    for (int p = 0; p < a.pageCount(); ++p) {
        ASSERT_EQ(a.pages[p].items.size(), b.pages[p].items.size());
        for (size_t i = 0; i < a.pages[p].items.size(); ++i) {
            EXPECT_EQ(a.pages[p].items[i].text, b.pages[p].items[i].text);
            EXPECT_EQ(a.pages[p].items[i].rect, b.pages[p].items[i].rect);
        }
    }
    EXPECT_EQ(a.toImage(0, 3), b.toImage(0, 3));
}

TEST(ReportRender, DesignFontsMapToInstalledFaces)
{
    // Design-time font names resolve to installed Liberation families; Tahoma goes to the sans
    // face too.
    EXPECT_EQ(installedFontFamily(QStringLiteral("Courier New")), QStringLiteral("Liberation Mono"));
    EXPECT_EQ(installedFontFamily(QStringLiteral("Arial")), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(installedFontFamily(QStringLiteral("Tahoma")), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(QFontInfo(reportQFont(ReportFont{QStringLiteral("Courier New"), 10})).family(), QStringLiteral("Liberation Mono"));
    EXPECT_EQ(QFontInfo(reportQFont(ReportFont{QStringLiteral("Arial"), 10})).family(), QStringLiteral("Liberation Sans"));
    // The PDF embeds the mapped faces.
    const RenderedReport report = ReportRenderer::render(narrowTicket(), ticketRows(1), PrintedAt);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fonts.pdf"));
    report.writePdf(path);
    // pdffonts lists the faces embedded in the file, and the bold ticket labels must appear as the
    // Liberation Mono bold face.
    EXPECT_THAT(test::PdfProbe::run(QStringLiteral("pdffonts"), {path}).toStdString(), HasSubstr("LiberationMono-Bold"));
}

TEST(ReportRender, QrCodeOfAFieldIsDrawnAsSquareModules)
{
    ReportLayout layout = narrowTicket();
    ReportComponent qr;
    qr.name = QStringLiteral("QrIngresso");
    qr.type = ReportComponentType::Barcode;
    qr.field = QStringLiteral("VEN_EAN");
    // The code sits in the header at 44 mm, beside the 43.758 mm logo, and is 12 mm square.
    qr.rect = QRectF(44, 0, 12, 12);
    layout.groups[0].header.components.push_back(qr);
    const RenderedReport report = ReportRenderer::render(layout, ticketRows(2), PrintedAt);
    QImage first, second;
    for (int p = 0; p < 2; ++p)
        for (const auto& item : report.pages[static_cast<size_t>(p)].items)
            if (item.component == QStringLiteral("QrIngresso")) {
                EXPECT_EQ(item.kind, RenderedItem::Kind::Modules);
                EXPECT_NEAR(item.rect.width(), 12, 1e-6);
                // The image holds one pixel per module, so its width is the module count of the
                // symbol.
                EXPECT_EQ(item.image.width(), 21);  // version 1 holds a short ticket code
                (p == 0 ? first : second) = item.image;
            }
    ASSERT_FALSE(first.isNull());
    EXPECT_NE(first, second);  // each copy encodes its own code
    // Finder pattern: the top-left module is dark on the painted page.
    const QImage page = report.toImage(0, 10);
    // At 10 dots per mm, the point 0.2 mm inside the code's top-left corner lies at (5 + 44 + 0.2)
    // × 10 = 492 and (1 + 0.2) × 10 = 12 pixels.
    EXPECT_EQ(page.pixelColor(qRound((5 + 44 + 0.2) * 10), qRound((1 + 0.2) * 10)), QColor(Qt::black));
}

TEST(ReportRender, LandscapeA4WithFramesAndVerticalRules)
{
    ReportLayout l;
    l.page.paper = ReportPaper::A4;
    // A4 turned sideways must come out as 297 × 210 mm both in the PDF and in the raster.
    l.page.orientation = ReportOrientation::Landscape;
    l.title.name = QStringLiteral("Title");
    l.title.height = 30;
    ReportComponent frame;
    frame.name = QStringLiteral("Moldura");
    frame.type = ReportComponentType::Shape;
    frame.rect = QRectF(0, 0, 280, 20);
    frame.border = true;
    frame.fill = QColor(200, 200, 200);
    l.title.components.push_back(frame);
    ReportComponent rule;
    rule.name = QStringLiteral("Divisoria");
    rule.type = ReportComponentType::Line;
    rule.lineOrientation = ReportLineOrientation::Vertical;
    rule.rect = QRectF(140, 0, 1, 20);
    rule.weight = 2;
    l.title.components.push_back(rule);
    l.title.components.push_back(label(QStringLiteral("LblTitulo"), QRectF(0, 5, 280, 8), QStringLiteral("Relatório de Vendas"), 14));
    l.title.components.back().align = ReportAlign::Center;
    const RenderedReport report = ReportRenderer::render(l, ReportData(), PrintedAt);
    const auto probe = test::PdfProbe::of(report);
    ASSERT_EQ(probe.pageSizes.size(), 1u);
    EXPECT_NEAR(probe.pageSizes[0].width(), 297, 0.2);
    EXPECT_NEAR(probe.pageSizes[0].height(), 210, 0.2);
    EXPECT_THAT(probe.text.toStdString(), HasSubstr("Relatório de Vendas"));
    // The painted page: grey inside the frame, the rule dark, white outside.
    const QImage page = report.toImage(0, 4);
    EXPECT_EQ(page.size(), QSize(297 * 4, 210 * 4));
    // The sampled positions assume 6.35 mm margins. Frame interior: (6.35 + 20) × 4 ≈ 105, (6.35 +
    // 2) × 4 ≈ 33.
    EXPECT_EQ(page.pixelColor(qRound((6.35 + 20) * 4), qRound((6.35 + 2) * 4)), QColor(200, 200, 200));
    // 140.35 mm falls within the 1 mm wide vertical rule that starts at 140, so the pixel must be
    // dark.
    EXPECT_LT(page.pixelColor(qRound((6.35 + 140.35) * 4), qRound((6.35 + 10) * 4)).lightness(), 60);
    // 25 mm down is below the 20 mm frame but still inside the 30 mm title, where nothing is
    // drawn.
    EXPECT_EQ(page.pixelColor(qRound((6.35 + 20) * 4), qRound((6.35 + 25) * 4)), QColor(Qt::white));
}

TEST(ReportRender, PageCountPrintsTheFinalNumberOfPagesOnEveryPage)
{
    ReportLayout l;
    l.name = QStringLiteral("Paginas");
    l.page.paper = ReportPaper::A4;
    l.pageHeader.name = QStringLiteral("PageHeader");
    l.pageHeader.height = 6;
    ReportComponent total = label(QStringLiteral("SysTotalPaginas"), QRectF(150, 0, 47, 5), {});
    total.type = ReportComponentType::SystemVariable;
    total.variable = ReportSystemVariable::PageCount;
    l.pageHeader.components.push_back(total);
    l.detail.name = QStringLiteral("Detail");
    l.detail.height = 5;
    ReportComponent line = label(QStringLiteral("DBLinha"), QRectF(0, 0, 100, 5), {});
    line.type = ReportComponentType::DataText;
    line.field = QStringLiteral("LINHA");
    l.detail.components.push_back(line);

    // 55 rows of 5 mm fit under the header of an A4 page: 120 rows make three pages.
    ReportData data({QStringLiteral("LINHA")});
    for (int i = 1; i <= 120; ++i)
        data.addRow(QVariantList{QStringLiteral("linha %1").arg(i)});

    const RenderedReport report = ReportRenderer::render(l, data, PrintedAt);
    // 55 + 55 + 10 rows make three pages; the count printed on page one must already be the final
    // 3, not the page's own number.
    ASSERT_EQ(report.pageCount(), 3);
    for (int p = 0; p < report.pageCount(); ++p) {
        QStringList printed;
        for (const auto& item : report.pages[static_cast<size_t>(p)].items)
            if (item.component == QStringLiteral("SysTotalPaginas"))
                printed << item.text;
        EXPECT_EQ(printed, QStringList{QStringLiteral("3")}) << "page " << p + 1;
    }
    // And on paper: each page opens with the count, right-aligned above its rows.
    const QStringList pages = test::PdfProbe::of(report).pages();
    ASSERT_EQ(pages.size(), 3);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(pages[p].trimmed().section(QLatin1Char('\n'), 0, 0).trimmed(), QStringLiteral("3")) << "page " << p + 1;
}

// Fonts are built once per report and set on the painter only when the next
// text's differs: texts of alternating fonts each keep their own, in the lines
// they break into and in the painted page.
TEST(ReportRender, TextsOfAlternatingFontsEachKeepTheirOwn)
{
    const QString text = QStringLiteral("MMMM MMMM MMMM");
    // A 120 × 100 mm page with zero margins, so band coordinates equal page coordinates in the
    // pixel scans below.
    ReportLayout l = customPaper(QStringLiteral("Fonts"), QStringLiteral("Fontes"), QSizeF(120, 100), {0, 0, 0, 0}, 120);
    l.detail.name = QStringLiteral("Detail");
    l.detail.height = 90;
    l.detail.components = {label(QStringLiteral("Small1"), QRectF(0, 0, 120, 6), text, 9, false),
                           label(QStringLiteral("Large"), QRectF(0, 10, 120, 12), text, 18, true),
                           label(QStringLiteral("Small2"), QRectF(0, 25, 120, 6), text, 9, false)};
    // Only the large label changes family, so the texts alternate in both size and face.
    l.detail.components[1].font.family = QStringLiteral("Arial");
    // The same text in the same width: one line at 9 points, broken at 18.
    for (const auto& [name, top, size] : {std::tuple{"WrapSmall", 35.0, 9.0}, std::tuple{"WrapLarge", 45.0, 18.0}}) {
        ReportComponent c = label(QString::fromLatin1(name), QRectF(0, top, 40, 6), text, size, false);
        c.wordWrap = true;
        c.grows = true;
        l.detail.components.push_back(c);
    }
    ReportData data({QStringLiteral("ID")});
    data.addRow(QVariantList{1});
    const RenderedReport report = ReportRenderer::render(l, data, PrintedAt);
    ASSERT_EQ(report.pageCount(), 1);

    auto itemsOf = [&report](const QString& component) {
        std::vector<RenderedItem> out;
        for (const RenderedItem& item : report.pages[0].items)
            if (item.component == component)
                out.push_back(item);
        return out;
    };
    const auto small1 = itemsOf(QStringLiteral("Small1"));
    const auto large = itemsOf(QStringLiteral("Large"));
    const auto small2 = itemsOf(QStringLiteral("Small2"));
    ASSERT_EQ(small1.size(), 1u);
    ASSERT_EQ(large.size(), 1u);
    ASSERT_EQ(small2.size(), 1u);
    EXPECT_DOUBLE_EQ(small1[0].rect.height(), small2[0].rect.height());
    // At twice the point size, the large text's box must be over 1.8 times as tall as the small
    // one's.
    EXPECT_GT(large[0].rect.height(), small1[0].rect.height() * 1.8);
    EXPECT_EQ(itemsOf(QStringLiteral("WrapSmall")).size(), 1u);
    EXPECT_EQ(itemsOf(QStringLiteral("WrapLarge")).size(), 2u);

    // Painted: the ink of each row of text is as wide as its own font makes it.
    const double dotsPerMm = 8;
    const QImage page = report.toImage(0, dotsPerMm);
    // Scans every pixel row inside the item's box across the full page width for dark pixels (grey
    // below 128) and returns the span in millimetres, both end pixels included, or 0 when none is
    // found.
    auto inkWidth = [&page, dotsPerMm](const RenderedItem& item) {
        int left = page.width(), right = -1;
        for (int y = static_cast<int>(item.rect.top() * dotsPerMm); y < static_cast<int>(item.rect.bottom() * dotsPerMm); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return right < left ? 0.0 : (right - left + 1) / dotsPerMm;
    };
    const double smallInk = inkWidth(small1[0]);
    EXPECT_GT(smallInk, 0);
    EXPECT_NEAR(inkWidth(small2[0]), smallInk, 0.2);
    // Painted ink and the page model's inkRect must agree within 1 mm for both fonts.
    EXPECT_NEAR(inkWidth(large[0]), large[0].inkRect().width(), 1.0);
    EXPECT_NEAR(smallInk, small1[0].inkRect().width(), 1.0);
    // If the large font leaked into the small labels, or the reverse, these widths would converge;
    // the large ink must stay at least 1.5 times wider.
    EXPECT_GT(inkWidth(large[0]), smallInk * 1.5);
}

// A copy laid out ahead keeps its document, so that printing it later does
// not paint it again; cutting the roll afterwards must not print the uncut
// document kept before.
TEST(ReportRender, AKeptDocumentIsTheReportsOwnUntilTheRollIsCut)
{
    RenderedReport report = ReportRenderer::render(narrowTicket(), ticketRows(1), PrintedAt);
    // keepPdf stores the written document with the report, so PdfProbe::of writes that kept copy:
    // the full 180 mm page.
    report.keepPdf();
    const auto kept = test::PdfProbe::of(report);
    ASSERT_EQ(kept.pageSizes.size(), 1u);
    EXPECT_NEAR(kept.pageSizes[0].height(), 180.0, 0.1);
    EXPECT_THAT(kept.text.toStdString(), HasSubstr("Rock na Praça"));

    // Cutting the roll shrinks the page to its content, so the next written PDF must be shorter
    // than 179 mm and must not reuse the copy kept before.
    report.cutAtContent();
    const auto cut = test::PdfProbe::of(report);
    ASSERT_EQ(cut.pageSizes.size(), 1u);
    EXPECT_LT(cut.pageSizes[0].height(), 180.0 - 1) << "the cut roll, not the document kept before the cut";
    EXPECT_THAT(cut.text.toStdString(), HasSubstr("Rock na Praça"));
}
