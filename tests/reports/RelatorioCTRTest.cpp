/*
 * Tests the point-of-sale report controller. Each test seeds events, tickets, sales, cash
 * controls, cash movements and boxes through the fixture, then calls one of the controller's
 * Print, Restaurar or Remover methods. It then checks the rows the controller kept, the text and
 * page sizes of the PDF written, and the report flags left in the database. The helpers flat and
 * lineWith normalise the extracted text so assertions can match single-spaced lines, and
 * Reports::print bundles a fresh controller, the call and that normalisation. The ReportFlags
 * fixture adds three cash controls with matching movements, sales and boxes, and encodes their
 * flags as one short string so each flag-changing action is checked by a single comparison.
 * Settings with the thermal-report switch select the receipt-roll layout instead of A4, and
 * several tests run both.
 */
#include "reports/Tavo.PDV.Relatorio.CTR.h"
#include "reports/Tavo.PDV.Relatorio.Layouts.h"

#include "ReportsFixture.h"
#include "framework/Tavo.Clock.h"
#include "reportengine/PdfProbe.h"
#include "store/Tavo.PDV.Database.h"
#include "support/LocalSeed.h"

#include <QDir>
#include <QImage>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tavo;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Lets the expected tables below be written as plain numbers; every comparison is still made
// between Currency values.
Currency reais(double value) { return Currency::fromDouble(value); }

// The line of a printed page that holds `marker` (pdftotext keeps the layout).
QString lineWith(const QString& text, const QString& marker)
{
    // Returns the first matching line scanning from the top, so a marker that appears in both a
    // header and a footer yields only the earlier one; callers pick markers unique to the line
    // they mean. simplified() trims and collapses inner blank runs, turning "  Geral:   7
    // 1.764,56" into "Geral: 7 1.764,56".
    for (const QString& line : text.split(u'\n'))
        if (line.contains(marker))
            return line.simplified();
    // With no match the answer is a note naming the marker, so an equality check fails with a
    // message saying which line was absent instead of comparing against an empty string.
    return QStringLiteral("<no line with \"%1\">").arg(marker);
}

// The text with the layout's runs of blanks shrunk to one, pages kept apart.
QString flat(const QString& text)
{
    // Splitting on the form feed first keeps the page breaks, so the flattened text can still be
    // cut into pages; only blanks inside each line are collapsed.
    QStringList pages = text.split(u'\f');
    for (QString& page : pages) {
        QStringList lines = page.split(u'\n');
        for (QString& line : lines)
            line = line.simplified();
        page = lines.join(u'\n');
    }
    return pages.join(u'\f');
}

// Report fixture with a print helper that hides building the controller and flattening the written
// text.
class Reports : public test::ReportsFixture {
protected:
    // Prints, and answers the text of the report written (blanks shrunk).
    template <class Action>
    QString print(Action action)
    {
        // A fresh controller per call keeps rows gathered by an earlier print out of this one.
        TPDVRelatorioCTR ctr;
        action(ctr);
        // The text is that of the last report the fixture recorded, so it belongs to this action
        // only if the action wrote one.
        return flat(lastReportText());
    }
};

// ------------------------------------------------------------------ sales

TEST_F(Reports, SalesLineGroupsTicketsOfOneTypeKindAndValueWithBrazilianTotals)
{
    // Sales 1 and 2 share event, ticket, kind and price and fold into one line of quantity 2. The
    // 80 sale differs only in price and gets its own line, as do the Meia sale and the sale of
    // ticket 101.
    venda(1, 10, 100, QStringLiteral("Normal"), reais(100), at(1, 10));
    venda(2, 10, 100, QStringLiteral("Normal"), reais(100), at(1, 11));
    venda(3, 10, 100, QStringLiteral("Normal"), reais(80), at(1, 12));
    venda(4, 10, 100, QStringLiteral("Meia"), reais(50), at(1, 13));
    venda(5, 10, 101, QStringLiteral("Normal"), reais(1234.56), at(1, 14));
    venda(6, 20, 200, QStringLiteral("Normal"), reais(100), at(1, 15));
    // Not printed yet: reported all the same, as its cash credit is.
    venda(7, 20, 200, QStringLiteral("Normal"), reais(100), at(1, 16), {}, {}, QStringLiteral("N"));

    // A bare controller rather than print() is used here, because the rows it keeps are inspected
    // as well as the text.
    TPDVRelatorioCTR ctr;
    // No start and no end moment are given, so every sale is selected.
    ctr.PrintVendasImpressasByEvento({}, {}, 0);

    // Ordered by event name, ticket type and price kind; one line per value.
    const auto& rows = ctr.RelVendas();
    // Five lines: Meia 50; Normal 100 twice; Normal 80; VIP 1234.56; and the second event's two
    // 100 sales, the unprinted one included.
    ASSERT_EQ(rows.size(), 5u);
    const struct {
        const char* evento;
        const char* ingresso;
        const char* tipo;
        int qtde;
        double valor;
        double total;
    } expected[] = {{"Festival de Verão", "Pista", "Meia", 1, 50, 50},
                    {"Festival de Verão", "Pista", "Normal", 2, 100, 200},
                    {"Festival de Verão", "Pista", "Normal", 1, 80, 80},
                    {"Festival de Verão", "VIP", "Normal", 1, 1234.56, 1234.56},
                    {"Rock na Praça", "Pista", "Normal", 2, 100, 200}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].EVE_NOME, QString::fromUtf8(expected[i].evento));
        EXPECT_EQ(rows[i].ING_DESCRICAO, QString::fromUtf8(expected[i].ingresso));
        EXPECT_EQ(rows[i].VEN_TIPO, QString::fromUtf8(expected[i].tipo));
        EXPECT_EQ(rows[i].VEN_QDTE, expected[i].qtde);
        EXPECT_EQ(rows[i].VEN_VALOR, reais(expected[i].valor));
        EXPECT_EQ(rows[i].VEN_TOTAL, reais(expected[i].total));
    }

    // Exactly one report is written, and its path names a preview. It goes to the default printer,
    // which has an empty name, on a page of 210 by 297 millimetres.
    ASSERT_EQ(reports().size(), 1);
    EXPECT_THAT(reports().front().toStdString(), HasSubstr("preview"));
    EXPECT_EQ(m_output->printers().front(), QString());  // A4: the default printer
    const test::PdfProbe pdf = test::PdfProbe::ofFile(reports().front());
    ASSERT_EQ(pdf.pageSizes.size(), 1u);
    EXPECT_NEAR(pdf.pageSizes[0].width(), 210, 0.5);
    EXPECT_NEAR(pdf.pageSizes[0].height(), 297, 0.5);
    const std::string text = flat(pdf.text).toStdString();
    EXPECT_THAT(text, HasSubstr("Relatório de Vendas do Ponto de Venda"));
    EXPECT_THAT(text, HasSubstr("1 - Bilheteria Central"));
    EXPECT_THAT(text, HasSubstr("Página 1 de 1"));
    // With no period given, neither the period caption nor, on a point that is not a promoter
    // point, any promoter band appears.
    EXPECT_THAT(text, Not(HasSubstr("Período")));
    EXPECT_THAT(text, Not(HasSubstr("Promoter")));
    // Quantity and total share the VIP line, each shown with a dot for thousands and a comma for
    // decimals.
    EXPECT_THAT(lineWith(flat(pdf.text), QStringLiteral("VIP")).toStdString(), HasSubstr("1.234,56 1.234,56"));
    EXPECT_THAT(lineWith(flat(pdf.text), QStringLiteral("100,00 200,00")).toStdString(), HasSubstr("Normal 2"));
    // Overall: 7 tickets, 100 + 100 + 80 + 50 + 1234.56 + 100 + 100 = 1764.56.
    EXPECT_THAT(lineWith(flat(pdf.text), QStringLiteral("Geral:")).toStdString(), HasSubstr("Geral: 7 1.764,56"));
    EXPECT_THAT(pdf.text.count(QStringLiteral("Evento:")), 4);  // two headers, two footers
    // First event: 5 tickets and 100 + 100 + 80 + 50 + 1234.56 = 1564.56; second event: 2 tickets
    // and 200.00.
    EXPECT_THAT(text, HasSubstr("Evento: 5 1.564,56"));
    EXPECT_THAT(text, HasSubstr("Evento: 2 200,00"));
}

