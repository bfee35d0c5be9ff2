/*
 * Tests the ticket, box and receipt layouts end to end. A sale row in print form goes through
 * BuildImpressaoData, then the header and courtesy adjustments, then ReportRenderer. Each result
 * is checked both as rendered items (component name, rect, text, image) and as text taken from the
 * PDF by PdfProbe. ticketCopy repeats the print routine's order of steps, so most tests render a
 * copy the same way the print path would. Tests that seed, save or load templates, or that write
 * the logo or settings file, run inside LocalDatabaseFixture.
 */
#include "sales/Tavo.PDV.Venda.Layouts.h"

#include "config/Tavo.PDV.Config.h"
#include "framework/Tavo.ProgramFolder.h"
#include "reportengine/Tavo.Report.Json.h"
#include "reportengine/Tavo.Report.Output.h"
#include "reportengine/Tavo.Report.Renderer.h"

#include "PdfProbe.h"
#include "support/LocalDatabaseFixture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tavo;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using test::PrintedAt;

// A sale row in print form, as the sale queries give it: dates, times and
// moments as their stored texts, amounts as numbers.
QVariantMap saleRow(QVariant value)
{
    // VEN_VALOR and VEN_VALOR_ORIGINAL both take the caller's value, so tests vary only the price
    // (1234.56, 0.0, 25.0, -5.0). ORG_CABECALHO is a null QString and ORG_LOGO_CABECALHO is
    // absent, so by default the header gets neither text nor logo. Dates and times stay as their
    // ISO texts so the tests can check that they are converted for print.
    return {{QStringLiteral("POV_ID"), qlonglong(1)},
            {QStringLiteral("POV_DESCRICAO"), QStringLiteral("Bilheteria Central")},
            {QStringLiteral("EVE_ID"), qlonglong(2)},
            {QStringLiteral("EVE_NOME"), QStringLiteral("Rock na Praça")},
            {QStringLiteral("EVE_DT_INICIO"), QStringLiteral("2026-07-10")},
            {QStringLiteral("EVE_HR_INICIO"), QStringLiteral("20:00:00")},
            {QStringLiteral("EVE_DT_FIM"), QStringLiteral("2026-07-11")},
            {QStringLiteral("EVE_HR_FIM"), QStringLiteral("02:00:00")},
            {QStringLiteral("EVE_LOCAL"), QStringLiteral("Praça XV")},
            {QStringLiteral("EVE_ENDERECO"), QStringLiteral("Rua A")},
            {QStringLiteral("EVE_ENDNRO"), QStringLiteral("10")},
            {QStringLiteral("EVE_CIDADE"), QStringLiteral("Curitiba")},
            {QStringLiteral("EVE_UF"), QStringLiteral("PR")},
            {QStringLiteral("EVE_DESCRICAO"), QStringLiteral("Proibido para menores de 18 anos.")},
            {QStringLiteral("ING_ID"), qlonglong(3)},
            {QStringLiteral("ING_DESCRICAO"), QStringLiteral("Pista")},
            {QStringLiteral("ING_DESCRICAO_IMPRESSAO"), QStringLiteral("Pista")},
            {QStringLiteral("ING_TIPO"), QStringLiteral("Inteira")},
            {QStringLiteral("VEN_ID"), qlonglong(4)},
            {QStringLiteral("VEN_EAN"), QStringLiteral("1342178000000")},
            {QStringLiteral("VEN_DTHR"), QStringLiteral("2026-05-20 14:29:59.000")},
            {QStringLiteral("VEN_VALOR"), value},
            {QStringLiteral("VEN_TIPO"), QStringLiteral("Normal")},
            {QStringLiteral("ORG_NOME"), QStringLiteral("Tavo Produções")},
            {QStringLiteral("ORG_CABECALHO"), QString()},
            {QStringLiteral("IVI_NUMERO"), qlonglong(1)},
            {QStringLiteral("VEN_VALOR_ORIGINAL"), value}};  // not a print field: ignored
}

// One copy as the print routine lays it out: stored template, row, adjustments.
RenderedReport ticketCopy(ReportLayout layout, const QVariantMap& row, bool cortesiaNominal)
{
    // The data is built from the untouched row first; the layout adjustments below change only the
    // layout. A missing ORG_LOGO_CABECALHO yields an empty QByteArray through toByteArray, which
    // the header test treats as "no logo".
    const ReportData data = BuildImpressaoData(row);
    AjustarCabecalho(layout, row.value(QStringLiteral("ORG_LOGO_CABECALHO")).toByteArray(),
                     row.value(QStringLiteral("ORG_CABECALHO")).toString());
    // The courtesy line depends on both the switch and the copy's value; the courtesy test traces
    // each combination. Currency::fromVariant turns the row's double into the value
    // AjustarCortesia compares.
    AjustarCortesia(layout, cortesiaNominal, Currency::fromVariant(row.value(QStringLiteral("VEN_VALOR"))));
    // PrintedAt is the same fixed moment for every render, so printed moments do not depend on the
    // clock.
    return ReportRenderer::render(layout, data, PrintedAt);
}

