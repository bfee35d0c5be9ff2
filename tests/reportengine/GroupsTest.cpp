/*
 * Renders a grouped cash report through ReportRenderer and checks the output two ways: by the
 * rendered items and by the PDF read back through PdfProbe. The helpers in the anonymous
 * namespaces build the components, the groups, the full layout and the rows. Each test renders
 * with the fixed PrintedAt time so the printed timestamp is stable. The tests then assert on sums,
 * page numbering, header reprints, page breaks, error messages or item placement. The last test
 * renders every case twice, laying bodies out at once and when shown, and requires the two results
 * to match item by item.
 */
#include "reportengine/Tavo.Report.Renderer.h"

#include "PdfProbe.h"
#include "support/QtPrinting.h"

#include <QRegularExpression>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tavo;
using ::testing::HasSubstr;

namespace {

using test::PrintedAt;

// Builds a 10 pt Arial text component. For a Label the string becomes its fixed text; for every
// other type it becomes the field read from each row. This lets one helper serve labels, data
// fields and aggregates alike.
ReportComponent text(ReportComponentType type, const QString& name, QRectF rect, const QString& textOrField,
                     const QString& format = {}, ReportAggregate aggregate = ReportAggregate::None)
{
    ReportComponent c;
    c.name = name;
    c.type = type;
    c.rect = rect;
    c.font.family = QStringLiteral("Arial");
    c.font.size = 10;
    if (type == ReportComponentType::Label)
        c.text = textOrField;
    else
        c.field = textOrField;
    c.format = format;
    c.aggregate = aggregate;
    return c;
}

ReportComponent textLabel(const QString& name, QRectF rect, const QString& t)
{
    return text(ReportComponentType::Label, name, rect, t);
}

ReportComponent field(const QString& name, QRectF rect, const QString& f, const QString& format = {},
                      ReportAggregate aggregate = ReportAggregate::None)
{
    return text(ReportComponentType::DataText, name, rect, f, format, aggregate);
}

// A right-aligned amount in the last column: the sum of `f` over the band's rows.
ReportComponent sumAtRight(const QString& name, const QString& f, const QString& format = QStringLiteral("#,0.00"))
{
    // The box spans 150 to 197 mm, the same column DBValor uses in the detail band, so group and
    // report totals line up under the movement amounts.
    ReportComponent c = field(name, QRectF(150, 0, 47, 5), f, format, ReportAggregate::Sum);
    c.align = ReportAlign::Right;
    return c;
}

// A group on `f` whose header and footer bands, 6 mm each, are named after `bands`.
ReportGroup group(const QString& name, const QString& f, const QString& bands, std::vector<ReportComponent> header,
                  std::vector<ReportComponent> footer)
{
    ReportGroup g;
    g.name = name;
    g.field = f;
    // The prefix gives band names such as CaixaHeader, which is the name
    // NewPageGroupsAndHiddenBands looks up with layout.band().
    g.header.name = bands + QStringLiteral("Header");
    g.header.height = 6;
    g.header.components = std::move(header);
    g.footer.name = bands + QStringLiteral("Footer");
    g.footer.height = 6;
    g.footer.components = std::move(footer);
    return g;
}

// An A4 cash report: events, then cash controls inside them, movement rows,
// sums per control, per event and for the whole report, "page N of M" below.
ReportLayout cashReport()
{
    ReportLayout l;
    l.name = QStringLiteral("RBRelCaixa");
    l.page.paper = ReportPaper::A4;
    // A Computed component using this rule prints CRÉDITO for the value "1" and the default DÉBITO
    // for anything else. The rows hold 1 or -1, so -1 falls to the default.
    l.rules.insert(QStringLiteral("TipoMovimento"),
                   ReportRule{{{QStringLiteral("1"), QStringLiteral("CRÉDITO")}}, QStringLiteral("DÉBITO")});

    l.pageHeader.name = QStringLiteral("PageHeader");
    l.pageHeader.height = 12;
    l.pageHeader.components.push_back(textLabel(QStringLiteral("LblTitulo"), QRectF(0, 0, 120, 5),
                                            QStringLiteral("Relatório de Caixa do Ponto de Venda")));
    // The text stays empty because a SystemVariable takes its content from variable; PrintDateTime
    // shows the time passed to render.
    ReportComponent printed = textLabel(QStringLiteral("SysData"), QRectF(150, 0, 47, 5), {});
    printed.type = ReportComponentType::SystemVariable;
    printed.variable = ReportSystemVariable::PrintDateTime;
    printed.align = ReportAlign::Right;
    l.pageHeader.components.push_back(printed);
    ReportComponent shade;
    shade.name = QStringLiteral("Sombra");
    shade.type = ReportComponentType::Shape;
    shade.rect = QRectF(0, 6, 197, 5);
    // A light grey strip from 6 to 11 mm, below the title row and inside the 12 mm page header.
    shade.fill = QColor(240, 240, 240);
    l.pageHeader.components.push_back(shade);

    ReportGroup events = group(
        QStringLiteral("GrupoEvento"), QStringLiteral("EVE_NOME"), QStringLiteral("Evento"),
        {textLabel(QStringLiteral("LblEvento"), QRectF(0, 0, 20, 5), QStringLiteral("Evento:")),
         field(QStringLiteral("DBEveNome"), QRectF(20, 0, 100, 5), QStringLiteral("EVE_NOME"))},
        {textLabel(QStringLiteral("LblTotalEvento"), QRectF(0, 0, 60, 5), QStringLiteral("Total do evento:")),
         sumAtRight(QStringLiteral("SumEvento"), QStringLiteral("CAX_VALOR"))});
    // Only the event group reprints its header on a continuation page.
    // ContinuedGroupReprintsItsHeader relies on this to find "Evento:" on every page after the
    // first.
    events.reprintHeader = true;

    // In QtdCaixa, Count over CAX_VALOR prints how many rows the control holds. The quoted literal
    // in its format appends the word, so 40 rows print as "40 lançamentos".
    const ReportGroup controls = group(
        QStringLiteral("GrupoCaixa"), QStringLiteral("CAC_ID"), QStringLiteral("Caixa"),
        {textLabel(QStringLiteral("LblCaixa"), QRectF(0, 0, 20, 5), QStringLiteral("Caixa:")),
         field(QStringLiteral("DBCacId"), QRectF(20, 0, 20, 5), QStringLiteral("CAC_ID"))},
        {textLabel(QStringLiteral("LblSaldo"), QRectF(0, 0, 60, 5), QStringLiteral("Saldo do caixa:")),
         sumAtRight(QStringLiteral("SumCaixa"), QStringLiteral("CAX_VALOR")),
         field(QStringLiteral("QtdCaixa"), QRectF(100, 0, 30, 5), QStringLiteral("CAX_VALOR"),
               QStringLiteral("0 \"lançamentos\""), ReportAggregate::Count)});
    // The first group is the outer one. A change of event therefore closes the open control's
    // footer before the event footer, as the expected order in InnerGroupRepeatedAcrossOuterGroups
    // shows.
    l.groups = {events, controls};

    l.detail.name = QStringLiteral("Detail");
    l.detail.height = 5;
    // DBHistorico must stay first in the detail band, because wrappingCashReport reaches it
    // through front().
    l.detail.components.push_back(field(QStringLiteral("DBHistorico"), QRectF(0, 0, 100, 5), QStringLiteral("CAX_HISTORICO")));
    // The kind starts as a DataText on CAX_TIPO and is then switched to Computed, so the rule
    // translates the raw 1 or -1 into words.
    ReportComponent kind = field(QStringLiteral("CalcTipo"), QRectF(100, 0, 30, 5), QStringLiteral("CAX_TIPO"));
    kind.type = ReportComponentType::Computed;
    kind.rule = QStringLiteral("TipoMovimento");
    l.detail.components.push_back(kind);
    l.detail.components.push_back(field(QStringLiteral("DBValor"), QRectF(150, 0, 47, 5), QStringLiteral("CAX_VALOR"),
                                        QStringLiteral("#,0.00")));
    // back() is the DBValor field just pushed.
    l.detail.components.back().align = ReportAlign::Right;

    l.summary.name = QStringLiteral("Summary");
    l.summary.height = 6;
    l.summary.components.push_back(textLabel(QStringLiteral("LblGeral"), QRectF(0, 0, 60, 5), QStringLiteral("Geral:")));
    // The part after ';' gives negative totals their own prefix. The total in these rows is
    // positive, so it prints as "R$ 16.204,80".
    l.summary.components.push_back(
        sumAtRight(QStringLiteral("SumGeral"), QStringLiteral("CAX_VALOR"), QStringLiteral("R$ ,0.00;-R$ ,0.00")));

    l.pageFooter.name = QStringLiteral("PageFooter");
    l.pageFooter.height = 6;
    ReportComponent rule;
    rule.name = QStringLiteral("LinhaRodape");
    rule.type = ReportComponentType::Line;
    // A rule across the full 197 mm body width, on top of the 6 mm page footer.
    rule.rect = QRectF(0, 0, 197, 1);
    l.pageFooter.components.push_back(rule);
    ReportComponent pages = textLabel(QStringLiteral("SysPagina"), QRectF(150, 1, 47, 5), {});
    pages.type = ReportComponentType::SystemVariable;
    // PageNOfM needs the final page count, which EveryPageSaysItsNumberOfTheTotal checks as
    // "Página N de M" on each page.
    pages.variable = ReportSystemVariable::PageNOfM;
    pages.align = ReportAlign::Right;
    l.pageFooter.components.push_back(pages);
    return l;
}

// Two events; the first has two cash controls of 40 movements each, the
// second one control of 30: enough rows for several A4 pages.
ReportData cashRows()
{
    ReportData d({QStringLiteral("EVE_NOME"), QStringLiteral("CAC_ID"), QStringLiteral("CAX_HISTORICO"),
                  QStringLiteral("CAX_TIPO"), QStringLiteral("CAX_VALOR")});
    // Every fourth movement (i = 4, 8, …) is a debit with type -1 and a negated value; all others
    // are credits of type 1.
    auto add = [&d](const QString& event, int control, int count, double value) {
        for (int i = 1; i <= count; ++i)
            d.addRow(QVariantList{event, control, QStringLiteral("Movimento %1-%2").arg(control).arg(i),
                                  i % 4 == 0 ? -1 : 1, i % 4 == 0 ? -value : value});
    };
    add(QStringLiteral("Festival A"), 1, 40, 10.10);
    add(QStringLiteral("Festival A"), 2, 40, 0.10);
    // 40 + 40 + 30 gives 110 rows in total, the count the overlap test expects.
    add(QStringLiteral("Show B"), 3, 30, 1000.05);
    return d;
}

} // namespace