TEST_F(Reports, LongSalesReportNumbersEveryPageAndKeepsAnEventOnOnePage)
{
    // Seventy distinct sectors at 10 each can't be folded together, so the report has seventy
    // lines for one event, enough to run past one A4 page. The minute cycles through i % 60.
    for (int i = 0; i < 70; ++i) {
        test::SeedIngresso(1000 + i, 10, QStringLiteral("Setor %1").arg(i, 2, 10, QLatin1Char('0')));
        venda(100 + i, 10, 1000 + i, QStringLiteral("Normal"), reais(10), at(2, 10, i % 60));
    }
    // Five sales of 10 to 14 on the second event add 60 and 5 tickets.
    for (int i = 0; i < 5; ++i)
        venda(200 + i, 20, 200, QStringLiteral("Meia"), reais(10 + i), at(2, 11, i));

    const QString text = print([](TPDVRelatorioCTR& ctr) { ctr.PrintVendasImpressasByEvento({}, {}, 0); });
    const QStringList pages = test::PdfProbe{text, {}}.pages();
    ASSERT_GE(pages.size(), 2);
    // On every page the caption with its own number and the common total appears exactly twice.
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_EQ(pages[i].count(QStringLiteral("Página %1 de %2").arg(i + 1).arg(pages.size())), 2) << i;
    // The event continued on the next page is named again above its captions.
    EXPECT_THAT(pages[1].toStdString(),
                HasSubstr("Evento: Festival de Verão - Arena Tavo\nIngresso Tipo Preço Qtde. R$ Valor R$ Total"));
    // The small event starts and ends on the same page.
    for (const QString& page : pages) {
        if (page.contains(QStringLiteral("Rock na Praça"))) {
            EXPECT_THAT(page.toStdString(), HasSubstr("Evento: 5 60,00"));
        }
    }
    // 70 × 10 = 700 from the sectors plus 60 gives 760 over 75 tickets.
    EXPECT_THAT(lineWith(text, QStringLiteral("Geral:")).toStdString(), HasSubstr("Geral: 75 760,00"));
}

TEST_F(Reports, PromoterBandsOnlyOnAPromoterPointWithASaleOfAPromoterWithCpfAndName)
{
    // Bands need all three: a promoter point, a non-empty CPF and a name that is not just blanks.
    // Dropping any one of them hides every promoter caption.
    const struct {
        bool promoterPoint;
        const char* cpf;
        const char* nome;
        bool bands;
    } cases[] = {{false, "111.222.333-44", "CARLOS PROMOTER", false},
                 {true, "111.222.333-44", "CARLOS PROMOTER", true},
                 {true, "", "CARLOS PROMOTER", false},
                 {true, "111.222.333-44", "  ", false}};
    // Sale ids keep rising across cases so no insert collides with a row left by an earlier case.
    qint64 id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.promoterPoint);
        // Sales are wiped between cases, so each print sees only that case's two sales.
        TPDVDatabase::Connection().exec(QStringLiteral("DELETE FROM VENDA"));
        makePromoterPoint(c.promoterPoint);
        venda(id++, 10, 100, QStringLiteral("Normal"), reais(30), at(3, 10), QString::fromUtf8(c.cpf),
              QString::fromUtf8(c.nome));
        // A second sale with no promoter data goes with every case, so on a promoter point both
        // groups can appear.
        venda(id++, 10, 100, QStringLiteral("Normal"), reais(30), at(3, 11));
        const std::string text =
            print([](TPDVRelatorioCTR& ctr) { ctr.PrintVendasImpressasByEvento({}, {}, 0); }).toStdString();
        if (c.bands) {
            EXPECT_THAT(text, HasSubstr("Promoter:"));
            EXPECT_THAT(text, HasSubstr("CARLOS PROMOTER"));
            EXPECT_THAT(text, HasSubstr("111.222.333-44"));
        } else {
            EXPECT_THAT(text, Not(HasSubstr("Promoter")));
        }
    }
}