// Only newlines are removed, not spaces, so a line the PDF text breaks in the middle of a word
// reads whole again. The argument is taken by value, so the caller's string stays unchanged.
QString flat(QString text)
{
    return text.remove(u'\n');
}

// Builds a 40 x 20 image of one colour and encodes it as PNG in memory. The logo test compares the
// file written to the program folder with a second call using the same colour, so it depends on
// equal colours giving equal bytes.
QByteArray ticketImage(QColor colour)
{
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Returns the first item of that component on the page, or nullptr. A page index past the end
// makes at() throw. The pointer is valid only while the report lives. A header that wraps becomes
// several items, so the long-header test walks the items itself.
const RenderedItem* itemOf(const RenderedReport& report, const QString& component, int page = 0)
{
    for (const auto& item : report.pages.at(static_cast<size_t>(page)).items)
        if (item.component == component)
            return &item;
    return nullptr;
}

// Adds nothing; all setup and teardown come from LocalDatabaseFixture.
class TicketLayouts : public test::LocalDatabaseFixture {};

} // namespace

TEST_F(TicketLayouts, TicketCopyPrintsEventKindPriceAndIdentification)
{
    // 1234.56 must print with a dot for thousands and a comma for cents, as "R$ 1.234,56".
    const RenderedReport report = ticketCopy(BuildRBImpressao(), saleRow(1234.56), false);
    const auto probe = test::PdfProbe::of(report);
    ASSERT_EQ(probe.pageSizes.size(), 1u);
    EXPECT_NEAR(probe.pageSizes[0].width(), 68.0, 0.1);
    EXPECT_NEAR(probe.pageSizes[0].height(), 180.0, 0.1);
    const std::string text = probe.text.toStdString();
    EXPECT_THAT(text, HasSubstr("Rock na Praça"));
    EXPECT_THAT(text, HasSubstr("***INGRESSO***"));
    EXPECT_THAT(text, HasSubstr("R$ 1.234,56"));
    EXPECT_THAT(text, HasSubstr("De : 10/07/2026 20:00:00"));
    EXPECT_THAT(text, HasSubstr("Até: 11/07/2026 02:00:00"));
    EXPECT_THAT(text, HasSubstr("Local: Praça XV"));
    // The address wraps after "10,", so the regex accepts any white space, including none, before
    // the city.
    EXPECT_THAT(text, testing::ContainsRegex("Endereço: Rua A, 10,\\s*Curitiba \\(PR\\)"));
    EXPECT_THAT(text, HasSubstr("Informações:"));
    EXPECT_THAT(text, HasSubstr(DefaultWebAddress.toStdString()));
    // The identification line wraps in the 43.758 mm body; read without the breaks it is whole.
    const std::string joined = flat(probe.text).toStdString();
    // The date and time can fall on different lines even after joining, so the time is checked on
    // its own below.
    EXPECT_THAT(joined, HasSubstr("PDV:1|Evento:2|Ingresso:3|ID:4|Data&Hora:20/05/2026"));
    EXPECT_THAT(joined, HasSubstr("14:29:59"));
    // The built-in template shows the name line when the courtesy switch is off.
    EXPECT_THAT(text, HasSubstr("NOME:____________________"));
}