TEST(ReportGroups, SumsPerGroupAndForTheReportOnAMultiPageA4)
{
    const RenderedReport report = ReportRenderer::render(cashReport(), cashRows(), PrintedAt);
    // With fewer than three pages, header reprints and page numbering would not cross a page
    // break.
    ASSERT_GE(report.pageCount(), 3);
    const auto probe = test::PdfProbe::of(report);
    ASSERT_EQ(probe.pageSizes.size(), static_cast<size_t>(report.pageCount()));
    // A4 measures 210 × 297 mm; the 0.2 mm tolerance absorbs point-to-millimetre rounding in the
    // PDF.
    EXPECT_NEAR(probe.pageSizes[0].width(), 210, 0.2);
    EXPECT_NEAR(probe.pageSizes[0].height(), 297, 0.2);

    const std::string text = probe.text.toStdString();
    // Control 1: 30 credits and 10 debits of 10,10 -> 202,00; control 2: 2,00;
    // event A: 204,00; control 3 / event B: 23 x 1000,05 - 7 x 1000,05 = 16.000,80.
    EXPECT_THAT(text, testing::ContainsRegex("Saldo do caixa:.*40 lançamentos +202,00"));
    EXPECT_THAT(text, testing::ContainsRegex("Saldo do caixa:.*40 lançamentos +2,00"));
    EXPECT_THAT(text, testing::ContainsRegex("Total do evento: +204,00"));
    // The ',' in #,0.00 produces the dot thousands separator, and the decimals print with a comma.
    EXPECT_THAT(text, testing::ContainsRegex("Saldo do caixa:.*30 lançamentos +16.000,80"));
    EXPECT_THAT(text, testing::ContainsRegex("Total do evento: +16.000,80"));
    EXPECT_THAT(text, testing::ContainsRegex("Geral: +R\\$ 16.204,80"));
    EXPECT_THAT(text, HasSubstr("CRÉDITO"));
    EXPECT_THAT(text, HasSubstr("DÉBITO"));
    // PrintDateTime renders PrintedAt as day/month/year followed by hours, minutes and seconds.
    EXPECT_THAT(text, HasSubstr("20/05/2026 14:30:15"));
}