TEST_F(Reports, SalesOfNoPromoterAreCaptionedSoAndAnEmptyPeriodPrintsNoCaptions)
{
    makePromoterPoint(true);
    venda(1, 10, 100, QStringLiteral("Normal"), reais(30), at(3, 10), QStringLiteral("111.222.333-44"),
          QStringLiteral("CARLOS PROMOTER"));
    venda(2, 10, 100, QStringLiteral("Normal"), reais(20), at(3, 11));
    // The A4 layout opens the group with the promoter's name on the same line. The receipt layout
    // prints the bare caption on a line of its own.
    const struct {
        const char* layout;
        const char* settings;
        const char* promoterHeader;  // the line that opens the promoter's group
    } cases[] = {{"A4", "PDV.Printer=TermicaTavo\n", "Promoter: CARLOS PROMOTER"},
                 {"receipt printer", "PDV.Printer=TermicaTavo\nPDV.RelatoriosImpressaoTermica=Sim\n", "Promoter"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        // Each case replaces the settings, so the thermal switch of the second case applies to
        // that case only.
        settings(c.settings);
        const QString text = print([](TPDVRelatorioCTR& ctr) { ctr.PrintVendasImpressasByEvento({}, {}, 0); });
        const QStringList lines = text.split(u'\n');
        EXPECT_TRUE(lines.contains(QStringLiteral("Sem promoter"))) << text.toStdString();
        // The no-promoter group holds only sale 2, 1 ticket for 20.00, and its footer line carries
        // both figures.
        EXPECT_EQ(lineWith(text, QStringLiteral("Sem promoter:")), QStringLiteral("Sem promoter: 1 20,00"));
        EXPECT_TRUE(lines.contains(QString::fromUtf8(c.promoterHeader))) << text.toStdString();
        // The promoter group holds only sale 1: 1 ticket, 30.00.
        EXPECT_EQ(lineWith(text, QStringLiteral("Promoter: 1")), QStringLiteral("Promoter: 1 30,00"));
        // Without a period neither the dates nor their captions print.
        EXPECT_THAT(text.toStdString(), Not(HasSubstr("De :")));
        EXPECT_THAT(text.toStdString(), Not(HasSubstr("Até:")));
        EXPECT_THAT(text.toStdString(), Not(HasSubstr("Período")));
    }
}

TEST_F(Reports, EverySalesColumnHasItsOwnCaption)
{
    // One row with every field set to "1" is enough, since only where captions and detail texts
    // sit is compared, not what they say.
    ReportData data(RelVendasFields());
    QVariantMap row;
    for (const QString& field : RelVendasFields())
        row.insert(field, QStringLiteral("1"));
    data.addRow(row);
    const struct {
        const char* layout;
        ReportLayout built;
        std::vector<std::pair<const char*, const char*>> columns;  // detail field -> its caption
    } cases[] = {{"A4",
                  BuildRBRelVendas(),
                  {{"DBIngDescricao", "Ingresso"},
                   {"DBIngTipo", "Tipo"},
                   {"DBVenTipo", "Preço"},
                   {"DBVenQdte", "Qtde."},
                   {"DBVenValor", "R$ Valor"},
                   {"DBVenTotal", "R$ Total"}}},
                 {"receipt printer",
                  BuildRBRelVendasTermica(QStringLiteral("www.exemplo.com.br")),
                  {{"DBIngDescricao", "Ingresso"}, {"DBVenQdte", "Qtd."}, {"DBVenTotal", "Total"}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        // Each layout is rendered with that row, and the first page's items are sorted: components
        // named LblColuna… are captions, and text items of the detail band are columns.
        const RenderedReport report = RenderRelatorio(c.built, data, false, {}, {}, {}, at(1, 10));
        std::vector<const RenderedItem*> captions;
        std::vector<const RenderedItem*> details;
        for (const RenderedItem& item : report.items(0)) {
            if (item.component.startsWith(QStringLiteral("LblColuna")))
                captions.push_back(&item);
            if (item.band == QStringLiteral("DetailBand1") && item.kind == RenderedItem::Kind::Text)
                details.push_back(&item);
        }
        ASSERT_EQ(details.size(), c.columns.size());
        // A caption stands over one column: its box spans that column's and no other's.
        auto spans = [](const RenderedItem* caption, const RenderedItem* column) {
            // The 0.1 tolerance absorbs rounding of the boxes, so a caption exactly as wide as its
            // column still counts as spanning it.
            return caption->rect.left() <= column->rect.left() + 0.1 &&
                   caption->rect.right() >= column->rect.right() - 0.1;
        };
        for (const auto& [field, caption] : c.columns) {
            const auto column = std::find_if(details.begin(), details.end(), [field = field](const RenderedItem* d) {
                return d->component == QLatin1String(field);
            });
            ASSERT_NE(column, details.end()) << field;
            QStringList over;
            for (const RenderedItem* cap : captions)
                if (spans(cap, *column))
                    over << cap->text;
            // Exactly one caption must stand over each expected column, and its text must be the
            // expected caption.
            EXPECT_EQ(over, QStringList{QString::fromUtf8(caption)}) << field;
        }
        // The other way round, each caption must cover exactly one column, so a caption wide
        // enough to straddle two fails here.
        for (const RenderedItem* cap : captions) {
            const auto under = std::count_if(details.begin(), details.end(),
                                             [&](const RenderedItem* d) { return spans(cap, d); });
            EXPECT_EQ(under, 1) << cap->text.toStdString();
        }
    }
}

TEST_F(Reports, OnAPromoterPointEachPromoterKeepsHisOwnLinesAndTotals)
{
    makePromoterPoint(true);
    venda(1, 10, 100, QStringLiteral("Normal"), reais(30), at(3, 10), QStringLiteral("111.111.111-11"),
          QStringLiteral("ANA"));
    venda(2, 10, 100, QStringLiteral("Normal"), reais(30), at(3, 11), QStringLiteral("222.222.222-22"),
          QStringLiteral("BRUNO"));
    venda(3, 10, 100, QStringLiteral("Normal"), reais(30), at(3, 12), QStringLiteral("222.222.222-22"),
          QStringLiteral("BRUNO"));

    TPDVRelatorioCTR ctr;
    ctr.PrintVendasImpressasByEvento({}, {}, 0);
    // Ana's sale and Bruno's two sales share ticket, kind and price yet stay on separate lines per
    // promoter. Bruno's line sums 2 × 30 = 60.
    ASSERT_EQ(ctr.RelVendas().size(), 2u);
    EXPECT_EQ(ctr.RelVendas()[0].VEN_PROMOTER_NOME, QStringLiteral("ANA"));
    EXPECT_EQ(ctr.RelVendas()[0].VEN_QDTE, 1);
    EXPECT_EQ(ctr.RelVendas()[1].VEN_PROMOTER_NOME, QStringLiteral("BRUNO"));
    EXPECT_EQ(ctr.RelVendas()[1].VEN_TOTAL, reais(60));
    const QString text = flat(lastReportText());
    // Each promoter's footer appears once with its own count and total: Ana 1 and 30.00, Bruno 2
    // and 60.00.
    EXPECT_EQ(text.count(QStringLiteral("Promoter: 1 30,00")), 1);
    EXPECT_EQ(text.count(QStringLiteral("Promoter: 2 60,00")), 1);
}

// ------------------------------------------------------------------ cash

TEST_F(Reports, CashReportAddsUpSaleCreditsPerControlAndListsEveryOtherMovement)
{
    camarote(1, 10, 1, QStringLiteral("Camarote 1"), reais(500), QStringLiteral("Vendido"), at(4, 12));
    controle(1, 10, at(4, 9), at(4, 20));
    controle(2, 10, at(5, 9), {});
    lancamento(1, 10, 1, 1, reais(50), QStringLiteral("ABERTURA CAIXA: MARIA"), at(4, 9));
    lancamento(2, 10, 1, 1, reais(100), QStringLiteral("PISTA (NORMAL)"), at(4, 10));
    lancamento(3, 10, 1, 1, reais(100), QStringLiteral("PISTA (NORMAL)"), at(4, 11));
    lancamento(4, 10, 1, 1, reais(500), QStringLiteral("CAMAROTE 1"), at(4, 12));
    lancamento(5, 10, 1, -1, reais(30), QStringLiteral("SANGRIA 'COFRE' 100%"), at(4, 13));
    lancamento(6, 10, 1, -1, reais(30), QStringLiteral("SANGRIA 'COFRE' 100%"), at(4, 14));
    lancamento(7, 10, 1, 1, reais(20), QStringLiteral("Pista (Normal)"), at(4, 15));
    lancamento(8, 10, 2, 1, reais(100), QStringLiteral("PISTA (NORMAL)"), at(5, 10));
    // These two movements of the second event carry control 0, yet they still fold into one line
    // of quantity 2.
    lancamento(9, 20, 0, 1, reais(100), QStringLiteral("PISTA (NORMAL)"), at(6, 10));
    lancamento(10, 20, 0, 1, reais(100), QStringLiteral("PISTA (NORMAL)"), at(6, 11));

    TPDVRelatorioCTR ctr;
    ctr.PrintCaixasImpressasByEvento({}, {}, 0);
    const auto& rows = ctr.RelCaixa();
    // Newest event and control first; within a control, in the order recorded.
    const struct {
        qint64 eve;
        qint64 cac;
        const char* historico;
        qint64 qtde;
        double valor;
        bool agrupado;
    } expected[] = {{20, 0, "PISTA (NORMAL)", 2, 200, true},
                    {10, 2, "PISTA (NORMAL)", 1, 100, false},
                    {10, 1, "ABERTURA CAIXA: MARIA", 1, 50, false},
                    {10, 1, "PISTA (NORMAL)", 2, 200, true},
                    {10, 1, "CAMAROTE 1", 1, 500, false},
                    {10, 1, "SANGRIA 'COFRE' 100%", 1, 30, false},
                    {10, 1, "SANGRIA 'COFRE' 100%", 1, 30, false},
                    {10, 1, "Pista (Normal)", 1, 20, false}};
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].EVE_ID, expected[i].eve);
        EXPECT_EQ(rows[i].CAC_ID, expected[i].cac);
        EXPECT_EQ(rows[i].CAX_HISTORICO, QString::fromUtf8(expected[i].historico));
        EXPECT_EQ(rows[i].QTDE, expected[i].qtde);
        EXPECT_EQ(rows[i].CAX_VALOR, reais(expected[i].valor));
        EXPECT_EQ(rows[i].AGRUPADO, expected[i].agrupado);
        // On every row the balance is credit minus debit.
        EXPECT_EQ(rows[i].SALDO, rows[i].CREDITO - rows[i].DEBITO);
    }
    // Control 2 was seeded with no closing moment, so its rows carry an invalid one.
    EXPECT_FALSE(rows[1].CAC_DTHR_FECHAMENTO.isValid());  // control still open
    EXPECT_EQ(rows[2].CAC_DTHR_FECHAMENTO, at(4, 20));
    EXPECT_EQ(rows[5].DEBITO, reais(30));

    // Every event and every cash control on a page of its own.
    const test::PdfProbe pdf = test::PdfProbe::ofFile(reports().back());
    const QStringList pages = test::PdfProbe{flat(pdf.text), {}}.pages();
    // Three pages: the second event's movements, then control 2 and control 1 of the first event.
    ASSERT_EQ(pages.size(), 3);
    EXPECT_THAT(pages[0].toStdString(), HasSubstr("Rock na Praça"));
    EXPECT_THAT(pages[2].toStdString(), HasSubstr("Abertura: 04/12/2026 09:00:00"));
    EXPECT_THAT(pages[2].toStdString(), HasSubstr("Fechamento: 04/12/2026 20:00:00"));
    EXPECT_THAT(pages[2].toStdString(), HasSubstr("Usuário: MARIA"));
    EXPECT_THAT(pages[2].toStdString(), HasSubstr("Página 3 de 3"));
    // The grouped line has no date; single movements keep theirs.
    EXPECT_EQ(lineWith(pages[2], QStringLiteral("PISTA (NORMAL)")), QStringLiteral("PISTA (NORMAL) CRÉDITO 2 200,00"));
    // Single movements keep their date and time, and debits are captioned DÉBITO.
    EXPECT_EQ(lineWith(pages[2], QStringLiteral("SANGRIA")),
              QStringLiteral("SANGRIA 'COFRE' 100% DÉBITO 04/12/2026 13:00:00 1 30,00"));
    // Control 1: credits 50 + 200 + 500 + 20 = 770, debits 30 + 30 = 60, balance 710.
    EXPECT_EQ(lineWith(pages[2], QStringLiteral("Créditos:")),
              QStringLiteral("Créditos: 770,00 Débitos: 60,00 Saldo: 710,00"));
    EXPECT_EQ(lineWith(pages[1], QStringLiteral("PISTA (NORMAL)")),
              QStringLiteral("PISTA (NORMAL) CRÉDITO 05/12/2026 10:00:00 1 100,00"));
}