TEST_F(TicketLayouts, TemplateFieldsGetTheValueInItsDisplayFormAndDatesAsDates)
{
    // A technician's template that prints the copy's value and the moment of
    // the sale through fields of their own.
    ReportLayout layout = BuildRBImpressao();
    // A data field bound straight to VEN_VALOR. It is then copied into momento, so both share
    // type, width and 8-point font; only the name, the field and a top offset of 4 (the height of
    // the first field) differ.
    ReportComponent valor;
    valor.type = ReportComponentType::DataText;
    valor.name = QStringLiteral("DBValor");
    valor.field = QStringLiteral("VEN_VALOR");
    valor.rect = QRectF(0, 0, 40, 4);
    valor.font.size = 8;
    ReportComponent momento = valor;
    momento.name = QStringLiteral("DBMomento");
    momento.field = QStringLiteral("VEN_DTHR");
    momento.rect.moveTop(4);
    // Both fields go into the footer of the first group, which BuildRBImpressao must provide.
    layout.groups[0].footer.components.push_back(valor);
    layout.groups[0].footer.components.push_back(momento);

    // A bound field prints the value without the "R$" prefix that the built-in price line uses,
    // and prints the moment with seconds and no milliseconds.
    const QStringList texts = ticketCopy(layout, saleRow(1234.56), false).texts(0);
    EXPECT_TRUE(texts.contains(QStringLiteral("1.234,56"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("20/05/2026 14:29:59"))) << texts.join(u'|').toStdString();
    const ReportData data = BuildImpressaoData(saleRow(1234.56));
    // BuildImpressaoData turns the stored date text into a QDate and the time text into a QTime,
    // so templates format them as dates and times.
    EXPECT_EQ(data.value(0, QStringLiteral("EVE_DT_INICIO")), QVariant(QDate(2026, 7, 10)));
    EXPECT_EQ(data.value(0, QStringLiteral("EVE_HR_FIM")), QVariant(QTime(2, 0)));
    // A stored text that is no date prints as it stands rather than vanish.
    QVariantMap odd = saleRow(10.0);
    // An end date that cannot be read as a date is passed through as the same string.
    odd[QStringLiteral("EVE_DT_FIM")] = QStringLiteral("a definir");
    EXPECT_EQ(BuildImpressaoData(odd).value(0, QStringLiteral("EVE_DT_FIM")), QVariant(QStringLiteral("a definir")));
}

TEST_F(TicketLayouts, FreeCopyPrintsNoPriceLineButKeepsTheKind)
{
    // A value of zero removes every "R$" from the copy, while the ticket kind and description
    // still print.
    const RenderedReport report = ticketCopy(BuildRBImpressao(), saleRow(0.0), false);
    const std::string text = test::PdfProbe::of(report).text.toStdString();
    EXPECT_THAT(text, Not(HasSubstr("R$")));
    EXPECT_THAT(text, HasSubstr("Inteira"));
    EXPECT_THAT(text, HasSubstr("Pista"));
    // A negative copy value prints no price either.
    EXPECT_THAT(ticketCopy(BuildRBImpressao(), saleRow(-5.0), false).allText().toStdString(), Not(HasSubstr("R$")));
}

TEST_F(TicketLayouts, CourtesyNameLineFollowsTheSwitchAndTheValue)
{
    // value is the copy's price, cortesiaNominal the switch, templateShows the visibility the
    // template gives LblCortesia, and expected whether the name line should appear.
    struct Case {
        double value;
        bool cortesiaNominal;
        bool templateShows;
        bool expected;
    };
    // Switch on: the line shows exactly when the value is zero, so 0.0 shows it even under a
    // template that hides it, and 10.0 hides it even under one that shows it. Switch off: the
    // value does not matter and the template's setting stands.
    const Case cases[] = {
        {0.0, true, true, true},
        {10.0, true, true, false},
        {0.0, true, false, true},    // the switch overrides a template that hides it
        {10.0, false, true, true},   // switch off: the template decides
        {0.0, false, false, false},
    };
    for (const auto& c : cases) {
        ReportLayout layout = BuildRBImpressao();
        // Visibility is set before ticketCopy, because AjustarCortesia runs on this layout and
        // keeps this setting when the switch is off.
        layout.setVisible(QStringLiteral("LblCortesia"), c.templateShows);
        const std::string text = test::PdfProbe::of(ticketCopy(layout, saleRow(c.value), c.cortesiaNominal)).text.toStdString();
        // The message prints the case's values so a failure names its row.
        EXPECT_EQ(text.find("NOME:____________________") != std::string::npos, c.expected)
            << c.value << " " << c.cortesiaNominal << " " << c.templateShows;
    }
}

TEST_F(TicketLayouts, HeaderShowsDefaultPictureHeaderTextOrTheOrganizersLogo)
{
    // Neither logo nor header text: the template's default picture.
    RenderedReport report = ticketCopy(BuildRBImpressao(), saleRow(10.0), false);
    const RenderedItem* picture = itemOf(report, QStringLiteral("ImgLogo"));
    ASSERT_NE(picture, nullptr);
    // With no logo and no header text, ImgLogo carries DefaultHeaderLogo, a 250 x 106 image with
    // an alpha channel, and no RtLogo is rendered. No organizer logo file is written in this case.
    EXPECT_EQ(picture->image, QImage::fromData(DefaultHeaderLogo()));
    EXPECT_EQ(QImage::fromData(DefaultHeaderLogo()).size(), QSize(250, 106));
    EXPECT_TRUE(QImage::fromData(DefaultHeaderLogo()).hasAlphaChannel());
    EXPECT_EQ(itemOf(report, QStringLiteral("RtLogo")), nullptr);
    EXPECT_FALSE(QFile::exists(ProgramFolder::file(LogoOrganizadorFile)));

    // Header text only: the text in 18-point bold, no picture.
    QVariantMap row = saleRow(10.0);
    // Header text alone brings in RtLogo in 18-point bold and removes the picture.
    row[QStringLiteral("ORG_CABECALHO")] = QStringLiteral("TAVO SHOWS");
    report = ticketCopy(BuildRBImpressao(), row, false);
    const RenderedItem* header = itemOf(report, QStringLiteral("RtLogo"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->text, QStringLiteral("TAVO SHOWS"));
    EXPECT_EQ(header->font.size, 18);
    EXPECT_TRUE(header->font.bold);
    EXPECT_EQ(itemOf(report, QStringLiteral("ImgLogo")), nullptr);

    // A logo: written to the program's folder and printed stretched into 43.758 x 20.
    QFile stale(ProgramFolder::file(LogoOrganizadorFile));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("older logo");
    stale.close();
    // The 40 x 20 image is stretched into 43.758 x 20 whatever its own size. The picture wins over
    // the header text set on the same row.
    row[QStringLiteral("ORG_LOGO_CABECALHO")] = ticketImage(Qt::blue);
    report = ticketCopy(BuildRBImpressao(), row, false);
    picture = itemOf(report, QStringLiteral("ImgLogo"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->image.pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_NEAR(picture->rect.width(), 43.758, 1e-6);
    EXPECT_NEAR(picture->rect.height(), 20.0, 1e-6);
    EXPECT_EQ(itemOf(report, QStringLiteral("RtLogo")), nullptr);
    QFile written(ProgramFolder::file(LogoOrganizadorFile));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), ticketImage(Qt::blue));
}

TEST_F(TicketLayouts, ALongHeaderTextPrintsWholeAndPushesTheTicketDown)
{
    // A template stored before the header grew must print it whole as well.
    ReportLayout stored = BuildRBImpressao();
    // Turning off grows stands in for a template saved before the header could grow. The JSON
    // round trip in the second case loads it the way a stored template is loaded.
    stored.component(QStringLiteral("RtLogo"))->grows = false;
    const struct {
        const char* caso;
        ReportLayout layout;
    } cases[] = {{"built-in", BuildRBImpressao()}, {"stored before", layoutFromJson(layoutToJson(stored))}};
    QVariantMap row = saleRow(10.0);
    row[QStringLiteral("ORG_CABECALHO")] = QStringLiteral("Casa de Shows Ipê Amarelo");
    // The header may wrap into several RtLogo items, so their texts are joined with spaces and the
    // lowest bottom edge is kept.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caso);
        const RenderedReport report = ticketCopy(c.layout, row, false);
        ASSERT_EQ(report.pageCount(), 1);
        QStringList header;
        double headerBottom = 0;
        for (const RenderedItem& item : report.pages[0].items)
            if (item.component == QStringLiteral("RtLogo")) {
                header << item.text;
                headerBottom = std::max(headerBottom, item.rect.bottom());
            }
        EXPECT_EQ(header.join(u' '), QStringLiteral("Casa de Shows Ipê Amarelo"));
        // An empty cutTexts means no text was cut off the page.
        EXPECT_TRUE(report.pages[0].cutTexts.isEmpty());
        // The web address and the kind of document stand below the whole header.
        for (const char* below : {"Label1", "Label21", "RichText1"}) {
            const RenderedItem* item = itemOf(report, QString::fromLatin1(below));
            ASSERT_NE(item, nullptr) << below;
            EXPECT_GE(item->rect.top(), headerBottom - 1e-6) << below;
        }
        const std::string pdf = flat(test::PdfProbe::of(report).text).toStdString();
        // The PDF text may break between any two words of the header, so the regex allows white
        // space there.
        EXPECT_THAT(pdf, testing::ContainsRegex("Casa de\\s*Shows Ipê\\s*Amarelo"));
    }
}

TEST_F(TicketLayouts, AReceiptPrintsOnOnePieceOfRollWhateverItsLines)
{
    const struct {
        const char* caso;
        ReportLayout layout;
        int lines;
        double height;  // 0: longer than the receipt's own paper
    } cases[] = {{"one line", BuildRBComprovante(), 1, 80},
                 {"one line with promoter", BuildRBComprovantePromoter(), 1, 80},
                 {"four lines with promoter", BuildRBComprovantePromoter(), 4, 0},
                 {"twelve lines", BuildRBComprovante(), 12, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caso);
        // The rows are keyed by the column set of ComprovanteFields. ING_VALOR is given as a text
        // with a dot and prints with a comma.
        ReportData lines(ComprovanteFields());
        for (int i = 1; i <= c.lines; ++i)
            lines.addRow(QVariantMap{{QStringLiteral("EVE_NOME"), QStringLiteral("Rock na Praça")},
                                     {QStringLiteral("ING_ID"), qlonglong(i)},
                                     {QStringLiteral("ING_DESCRICAO"), QStringLiteral("Tipo %1").arg(i)},
                                     {QStringLiteral("ING_QTDE"), 1},
                                     {QStringLiteral("ING_VALOR"), QStringLiteral("10.00")},
                                     {QStringLiteral("VEN_PROMOTER_NOME"), QStringLiteral("Ana Promoter")},
                                     {QStringLiteral("VEN_PROMOTER_CPF"), QStringLiteral("123.456.789-09")}});
        const auto probe = test::PdfProbe::of(RenderComprovante(c.layout, lines, {1, 1, 5, 6}, PrintedAt));
        ASSERT_EQ(probe.pageSizes.size(), 1u);
        if (c.height > 0)
            EXPECT_NEAR(probe.pageSizes[0].height(), c.height, 0.1);
        else
            EXPECT_GT(probe.pageSizes[0].height(), 80.0);
        // Finding the last line's description shows that no row was dropped. The total is ten per
        // line, so twelve lines must show "120,00".
        EXPECT_THAT(probe.text.toStdString(), HasSubstr("Tipo " + std::to_string(c.lines)));
        EXPECT_THAT(probe.text.toStdString(),
                    testing::ContainsRegex("R\\$ Valor Total: +" + std::to_string(c.lines * 10) + ",00"));
    }
}

TEST_F(TicketLayouts, BrokenLogoPrintsTheTicketWithTheHeaderText)
{
    QVariantMap row = saleRow(10.0);
    row[QStringLiteral("ORG_CABECALHO")] = QStringLiteral("TAVO SHOWS");
    // The header text is set as well, so the copy has something to show in the header when the
    // logo cannot be used.
    row[QStringLiteral("ORG_LOGO_CABECALHO")] = QByteArray("\x89PNG truncated");
    const RenderedReport report = ticketCopy(BuildRBImpressao(), row, false);
    ASSERT_NE(itemOf(report, QStringLiteral("RtLogo")), nullptr);
    // The copy still prints its kind line instead of failing.
    EXPECT_TRUE(report.texts(0).contains(QStringLiteral("***INGRESSO***")));
}

TEST_F(TicketLayouts, EveryCopyIsAJobOfOnePageEndingWithTheCutLine)
{
    ReportPdfFolderOutput folder(filePath(QStringLiteral("jobs")));
    for (int copy = 1; copy <= 2; ++copy) {
        QVariantMap row = saleRow(10.0);
        // Each copy number makes a separate render and a separate print job.
        row[QStringLiteral("IVI_NUMERO")] = copy;
        const RenderedReport report = ticketCopy(BuildRBImpressao(), row, false);
        ASSERT_EQ(report.pageCount(), 1);
        // The last item on the page must be the dotted Line1, so every job ends with the cut line.
        const RenderedItem& last = report.pages[0].items.back();
        EXPECT_EQ(last.component, QStringLiteral("Line1"));
        EXPECT_EQ(last.kind, RenderedItem::Kind::Line);
        EXPECT_EQ(last.lineStyle, ReportLineStyle::Dotted);
        folder.print(report, QStringLiteral("Termica"));
    }
    // Two prints into the folder output must leave exactly two files, each a PDF of one page.
    ASSERT_EQ(folder.files().size(), 2);
    for (const QString& file : folder.files()) {
        const auto probe = test::PdfProbe::ofFile(file);
        EXPECT_EQ(probe.pageSizes.size(), 1u);
        EXPECT_THAT(probe.text.toStdString(), HasSubstr("***INGRESSO***"));
    }
}

TEST_F(TicketLayouts, StoredTemplateEditedMovedAndRestored)
{
    SeedImpressaoTemplates();
    ReportLayout stored = LoadImpressaoTemplate(ImpressaoIngressoTemplate);
    // Seeding stores the built-in ticket and box layouts, and loading them gives layouts equal to
    // the built-ins.
    EXPECT_TRUE(stored == BuildRBImpressao());
    EXPECT_TRUE(LoadImpressaoTemplate(ImpressaoCamaroteTemplate) == BuildRBCamaroteImpressao());

    // A technician moves "***INGRESSO***" 30 mm down; the next copy prints it there.
    stored.component(QStringLiteral("Label21"))->rect.moveTop(54.606);
    SaveImpressaoTemplate(ImpressaoIngressoTemplate, stored);
    // Seeding again must not overwrite a template that already has a row.
    SeedImpressaoTemplates();  // a new controller keeps the edited template
    RenderedReport report = ticketCopy(LoadImpressaoTemplate(ImpressaoIngressoTemplate), saleRow(10.0), false);
    const RenderedItem* kind = itemOf(report, QStringLiteral("Label21"));
    ASSERT_NE(kind, nullptr);
    // The extra 1 is the top offset the page adds to the layout's positions; the settings test
    // shows that a top margin of 3 gives 3 + 24.606.
    EXPECT_NEAR(kind->rect.top(), 1 + 54.606, 0.5);

    // Restore: the row goes, the next controller seeds the built-in layout again.
    EXPECT_TRUE(RestaurarImpressao(ImpressaoIngressoTemplate));
    EXPECT_FALSE(RestaurarImpressao(ImpressaoIngressoTemplate));
    EXPECT_THROW(LoadImpressaoTemplate(ImpressaoIngressoTemplate), ETavoReportTemplateException);
    SeedImpressaoTemplates();
    report = ticketCopy(LoadImpressaoTemplate(ImpressaoIngressoTemplate), saleRow(10.0), false);
    kind = itemOf(report, QStringLiteral("Label21"));
    ASSERT_NE(kind, nullptr);
    EXPECT_NEAR(kind->rect.top(), 1 + 24.606, 0.5);
}

TEST_F(TicketLayouts, InvalidStoredTemplateFailsClearlyAndPrintsNothing)
{
    SeedImpressaoTemplates();
    ReportPdfFolderOutput folder(filePath(QStringLiteral("jobs")));
    // Any exception from loading or rendering leaves before folder.print, which is why the folder
    // must stay empty afterwards.
    auto printCopy = [&folder] {
        ReportLayout layout = LoadImpressaoTemplate(ImpressaoIngressoTemplate);
        folder.print(ticketCopy(layout, saleRow(10.0), false), QStringLiteral("Termica"));
    };
    const struct {
        const char* what;
        QByteArray content;
        const char* expected;
    } cases[] = {
        {"not JSON", QByteArray("\x01\x02 binary template of another engine"), "ilegível"},
        {"mistyped", layoutToJson(BuildRBImpressao()).replace("\"left\"", "\"lfet\""), "propriedade desconhecida \"lfet\""},
        {"unknown field", layoutToJson(BuildRBImpressao()).replace("<<EVE_NOME>>", "<<EVE_NOMEX>>"), "EVE_NOMEX"},
    };
    for (const auto& c : cases) {
        // The DAO stores the bytes as given, without the checks that SaveImpressaoTemplateJson
        // makes, so broken templates reach the loader.
        TPDVImpressaoDAO().SaveTemplate(ImpressaoIngressoTemplate, c.content);
        try {
            printCopy();
            ADD_FAILURE() << c.what << ": printed";
        } catch (const ETavoReportException& e) {
            EXPECT_THAT(e.message().toStdString(), HasSubstr(c.expected)) << c.what;
        }
    }
    // An empty JSON object is expected to fail with a message naming the template's key. The check
    // that the folder is empty also covers this case.
    try {
        TPDVImpressaoDAO().SaveTemplate(ImpressaoIngressoTemplate, "{}");
        printCopy();
    } catch (const ETavoReportTemplateException& e) {
        EXPECT_THAT(e.message().toStdString(), HasSubstr("INGRESSO_IMPRESSAO"));
    }
    EXPECT_TRUE(folder.files().isEmpty());
    // An edit given as JSON is checked before anything is stored.
    EXPECT_THROW(SaveImpressaoTemplateJson(ImpressaoIngressoTemplate, "{\"format\": 1}"), ETavoReportTemplateException);
    // The rejected edit leaves the earlier stored content, "{}", in place.
    EXPECT_EQ(*TPDVImpressaoDAO().FindTemplate(ImpressaoIngressoTemplate), QByteArray("{}"));
}

TEST_F(TicketLayouts, ReceiptsListTicketTypesWithTheirTotal)
{
    ReportData lines(ComprovanteFields());
    auto add = [&lines](qlonglong ing, const QString& description, int quantity, const QString& total) {
        lines.addRow(QVariantMap{{QStringLiteral("EVE_NOME"), QStringLiteral("Rock na Praça")},
                                 {QStringLiteral("ING_ID"), ing},
                                 {QStringLiteral("ING_DESCRICAO"), description},
                                 {QStringLiteral("ING_QTDE"), quantity},
                                 {QStringLiteral("ING_VALOR"), total},
                                 {QStringLiteral("VEN_PROMOTER_NOME"), QStringLiteral("Ana Promoter")},
                                 {QStringLiteral("VEN_PROMOTER_CPF"), QStringLiteral("123.456.789-09")}});
    };
    // The total is 100.00 + 1150.50 = 1250.50, printed as "1.250,50". Each line prints
    // description, quantity and amount in that order.
    add(3, QStringLiteral("Pista"), 2, QStringLiteral("100.00"));
    add(5, QStringLiteral("Camarote VIP"), 1, QStringLiteral("1150.50"));

    // The receipt is rendered directly with ReportRenderer, without RenderComprovante, and stays
    // on the 80-high paper for two lines.
    const auto plain = test::PdfProbe::of(ReportRenderer::render(BuildRBComprovante(), lines, PrintedAt));
    EXPECT_NEAR(plain.pageSizes.at(0).height(), 80.0, 0.1);
    const std::string text = plain.text.toStdString();
    EXPECT_THAT(text, HasSubstr("Comprovante de Venda"));
    EXPECT_THAT(text, HasSubstr("20/05/2026 14:30:15"));
    EXPECT_THAT(text, testing::ContainsRegex("Pista +2 +100,00"));
    EXPECT_THAT(text, testing::ContainsRegex("Camarote VIP +1 +1.150,50"));
    EXPECT_THAT(text, testing::ContainsRegex("R\\$ Valor Total: +1.250,50"));
    // Only the promoter layout adds the signature block with the promoter's name and CPF.
    EXPECT_THAT(text, Not(HasSubstr("PROMOTER ASSINATURA")));

    const std::string promoter =
        test::PdfProbe::of(ReportRenderer::render(BuildRBComprovantePromoter(), lines, PrintedAt)).text.toStdString();
    EXPECT_THAT(promoter, testing::ContainsRegex("R\\$ Valor Total: +1.250,50"));
    EXPECT_THAT(promoter, HasSubstr("PROMOTER ASSINATURA"));
    EXPECT_THAT(promoter, HasSubstr("Ana Promoter"));
    EXPECT_THAT(promoter, HasSubstr("123.456.789-09"));
}

TEST_F(TicketLayouts, BoxTicketAndBoxReceipt)
{
    const QVariantMap box{{QStringLiteral("EVE_ID"), qlonglong(2)},
                          {QStringLiteral("EVE_NOME"), QStringLiteral("Rock na Praça")},
                          {QStringLiteral("EVE_DT_INICIO"), QStringLiteral("2026-07-10")},
                          {QStringLiteral("EVE_HR_INICIO"), QStringLiteral("20:00:00")},
                          {QStringLiteral("CAM_ID"), qlonglong(7)},
                          {QStringLiteral("CAM_NUMERO"), QStringLiteral("12")},
                          {QStringLiteral("CAM_DESCRICAO"), QStringLiteral("Camarote Norte")},
                          {QStringLiteral("CAM_VENDA_NOME"), QStringLiteral("Maria")},
                          {QStringLiteral("CAM_VENDA_DATAHORA"), QStringLiteral("2026-05-20 10:00:00.000")},
                          {QStringLiteral("VENDA_DESCRICAO"), QStringLiteral("Camarote Norte")},
                          {QStringLiteral("VENDA_VALOR"), 2500.0}};
    ReportLayout layout = BuildRBCamaroteImpressao();
    // The box layout's header uses its own component names. With an empty logo and empty text, the
    // box picture is shown, as asserted below.
    AjustarCabecalho(layout, {}, {}, QStringLiteral("RtCamaroteLogo"), QStringLiteral("ImgCamaroteLogo"));
    const RenderedReport report =
        ReportRenderer::render(layout, BuildImpressaoCamaroteData(box, 1, QStringLiteral("Bilheteria"), false), PrintedAt);
    const auto probe = test::PdfProbe::of(report);
    EXPECT_NEAR(probe.pageSizes.at(0).width(), 68.0, 0.1);
    const std::string text = probe.text.toStdString();
    EXPECT_THAT(text, HasSubstr("***CAMAROTE***"));
    EXPECT_THAT(text, HasSubstr("Nro. 12"));
    EXPECT_THAT(text, HasSubstr("Nome:Maria"));
    EXPECT_THAT(text, HasSubstr("R$ 2.500,00"));
    EXPECT_THAT(flat(probe.text).toStdString(), HasSubstr("PDV:1|Evento:2|Camarote:7|Data&Hora:20/05/2026"));
    EXPECT_THAT(text, HasSubstr("De : 10/07/2026 20:00:00"));
    // No ISO date text remains, so every date in the box row was converted for print.
    EXPECT_THAT(text, Not(HasSubstr("2026-")));
    // Box copies never print the courtesy name line.
    EXPECT_THAT(text, Not(HasSubstr("NOME:_")));
    ASSERT_NE(itemOf(report, QStringLiteral("ImgCamaroteLogo")), nullptr);
    EXPECT_EQ(report.pages[0].items.back().component, QStringLiteral("Line1"));

    // The value can be hidden on box copies.
    const RenderedReport hidden =
        ReportRenderer::render(BuildRBCamaroteImpressao(), BuildImpressaoCamaroteData(box, 1, QStringLiteral("B"), true), PrintedAt);
    EXPECT_THAT(hidden.allText().toStdString(), Not(HasSubstr("R$")));

    ReportData lines(ComprovanteCamaroteFields());
    // List rows follow the column order of ComprovanteCamaroteFields. The total is 2500.00 +
    // 1999.99 = 4499.99.
    lines.addRow(QVariantList{QStringLiteral("Rock na Praça"), 7, QStringLiteral("12"), QStringLiteral("Camarote Norte"), 2500.0});
    lines.addRow(QVariantList{QStringLiteral("Rock na Praça"), 8, QStringLiteral("13"), QStringLiteral("Camarote Sul"), 1999.99});
    const std::string receipt =
        test::PdfProbe::of(ReportRenderer::render(BuildRBComprovanteCamarote(), lines, PrintedAt)).text.toStdString();
    EXPECT_THAT(receipt, testing::ContainsRegex("Camarote Norte +2.500,00"));
    EXPECT_THAT(receipt, testing::ContainsRegex("R\\$ Valor Total: +4.499,99"));
}

TEST(VendaValorDescricao, EmptyForNothingToPayElseTheAmount)
{
    // Cents are grouped with a dot for thousands and a comma for decimals: 123456 cents gives "R$
    // 1.234,56" and 5 cents gives "R$ 0,05". Zero and negative amounts give an empty string, which
    // is why free copies show no price line.
    EXPECT_EQ(VendaValorDescricao(Currency::fromCents(123456)), QStringLiteral("R$ 1.234,56"));
    EXPECT_EQ(VendaValorDescricao(Currency::fromCents(5)), QStringLiteral("R$ 0,05"));
    EXPECT_EQ(VendaValorDescricao(Currency()), QString());
    EXPECT_EQ(VendaValorDescricao(Currency::fromCents(-100)), QString());
}

TEST_F(TicketLayouts, CopyFromTheStoredTemplateWithTheSettingsMargins)
{
    QFile settings(ProgramFolder::file(QStringLiteral("TavoPDV.properties")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // The four margin keys are top 3, base 2, left 8 and right 4, matching ReportMargins{3, 2, 8,
    // 4}. Reset runs after the file is written so that the next configuration read sees it.
    settings.write("PDV.WebSite=ingressos.exemplo.com.br\nPDV.MargemTopo=3\nPDV.MargemBase=2\nPDV.MargemEsquerda=8\nPDV.MargemDireita=4\n");
    settings.close();
    TPDVConfig::Reset();
    // The configured web address is passed into seeding, so the stored template prints that
    // address.
    SeedImpressaoTemplates(ImpressaoWebAddress());
    const ReportMargins margins = ImpressaoMargins();
    EXPECT_EQ(margins, (ReportMargins{3, 2, 8, 4}));

    // RenderImpressaoCopy loads the stored template and applies the margins. Label21 then starts
    // at the left margin of 8 and at 3 + 24.606 from the top.
    const RenderedReport report = RenderImpressaoCopy(saleRow(0.0), true, margins, PrintedAt);
    const RenderedItem* kind = itemOf(report, QStringLiteral("Label21"));
    ASSERT_NE(kind, nullptr);
    EXPECT_NEAR(kind->rect.left(), 8, 1e-6);
    EXPECT_NEAR(kind->rect.top(), 3 + 24.606, 0.5);
    const std::string text = test::PdfProbe::of(report).text.toStdString();
    EXPECT_THAT(text, HasSubstr("ingressos.exemplo.com.br"));
    EXPECT_THAT(text, HasSubstr("NOME:____________________"));
    // With the switch on, a paid copy of 25.0 drops the name line.
    EXPECT_THAT(RenderImpressaoCopy(saleRow(25.0), true, margins, PrintedAt).allText().toStdString(),
                Not(HasSubstr("NOME:")));

    // A box row that has header text and no logo prints RtCamaroteLogo with no picture, and 300.0
    // prints as "R$ 300,00".
    QVariantMap box{{QStringLiteral("EVE_NOME"), QStringLiteral("Rock na Praça")},
                    {QStringLiteral("CAM_ID"), qlonglong(7)},
                    {QStringLiteral("VENDA_VALOR"), 300.0},
                    {QStringLiteral("ORG_CABECALHO"), QStringLiteral("TAVO SHOWS")}};
    const RenderedReport boxCopy = RenderImpressaoCamaroteCopy(box, 1, QStringLiteral("Bilheteria"), false, margins, PrintedAt);
    EXPECT_NE(itemOf(boxCopy, QStringLiteral("RtCamaroteLogo")), nullptr);
    EXPECT_EQ(itemOf(boxCopy, QStringLiteral("ImgCamaroteLogo")), nullptr);
    EXPECT_TRUE(boxCopy.texts(0).contains(QStringLiteral("R$ 300,00")));
    // Configuration is reset again so that the next read starts afresh.
    TPDVConfig::Reset();
}