TEST(ReportGroups, EveryPageSaysItsNumberOfTheTotal)
{
    const RenderedReport report = ReportRenderer::render(cashReport(), cashRows(), PrintedAt);
    const int total = report.pageCount();
    // pages() splits the PDF text per page, so each page's number and header can be checked on its
    // own.
    const QStringList pages = test::PdfProbe::of(report).pages();
    ASSERT_EQ(pages.size(), total);
    for (int i = 0; i < total; ++i) {
        // Pages are 1-based in print, hence i + 1.
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Página %1 de %2").arg(i + 1).arg(total))) << i;
        // The page header band repeats on every page, not only on the first.
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Relatório de Caixa do Ponto de Venda"))) << i;
    }
}

TEST(ReportGroups, ContinuedGroupReprintsItsHeaderAndRowsNeverOverlapTheFooter)
{
    const RenderedReport report = ReportRenderer::render(cashReport(), cashRows(), PrintedAt);
    // The loop starts at index 1. Page 1 opens the event normally, and each later page must show
    // the reprinted event header.
    for (int p = 1; p < report.pageCount(); ++p) {
        const QStringList texts = report.texts(p);
        EXPECT_TRUE(texts.contains(QStringLiteral("Evento:"))) << "page " << p + 1;
    }
    // 284.65 mm is the page height of 297 minus 6.35 and the 6 mm page-footer height. No detail
    // row may end below it.
    const double footerTop = 297 - 6.35 - 6;
    for (const auto& page : report.pages) {
        for (const auto& item : page.items) {
            if (item.component == QStringLiteral("DBHistorico")) {
                // The 1e-6 allowance covers floating-point error in the accumulated row positions.
                EXPECT_LE(item.rect.bottom(), footerTop + 1e-6);
            }
        }
    }
    // Every movement printed exactly once.
    const QString all = report.allText();
    // A row printed twice or dropped at a page break would move this count away from 110.
    EXPECT_EQ(all.count(QStringLiteral("Movimento ")), 110);
}