TEST_F(Reports, OnlyTheTextsThatSalesRecordAreAddedUp)
{
    // Setting every ticket type to Inteira shows that grouping does not rest on the ticket type:
    // "PISTA (INTEIRA)" below stays ungrouped, while the Normal, Meia, Outro and Cortesia texts
    // group.
    TPDVDatabase::Connection().exec(QStringLiteral("UPDATE INGRESSO SET ING_TIPO = 'Inteira'"));
    test::SeedIngresso(102, 10, QStringLiteral("Área Vip"));
    camarote(1, 10, 7, QStringLiteral("Camarote Sol"), reais(500), QStringLiteral("Vendido"), at(4, 12));
    // This box is sold in event 20, so its text is not grouped in event 10's control.
    camarote(2, 20, 8, QStringLiteral("Camarote Lua"), reais(500), QStringLiteral("Vendido"), at(4, 12));
    controle(1, 10, at(4, 9), at(4, 20));
    // Matching is exact. Lower case, a missing kind in brackets, a trailing blank or a prefix all
    // break it, and a box name counts only for a box sold in the same event. Accented upper-case
    // names still match.
    const struct {
        const char* historico;
        bool agrupado;
    } cases[] = {{"PISTA (NORMAL)", true},      {"PISTA (MEIA)", true},          {"PISTA (OUTRO)", true},
                 {"PISTA (CORTESIA)", true},    {"ÁREA VIP (NORMAL)", true},      {"CAMAROTE SOL", true},
                 {"PISTA (INTEIRA)", false},    {"Pista (Normal)", false},       {"PISTA", false},
                 {"PISTA (NORMAL) ", false},    {"CAMAROTE LUA", false},         {"VIP' OR '1'='1", false},
                 {"100% PISTA (NORMAL)", false}};
    int id = 0;
    // Each text is recorded twice, so a grouped text gives one line of quantity 2 and an ungrouped
    // one gives two lines of quantity 1.
    for (const auto& c : cases)
        for (int twice = 0; twice < 2; ++twice) {
            ++id;
            lancamento(id, 10, 1, 1, reais(10), QString::fromUtf8(c.historico), at(4, 10, id));
        }

    TPDVRelatorioCTR ctr;
    ctr.PrintCaixasImpressasByEvento({}, {}, 10);
    for (const auto& c : cases) {
        const QString historico = QString::fromUtf8(c.historico);
        int lines = 0;
        for (const auto& row : ctr.RelCaixa())
            if (row.CAX_HISTORICO == historico) {
                ++lines;
                EXPECT_EQ(row.QTDE, c.agrupado ? 2 : 1) << c.historico;
            }
        EXPECT_EQ(lines, c.agrupado ? 1 : 2) << c.historico;
    }
    // A text with quotes is printed just as it was recorded.
    EXPECT_THAT(lastReportText().toStdString(), HasSubstr("VIP' OR '1'='1"));
}

// ------------------------------------------------------------------ boxes

TEST_F(Reports, BoxReportTotalsPerEventAndOverall)
{
    camarote(1, 10, 1, QStringLiteral("Camarote Sol"), reais(500), QStringLiteral("Vendido"), at(7, 10));
    camarote(2, 10, 2, QStringLiteral("Camarote Mar"), reais(1500), QStringLiteral("Vendido"), at(7, 11));
    // An Ativo box has no sale and stays out of the report.
    camarote(3, 10, 3, QStringLiteral("Camarote Lua"), reais(900), QStringLiteral("Ativo"), {});
    // This box's last argument is 2, the point seeded just below, so this point's report leaves it
    // out.
    camarote(4, 10, 4, QStringLiteral("Camarote Rio"), reais(800), QStringLiteral("Vendido"), at(7, 12), 2);
    camarote(5, 20, 1, QStringLiteral("Camarote Palco"), reais(700.5), QStringLiteral("Vendido"), at(7, 13));
    test::SeedPontoVenda(2, QStringLiteral("ffffffffffffffffffffffffffffffff"));  // another point's sale

    TPDVRelatorioCTR ctr;
    ctr.PrintCamarotesVendidosByEvento({}, {}, 0);
    // Three rows remain, boxes 1, 2 and 5, in that order.
    ASSERT_EQ(ctr.RelCamarotes().size(), 3u);
    EXPECT_EQ(ctr.RelCamarotes()[0].CAM_ID, 1);
    EXPECT_EQ(ctr.RelCamarotes()[2].CAM_ID, 5);
    const QString text = flat(lastReportText());
    EXPECT_THAT(text.toStdString(), HasSubstr("Relatório de Camarotes do Ponto de Venda"));
    EXPECT_EQ(lineWith(text, QStringLiteral("Camarote Mar")),
              QStringLiteral("2 Camarote Mar JOANA SILVA 123.456.789-09 (41) 3333-4444 07/12/2026 11:00:00 1.500,00"));
    // First event: 500 + 1500 = 2000.00; second event: 700.50; overall 2700.50.
    EXPECT_THAT(text.toStdString(), HasSubstr("Total de Vendas do Evento: 2.000,00"));
    EXPECT_THAT(text.toStdString(), HasSubstr("Total de Vendas do Evento: 700,50"));
    EXPECT_THAT(text.toStdString(), HasSubstr("Total Geral de Vendas: 2.700,50"));
    EXPECT_THAT(text.toStdString(), Not(HasSubstr("Camarote Lua")));
    EXPECT_THAT(text.toStdString(), Not(HasSubstr("Camarote Rio")));
}

// ------------------------------------------------------------------ common shape

TEST_F(Reports, NothingToReportAndFailedPrintsRaiseTheirTextsAndLogFailures)
{
    const struct {
        const char* nenhum;
        const char* prefixo;
        std::function<void(TPDVRelatorioCTR&)> print;
        std::function<void()> seed;
    } cases[] = {
        {"Nenhuma venda foi localizada para impressão do relatório!",
         "TRelatorioCTR.PrintVendasImpressasByEventoAndPeriodo: ",
         [](TPDVRelatorioCTR& c) { c.PrintVendasImpressasByEvento({}, {}, 0); },
         [this] { venda(1, 10, 100, QStringLiteral("Normal"), reais(10), at(8, 10)); }},
        {"Nenhum lançamento de caixa foi localizado para impressão do relatório!",
         "TPDVRelatorioCTR.PrintCaixasImpressasByEvento: ",
         [](TPDVRelatorioCTR& c) { c.PrintCaixasImpressasByEvento({}, {}, 0); },
         [this] { lancamento(1, 10, 0, 1, reais(10), QStringLiteral("SUPRIMENTO"), at(8, 10)); }},
        {"Nenhuma venda de camarote foi localizada para impressão do relatório!",
         "TPDVRelatorioCTR.PrintCamarotesVendidosByEvento: ",
         [](TPDVRelatorioCTR& c) { c.PrintCamarotesVendidosByEvento({}, {}, 0); },
         [this] { camarote(1, 10, 1, QStringLiteral("Camarote"), reais(10), QStringLiteral("Vendido"), at(8, 10)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefixo);
        TPDVRelatorioCTR ctr;
        // The tables are still empty, so each print raises its nothing-found message and writes
        // nothing to the log.
        try {
            c.print(ctr);
            ADD_FAILURE() << "no exception";
        } catch (const EPDVRelatorioCTRException& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.nenhum));
        }
        EXPECT_THAT(log().toStdString(), Not(HasSubstr(c.prefixo)));

        // A report that cannot be shown: the table is emptied, the failure logged.
        c.seed();
        // With no output installed, the print has rows but nowhere to send them: it raises the
        // no-output message.
        ReportOutput::install(nullptr);
        try {
            c.print(ctr);
            ADD_FAILURE() << "no exception";
        } catch (const EPDVRelatorioCTRException& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Nenhuma saída de impressão foi configurada neste terminal."));
        }
        // The fixture's output is reinstalled before the next case, so only the intended call
        // lacks one.
        ReportOutput::install(m_output.get());
        // After the failure the controller holds no rows in any of its three tables, and the log
        // line starts with the case's prefix.
        EXPECT_TRUE(ctr.RelVendas().empty() && ctr.RelCaixa().empty() && ctr.RelCamarotes().empty());
        EXPECT_THAT(log().toStdString(),
                    HasSubstr(std::string(c.prefixo) + "Nenhuma saída de impressão foi configurada neste terminal."));
    }
    // No case wrote a report.
    EXPECT_TRUE(reports().isEmpty());
}