TEST(ReportGroups, NewPageGroupsAndHiddenBands)
{
    ReportLayout layout = cashReport();
    // Starting each event on a new page puts Show B on a later page. Turning off the reprint means
    // its name appears only where the group opens.
    layout.groups[0].newPage = true;
    layout.groups[0].reprintHeader = false;
    // Hiding CaixaHeader removes the only component that prints "Caixa:".
    layout.band(QStringLiteral("CaixaHeader"))->visible = false;
    const RenderedReport report = ReportRenderer::render(layout, cashRows(), PrintedAt);
    // The loop keeps the last page that contains Show B. With the reprint off, that page is the
    // one where the event opens.
    int pageOfShowB = -1;
    for (int p = 0; p < report.pageCount(); ++p)
        if (report.texts(p).contains(QStringLiteral("Show B")))
            pageOfShowB = p;
    ASSERT_GT(pageOfShowB, 0);
    // The second event opens a page of its own: its header is the first thing after the page header.
    const QStringList texts = report.texts(pageOfShowB);
    // Index 2 comes right after the page header's two texts, LblTitulo and SysData.
    EXPECT_EQ(texts.at(2), QStringLiteral("Evento:"));
    // QString::contains is case-sensitive, so "Saldo do caixa:" in the visible control footer does
    // not match "Caixa:".
    EXPECT_FALSE(report.allText().contains(QStringLiteral("Caixa:")));
}