TEST_F(Reports, PeriodSelectsAndIsPrintedOrHiddenOnBothLayouts)
{
    venda(1, 10, 100, QStringLiteral("Normal"), reais(10), at(9, 0, 0, 0));   // before the period
    venda(2, 10, 100, QStringLiteral("Normal"), reais(20), at(9, 0, 0, 1));   // first second
    venda(3, 10, 100, QStringLiteral("Meia"), reais(5), at(9, 23, 59, 59));   // last second
    venda(4, 10, 100, QStringLiteral("Normal"), reais(40), at(10, 0, 0, 0));  // after
    // Both ends of the period are inclusive to the second, so sales 2 and 3 are kept and sales 1
    // and 4 fall just outside: 2 tickets, 20 + 5 = 25.
    const QDateTime inicio = at(9, 0, 0, 1);
    const QDateTime fim = at(9, 23, 59, 59);

    // The later moment is passed first and the earlier one second.
    QString text = print([&](TPDVRelatorioCTR& c) { c.PrintVendasImpressasByEvento(fim, inicio, 10); });
    EXPECT_THAT(text.toStdString(), HasSubstr("Período: 09/12/2026 00:00:01 até 09/12/2026 23:59:59"));
    EXPECT_THAT(lineWith(text, QStringLiteral("Geral:")).toStdString(), HasSubstr("Geral: 2 25,00"));

    // The receipt printer: its own layout, the configured printer, the roll's width,
    // cut after the last line.
    settings("PDV.Printer=TermicaTavo\nPDV.RelatoriosImpressaoTermica=Sim\n");
    // The receipt layout goes to the configured printer, and its date captions are split over two
    // lines.
    text = print([&](TPDVRelatorioCTR& c) { c.PrintVendasImpressasByEvento(fim, inicio, 0); });
    EXPECT_EQ(m_output->printers().back(), QStringLiteral("TermicaTavo"));
    EXPECT_THAT(text.toStdString(), HasSubstr("Relatório de Vendas"));
    EXPECT_THAT(lineWith(text, QStringLiteral("De :")).toStdString(), HasSubstr("09/12/2026 00:00:01"));
    EXPECT_THAT(lineWith(text, QStringLiteral("Até:")).toStdString(), HasSubstr("09/12/2026 23:59:59"));
    EXPECT_THAT(text.toStdString(), HasSubstr("1 |Bilheteria Central"));
    EXPECT_THAT(lineWith(text, QStringLiteral("Geral:")).toStdString(), HasSubstr("Geral: 2 25,00"));
    const test::PdfProbe roll = test::PdfProbe::ofFile(reports().back());
    ASSERT_EQ(roll.pageSizes.size(), 1u);
    // The roll is 68 wide; its height follows the content and stays under 150.
    EXPECT_NEAR(roll.pageSizes[0].width(), 68, 0.5);
    EXPECT_LT(roll.pageSizes[0].height(), 150);

    // No period: every sale, no dates printed.
    text = print([&](TPDVRelatorioCTR& c) { c.PrintVendasImpressasByEvento({}, {}, 0); });
    EXPECT_THAT(text.toStdString(), Not(HasSubstr("/2026")));
    // Without a period all four sales count: 10 + 20 + 5 + 40 = 75.
    EXPECT_THAT(lineWith(text, QStringLiteral("Geral:")).toStdString(), HasSubstr("Geral: 4 75,00"));
    // With the thermal switch gone the A4 layout returns, still with no period caption.
    settings("PDV.Printer=TermicaTavo\n");
    text = print([&](TPDVRelatorioCTR& c) { c.PrintVendasImpressasByEvento({}, {}, 0); });
    EXPECT_THAT(text.toStdString(), Not(HasSubstr("Período")));
}

TEST_F(Reports, ReceiptLayoutsOfCashAndBoxes)
{
    // The web-site setting is printed at the head of the receipt layouts.
    settings("PDV.Printer=TermicaTavo\nPDV.RelatoriosImpressaoTermica=Sim\nPDV.WebSite=ingressos.exemplo.com.br\n");
    controle(1, 10, at(4, 9), at(4, 20));
    controle(2, 10, at(5, 9), {});
    lancamento(1, 10, 1, 1, reais(100), QStringLiteral("PISTA (NORMAL)"), at(4, 10));
    lancamento(2, 10, 1, 1, reais(100), QStringLiteral("PISTA (NORMAL)"), at(4, 11));
    lancamento(3, 10, 1, -1, reais(30), QStringLiteral("SANGRIA"), at(4, 12));
    lancamento(4, 10, 2, 1, reais(1000), QStringLiteral("SUPRIMENTO"), at(5, 10));
    // Each cash control ends with a cut, which shows up as a page break in the text.
    QString text = print([](TPDVRelatorioCTR& c) { c.PrintCaixasImpressasByEvento({}, {}, 0); });
    QStringList pages = test::PdfProbe{text, {}}.pages();
    ASSERT_EQ(pages.size(), 2);  // one cut per cash control
    EXPECT_THAT(pages[0].toStdString(), HasSubstr("ingressos.exemplo.com.br"));
    EXPECT_THAT(pages[0].toStdString(), HasSubstr("Relatório de Caixa"));
    EXPECT_THAT(pages[1].toStdString(), HasSubstr("Festival de Verão"));  // the event again above its next control
    // The receipt marks credits with + and debits with −, and the two PISTA movements fold into
    // quantity 2 for 200.00.
    EXPECT_EQ(lineWith(pages[1], QStringLiteral("PISTA")), QStringLiteral("PISTA (NORMAL) + 2 200,00"));
    EXPECT_EQ(lineWith(pages[1], QStringLiteral("SANGRIA")), QStringLiteral("SANGRIA - 1 30,00"));
    // Control 1: 200 in minus 30 out leaves 170.
    EXPECT_EQ(lineWith(pages[1], QStringLiteral("Saldo")), QStringLiteral("Saldo 170,00"));
    // The newest control comes first, and control 2 holds only the 1000 supply.
    EXPECT_EQ(lineWith(pages[0], QStringLiteral("Créditos")), QStringLiteral("Créditos 1.000,00"));

    camarote(1, 10, 1, QStringLiteral("Camarote Sol"), reais(500), QStringLiteral("Vendido"), at(7, 10));
    camarote(2, 20, 2, QStringLiteral("Camarote Mar"), reais(250), QStringLiteral("Vendido"), at(7, 11));
    text = print([](TPDVRelatorioCTR& c) { c.PrintCamarotesVendidosByEvento({}, {}, 0); });
    EXPECT_THAT(text.toStdString(), HasSubstr("Relatório de Camarotes"));
    EXPECT_EQ(lineWith(text, QStringLiteral("Camarote Sol")), QStringLiteral("1 Camarote Sol 500,00"));
    EXPECT_EQ(lineWith(text, QStringLiteral("Total Geral")), QStringLiteral("Total Geral 750,00"));
    // One Totais block per event; there are two events here.
    EXPECT_EQ(text.count(QStringLiteral("Totais")), 2);
}

// ------------------------------------------------------------------ event list and period suggestion

TEST_F(Reports, EventListAndTheSuggestedPeriodFromTheLastCashControl)
{
    // Fixing the clock makes "today" in the suggested period a known day.
    ScopedClock clock(at(12, 15, 30));
    // Each new event fails a different test for the list (deleted, off the reports, inactive)
    // except 60, which is finished but still in the reports.
    TPDVDatabase::Connection().exec(QStringLiteral(
        "INSERT INTO EVENTO (EVE_ID, EVE_ORG_ID, EVE_NOME, EVE_LOCAL, EVE_SITUACAO, EVE_EXCLUIDO, EVE_RELATORIO) "
        "VALUES (30, 1, 'Excluído', 'X', 'Aberto', 'S', 1), (40, 1, 'Fora', 'X', 'Finalizado', 'N', 0), "
        "(50, 1, 'Outro', 'X', 'Inativo', 'N', 1), (60, 1, 'Terminado', 'X', 'Finalizado', 'N', 1)"));
    TPDVRelatorioCTR ctr;
    QList<qint64> ids;
    for (const auto& row : ctr.Evento().Rows())
        ids << row.AsInt64(QStringLiteral("EVE_ID"));
    // The listed ids run from highest to lowest, and the current row also carries the organiser's
    // name.
    EXPECT_EQ(ids, (QList<qint64>{60, 20, 10}));
    EXPECT_EQ(ctr.Evento().Current().AsString(QStringLiteral("ORG_NOME")), QStringLiteral("Tavo Produções"));

    // No cash control of the current event (60): the whole of today.
    EXPECT_EQ(ctr.GetCashDataHoraInicial(), at(12, 0, 0, 1));
    EXPECT_EQ(ctr.GetCashDataHoraFinal(), at(12, 23, 59, 59));

    // With no control of the current event, the suggestion spans today from one second past
    // midnight to the last second.
    controle(1, 60, at(10, 8), at(10, 22));
    controle(2, 60, at(11, 8, 0, 5), {});
    // The start is the opening of the event's latest control.
    EXPECT_EQ(ctr.GetCashDataHoraInicial(), at(11, 8, 0, 5));
    // While that control is open, the end is the last second of today.
    EXPECT_EQ(ctr.GetCashDataHoraFinal(), at(12, 23, 59, 59));  // still open
    TPDVDatabase::Connection().exec(QStringLiteral("UPDATE CAIXA_CONTROLE SET CAC_DTHR_FECHAMENTO = ? WHERE CAC_ID = 2"),
                                    {at(11, 23, 10)});
    // Once the control is closed, the end becomes its closing moment.
    EXPECT_EQ(ctr.GetCashDataHoraFinal(), at(11, 23, 10));

    // Reports over every event: the list is closed and the suggestion is today.
    ctr.FecharEventos();
    // With the list closed there is no current event, so the suggestion falls back to today.
    EXPECT_EQ(ctr.GetCashDataHoraInicial(), at(12, 0, 0, 1));
    ctr.AbrirEventos();
    // Reopening the list restores the same three events.
    EXPECT_EQ(ctr.Evento().RecordCount(), 3);

    // A finished event leaves the reports and the list.
    venda(1, 60, 100, QStringLiteral("Normal"), reais(10), at(10, 10));
    // The event leaves the list and its report flag is set to 0; printing then raises the
    // controller's exception even though a sale of event 60 exists.
    ctr.RemoverEventoDosRelatorios(60);
    EXPECT_EQ(ctr.Evento().RecordCount(), 2);
    EXPECT_EQ(TPDVDatabase::Connection().scalar(QStringLiteral("SELECT EVE_RELATORIO FROM EVENTO WHERE EVE_ID = 60")).toInt(), 0);
    EXPECT_THROW(ctr.PrintVendasImpressasByEvento({}, {}, 0), EPDVRelatorioCTRException);
}

// ------------------------------------------------------------------ report flags

class ReportFlags : public test::ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        // Two closed controls on days 1 and 2 of event 10, and one still open on day 3 of event
        // 20.
        controle(1, 10, at(1, 10), at(1, 18));
        controle(2, 10, at(2, 10), at(2, 18));
        controle(3, 20, at(3, 9), {});
        // Each day gets one movement, sale and sold box at noon, all with ids equal to the day;
        // the movement is tied to that day's control.
        for (int day = 1; day <= 3; ++day) {
            lancamento(day, 10, day, 1, reais(10), QStringLiteral("SUPRIMENTO"), at(day, 12));
            venda(day, 10, 100, QStringLiteral("Normal"), reais(10), at(day, 12));
            camarote(day, 10, day, QStringLiteral("Camarote %1").arg(day), reais(10), QStringLiteral("Vendido"),
                     at(day, 12));
        }
        // Box 4 is unsold and its flag starts cleared, so the last digit of flags() should stay 0
        // throughout.
        camarote(4, 10, 4, QStringLiteral("Camarote livre"), reais(10), QStringLiteral("Ativo"), {});
        TPDVDatabase::Connection().exec(QStringLiteral("UPDATE CAMAROTE SET CAM_RELATORIO = 0 WHERE CAM_ID = 4"));
        Clock::setFixed(at(4, 12));  // the program folder resets the clock when the test ends
    }

    // Flags of the movements, sales and boxes of days 1 to 3, then the unsold box.
    QString flags()
    {
        QString out;
        // Builds three groups of three digits (movements, sales, boxes for ids 1 to 3) followed by
        // box 4. For example, "010 010 010 0" means only day 2's records are in the reports.
        for (const auto& [table, key, column] : {std::tuple{"CAIXA", "CAX_ID", "CAX_RELATORIO"},
                                                 std::tuple{"VENDA", "VEN_ID", "VEN_RELATORIO"},
                                                 std::tuple{"CAMAROTE", "CAM_ID", "CAM_RELATORIO"}}) {
            for (int id = 1; id <= 3; ++id)
                out += flag(table, key, column, id) ? u'1' : u'0';
            out += u' ';
        }
        return out + (flag("CAMAROTE", "CAM_ID", "CAM_RELATORIO", 4) ? u'1' : u'0');
    }
};