TEST(ReportGroups, KeepTogetherMovesAWholeSmallGroupToTheNextPage)
{
    ReportLayout layout = cashReport();
    // Only the inner control group keeps its rows together.
    layout.groups[1].keepTogether = true;
    ReportData data({QStringLiteral("EVE_NOME"), QStringLiteral("CAC_ID"), QStringLiteral("CAX_HISTORICO"),
                     QStringLiteral("CAX_TIPO"), QStringLiteral("CAX_VALOR")});
    // First control nearly fills page 1; the second (5 rows) would straddle the page break.
    for (int i = 0; i < 44; ++i)
        data.addRow(QVariantList{QStringLiteral("E"), 1, QStringLiteral("a%1").arg(i), 1, 1.0});
    for (int i = 0; i < 5; ++i)
        data.addRow(QVariantList{QStringLiteral("E"), 2, QStringLiteral("b%1").arg(i), 1, 1.0});
    const RenderedReport report = ReportRenderer::render(layout, data, PrintedAt);
    // Control 2's five rows, with their header and footer, move whole to page 2 rather than
    // splitting.
    ASSERT_EQ(report.pageCount(), 2);
    const QStringList second = report.texts(1);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(second.contains(QStringLiteral("b%1").arg(i))) << i;
    EXPECT_FALSE(report.texts(0).contains(QStringLiteral("b0")));
}

TEST(ReportGroups, SummingTextThatIsNotANumberIsAClearError)
{
    ReportData data({QStringLiteral("EVE_NOME"), QStringLiteral("CAC_ID"), QStringLiteral("CAX_HISTORICO"),
                     QStringLiteral("CAX_TIPO"), QStringLiteral("CAX_VALOR")});
    // A CAX_VALOR that does not parse as a number meets the Sum aggregates in every group footer
    // and in the summary.
    data.addRow(QVariantList{QStringLiteral("E"), 1, QStringLiteral("x"), 1, QStringLiteral("dez reais")});
    try {
        ReportRenderer::render(cashReport(), data, PrintedAt);
        // Reached only if render returns without throwing.
        FAIL();
    } catch (const ETavoReportException& e) {
        // The message must quote both the bad value and its field, so a user can find the row.
        EXPECT_THAT(e.message().toStdString(), HasSubstr("dez reais"));
        EXPECT_THAT(e.message().toStdString(), HasSubstr("CAX_VALOR"));
    }
}

TEST(ReportGroups, EmptyDataStillPrintsTitleAndSummary)
{
    ReportData data({QStringLiteral("EVE_NOME"), QStringLiteral("CAC_ID"), QStringLiteral("CAX_HISTORICO"),
                     QStringLiteral("CAX_TIPO"), QStringLiteral("CAX_VALOR")});
    const RenderedReport report = ReportRenderer::render(cashReport(), data, PrintedAt);
    // With no rows there are no group bands, yet the page header, summary and footer still print
    // on one page.
    ASSERT_EQ(report.pageCount(), 1);
    // The sum over zero rows formats as R$ 0,00 through the summary's currency format.
    EXPECT_TRUE(report.texts(0).contains(QStringLiteral("R$ 0,00")));
    EXPECT_TRUE(report.texts(0).contains(QStringLiteral("Página 1 de 1")));
}