TEST_F(ReportFlags, EachActionKeepsOnlyItsCashPeriodInTheReports)
{
    TPDVRelatorioCTR ctr;
    ctr.RemoverCaixasFechados();  // since the open control of day 3
    // Only day 3 stays in, since only its records lie at or after the open control's opening.
    EXPECT_EQ(flags(), QStringLiteral("001 001 001 0"));

    ctr.RestaurarUltimoCaixaFechado();  // day 2, 10:00 to 18:00
    EXPECT_EQ(flags(), QStringLiteral("010 010 010 0"));

    // Closing control 3 at 20:00 makes it the latest closed control.
    TPDVDatabase::Connection().exec(QStringLiteral("UPDATE CAIXA_CONTROLE SET CAC_DTHR_FECHAMENTO = ? WHERE CAC_ID = 3"),
                                    {at(3, 20)});
    ctr.RestaurarUltimoCaixaFechado();  // now day 3
    EXPECT_EQ(flags(), QStringLiteral("001 001 001 0"));

    ctr.RestaurarCaixaAtual();  // no control open: since now
    EXPECT_EQ(flags(), QStringLiteral("000 000 000 0"));

    TPDVDatabase::Connection().exec(QStringLiteral("DELETE FROM CAIXA_CONTROLE"));
    ctr.RestaurarUltimoCaixaFechado();  // no closed control: everything up to now
    // Every seeded record is flagged, and the unsold box 4 still is not.
    EXPECT_EQ(flags(), QStringLiteral("111 111 111 0"));
}

// The current cash period begins at its control's opening, that very moment
// included: a movement, a sale and a box sale stamped at it stay in the
// reports, those one second before leave them.
TEST_F(ReportFlags, RestoringTheCurrentCashKeepsWhatHappenedAtTheOpeningItself)
{
    const QDateTime opening = at(3, 9); // control 3, still open
    lancamento(11, 10, 3, 1, reais(5), QStringLiteral("SUPRIMENTO"), opening);
    venda(11, 10, 100, QStringLiteral("Normal"), reais(5), opening);
    camarote(11, 10, 11, QStringLiteral("Camarote 11"), reais(5), QStringLiteral("Vendido"), opening);
    lancamento(12, 10, 0, 1, reais(5), QStringLiteral("SUPRIMENTO"), opening.addSecs(-1));
    venda(12, 10, 100, QStringLiteral("Normal"), reais(5), opening.addSecs(-1));
    camarote(12, 10, 12, QStringLiteral("Camarote 12"), reais(5), QStringLiteral("Vendido"), opening.addSecs(-1));
    // All flags start cleared, so any flag set afterwards was set by the restore.
    for (const char* statement : {"UPDATE CAIXA SET CAX_RELATORIO = 0", "UPDATE VENDA SET VEN_RELATORIO = 0",
                                  "UPDATE CAMAROTE SET CAM_RELATORIO = 0"})
        TPDVDatabase::Connection().exec(QString::fromLatin1(statement));

    // The opening itself is inclusive: records stamped exactly at it come back, and those one
    // second earlier do not.
    TPDVRelatorioCTR().RestaurarCaixaAtual();

    const struct {
        const char* table;
        const char* key;
        const char* column;
    } tables[] = {{"CAIXA", "CAX_ID", "CAX_RELATORIO"},
                  {"VENDA", "VEN_ID", "VEN_RELATORIO"},
                  {"CAMAROTE", "CAM_ID", "CAM_RELATORIO"}};
    for (const auto& t : tables) {
        SCOPED_TRACE(t.table);
        EXPECT_TRUE(flag(t.table, t.key, t.column, 11)) << "stamped at the opening";
        EXPECT_FALSE(flag(t.table, t.key, t.column, 12)) << "stamped one second before";
    }
}

TEST_F(ReportFlags, AFailureHalfwayChangesNoFlag)
{
    // A trigger aborts any update of the box flag, so each action fails at its box step.
    TPDVDatabase::Connection().exec(QStringLiteral(
        "CREATE TRIGGER FALHA_CAMAROTE BEFORE UPDATE OF CAM_RELATORIO ON CAMAROTE BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
    TPDVRelatorioCTR ctr;
    // The database failure surfaces as the data-access exception, not the controller's own.
    EXPECT_THROW(ctr.RemoverCaixasFechados(), EPDVRelatorioDAOException);
    EXPECT_THROW(ctr.RestaurarUltimoCaixaFechado(), EPDVRelatorioDAOException);
    // All three groups keep their flags, so no part of either action's updates survives the
    // failure.
    EXPECT_EQ(flags(), QStringLiteral("111 111 111 0"));
    EXPECT_THAT(log().toStdString(), HasSubstr("TPDVRelatorioCTR.RemoverCaixasFechados: "));
}

// ------------------------------------------------------------------ picture

TEST_F(Reports, A4SalesReportPictureIsWrittenUnderTheBuildFolder)
{
    makePromoterPoint(true);
    venda(1, 10, 100, QStringLiteral("Normal"), reais(100), at(1, 10), QStringLiteral("111.222.333-44"),
          QStringLiteral("CARLOS PROMOTER"));
    venda(2, 10, 100, QStringLiteral("Normal"), reais(100), at(1, 11), QStringLiteral("111.222.333-44"),
          QStringLiteral("CARLOS PROMOTER"));
    venda(3, 10, 101, QStringLiteral("Meia"), reais(617.28), at(1, 12));
    venda(4, 20, 200, QStringLiteral("Normal"), reais(100), at(1, 13));
    TPDVRelatorioCTR ctr;
    // The period runs from day 1 to day 31, the later moment first, so the A4 layout also prints
    // its period line and the promoter bands.
    ctr.PrintVendasImpressasByEvento(at(31, 23, 59, 59), at(1, 0, 0, 1), 0);

    const QString folder = QStringLiteral(TAVO_BINARY_DIR "/tests/reports-pictures");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString prefix = folder + QStringLiteral("/RelVendas-A4");
    // The old picture is removed first, so the image checked below can only come from this run.
    QFile::remove(prefix + QStringLiteral("-1.png"));
    // Only page 1 is rendered, at 80 dots per inch, and the run must answer with an empty string.
    EXPECT_EQ(test::PdfProbe::run(QStringLiteral("pdftoppm"),
                                  {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                   QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                   reports().back(), prefix}),
              QString());
    const QImage picture(prefix + QStringLiteral("-1.png"));
    ASSERT_FALSE(picture.isNull());
    // A4 width at 80 dpi: 210 / 25.4 × 80 ≈ 661 pixels, within 2.
    EXPECT_NEAR(picture.width(), 210 / 25.4 * 80, 2);
    int dark = 0;
    // Counts the pixels darker than mid-grey.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            dark += qGray(picture.pixel(x, y)) < 128;
    EXPECT_GT(dark, 2000);  // a page of text, not a blank sheet
}

} // namespace