// Sales of two events grouped by event, then by sale type: "Normal" closes the
// first event and opens the second, so only the event tells the two apart.
TEST(ReportGroups, InnerGroupRepeatedAcrossOuterGroupsSumsOnlyItsOwnRows)
{
    ReportLayout l;
    l.name = QStringLiteral("RBRelVendas");
    l.page.paper = ReportPaper::A4;

    // SumTipoHeader sits in a header. It must already hold its group's total before the group's
    // rows print, as the expected list shows.
    l.groups = {
        group(QStringLiteral("GrupoEvento"), QStringLiteral("EVE_NOME"), QStringLiteral("Evento"),
              {field(QStringLiteral("DBEveNome"), QRectF(0, 0, 100, 5), QStringLiteral("EVE_NOME"))},
              {sumAtRight(QStringLiteral("SumEvento"), QStringLiteral("VEN_VALOR"))}),
        group(QStringLiteral("GrupoTipo"), QStringLiteral("VEN_TIPO"), QStringLiteral("Tipo"),
              {field(QStringLiteral("DBTipo"), QRectF(0, 0, 50, 5), QStringLiteral("VEN_TIPO")),
               sumAtRight(QStringLiteral("SumTipoHeader"), QStringLiteral("VEN_VALOR"))},
              {field(QStringLiteral("QtdTipo"), QRectF(100, 0, 30, 5), QStringLiteral("VEN_VALOR"), QStringLiteral("0"),
                     ReportAggregate::Count),
               sumAtRight(QStringLiteral("SumTipoFooter"), QStringLiteral("VEN_VALOR"))}),
    };

    l.detail.name = QStringLiteral("Detail");
    l.detail.height = 5;
    l.detail.components.push_back(field(QStringLiteral("DBValor"), QRectF(150, 0, 47, 5), QStringLiteral("VEN_VALOR"),
                                        QStringLiteral("#,0.00")));
    l.summary.name = QStringLiteral("Summary");
    l.summary.height = 6;
    l.summary.components.push_back(sumAtRight(QStringLiteral("SumGeral"), QStringLiteral("VEN_VALOR")));

    ReportData data({QStringLiteral("EVE_NOME"), QStringLiteral("VEN_TIPO"), QStringLiteral("VEN_VALOR")});
    // The values are text, but unlike "dez reais" they parse as numbers, so Sum accepts them.
    data.addRow(QVariantList{QStringLiteral("Festival A"), QStringLiteral("Normal"), QStringLiteral("10.00")});
    data.addRow(QVariantList{QStringLiteral("Festival A"), QStringLiteral("Normal"), QStringLiteral("10.00")});
    data.addRow(QVariantList{QStringLiteral("Show B"), QStringLiteral("Normal"), QStringLiteral("5.00")});

    const RenderedReport report = ReportRenderer::render(l, data, PrintedAt);
    ASSERT_EQ(report.pageCount(), 1);
    QStringList printed;
    for (const auto& item : report.pages[0].items)
        if (item.kind == RenderedItem::Kind::Text)
            printed << item.component + QLatin1Char('=') + item.text;
    // The list holds only Text items, in print order. The second "Normal" restarts the type group
    // with its own sums because the event changed, not the type.
    EXPECT_EQ(printed, (QStringList{
                           "DBEveNome=Festival A",
                           "DBTipo=Normal", "SumTipoHeader=20,00",
                           "DBValor=10,00", "DBValor=10,00",
                           "QtdTipo=2", "SumTipoFooter=20,00",
                           "SumEvento=20,00",
                           "DBEveNome=Show B",
                           "DBTipo=Normal", "SumTipoHeader=5,00",
                           "DBValor=5,00",
                           "QtdTipo=1", "SumTipoFooter=5,00",
                           "SumEvento=5,00",
                           "SumGeral=25,00",
                       }));
}

namespace {

// One item as the painter sees it.
QString described(const RenderedItem& item)
{
    // Formats a rectangle as left,top,width,height, so two layouts differing in any coordinate
    // compare unequal as strings.
    const auto box = [](const QRectF& r) {
        return QStringLiteral("%1,%2,%3,%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
    };
    // The multi-string arg() fills %2 to %6 in order; kind and align are cast to int so they print
    // as numbers.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
        .arg(int(item.kind))
        .arg(item.component, item.band, item.text, box(item.rect), box(item.bandRect))
        .arg(item.font.size)
        .arg(int(item.align))
        .arg(item.baseline);
}

// Turns a whole page into strings, so a mismatch shows which item differs.
QStringList described(const std::vector<RenderedItem>& items)
{
    QStringList out;
    for (const RenderedItem& item : items)
        out << described(item);
    return out;
}

// The movements' text wraps in a narrow column and grows the line; every
// seventh movement is long, and `huge` makes one taller than a page.
ReportData wrappingRows(bool huge)
{
    ReportData d = cashRows();
    ReportData out({QStringLiteral("EVE_NOME"), QStringLiteral("CAC_ID"), QStringLiteral("CAX_HISTORICO"),
                    QStringLiteral("CAX_TIPO"), QStringLiteral("CAX_VALOR")});
    for (int r = 0; r < d.rowCount(); ++r) {
        QString text = d.value(r, QStringLiteral("CAX_HISTORICO")).toString();
        // Rows 0, 7, 14, … get a long tail that wraps inside the narrowed 40 mm column and makes
        // the line taller.
        if (r % 7 == 0)
            text += QStringLiteral(" referente ao repasse do bar e da bilheteria do setor norte");
        // Row 50, a control 2 movement, becomes 400 repetitions, taller than a whole page.
        if (huge && r == 50)
            text = QStringLiteral("linha longa de lançamento ").repeated(400);
        out.addRow(QVariantList{d.value(r, QStringLiteral("EVE_NOME")), d.value(r, QStringLiteral("CAC_ID")), text,
                                d.value(r, QStringLiteral("CAX_TIPO")), d.value(r, QStringLiteral("CAX_VALOR"))});
    }
    return out;
}

ReportLayout wrappingCashReport()
{
    ReportLayout l = cashReport();
    // front() is DBHistorico, the first detail component that cashReport adds.
    ReportComponent& historico = l.detail.components.front();
    historico.rect.setWidth(40);
    historico.wordWrap = true;
    // grows lets the detail line take the wrapped text's height instead of clipping it to 5 mm.
    historico.grows = true;
    return l;
}

} // namespace

// A preview lays each page's lines out when it shows the page. Whatever is
// read, painted or printed of such a report is what the report laid out at
// once holds: the same pages, items, places and pixels.
TEST(ReportGroups, APageLaidOutWhenShownIsThePageLaidOutAtOnce)
{
    ReportLayout together = cashReport();
    // The cases hold the layout and the data by value, so this copy can differ from cashReport()
    // without affecting the other cases.
    together.groups[1].keepTogether = true;
    const struct {
        const char* name;
        ReportLayout layout;
        ReportData data;
    } cases[] = {
        {"groups, sums and page numbers", cashReport(), cashRows()},
        {"groups kept together", together, cashRows()},
        {"movements that wrap and grow", wrappingCashReport(), wrappingRows(false)},
        {"a movement taller than a page", wrappingCashReport(), wrappingRows(true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // AtOnce lays every page's body out during render; WhenShown defers it until the page is
        // asked for.
        const RenderedReport atOnce = ReportRenderer::render(c.layout, c.data, PrintedAt, ReportBodies::AtOnce);
        const RenderedReport whenShown = ReportRenderer::render(c.layout, c.data, PrintedAt, ReportBodies::WhenShown);
        // Three pages ensure deferred pages follow a page break and a continuation.
        ASSERT_GE(atOnce.pageCount(), 3);
        ASSERT_EQ(whenShown.pageCount(), atOnce.pageCount());
        // The lines really wait: a page holds fewer items of its own than it shows.
        EXPECT_LT(whenShown.pages[1].items.size(), whenShown.items(1).size());
        for (int p = 0; p < atOnce.pageCount(); ++p) {
            SCOPED_TRACE(p);
            const RenderedPage& a = atOnce.pages[static_cast<size_t>(p)];
            const RenderedPage& b = whenShown.pages[static_cast<size_t>(p)];
            // items(p) lays a deferred page out on request. Its description must equal the stored
            // items of the page laid out at once, place for place.
            EXPECT_EQ(described(whenShown.items(p)), described(a.items));
            // The page-level results must match as well: whether the page ended for lack of space,
            // where its body stops, and which texts were cut.
            EXPECT_EQ(b.endedForSpace, a.endedForSpace);
            EXPECT_DOUBLE_EQ(b.bodyBottom, a.bodyBottom);
            EXPECT_EQ(b.cutTexts, a.cutTexts);
        }
        EXPECT_EQ(whenShown.allText(), atOnce.allText());
        // Images are compared pixel for pixel, so differences in painting show up here as well as
        // in layout.
        EXPECT_EQ(whenShown.toImage(1, 4), atOnce.toImage(1, 4));
        EXPECT_EQ(test::PdfProbe::of(whenShown).text, test::PdfProbe::of(atOnce).text);
    }
}
