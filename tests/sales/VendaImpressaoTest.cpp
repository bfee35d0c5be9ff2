// Printing a purchase: one job per copy in the order the cashier hands them
// out, dates as people read them, the receipt, and a refused copy that
// leaves exactly the rest to print.
#include "SaleFixture.h"

#include "framework/Tavo.Exceptions.h"
#include "reportengine/PdfProbe.h"
#include "sales/Tavo.PDV.Venda.CTR.h"
#include "sales/Tavo.PDV.Venda.Impressao.h"
#include "sales/Tavo.PDV.Venda.Layouts.h"
#include "store/Tavo.PDV.Database.h"
#include "support/CupsPdfQueue.h"
#include "support/LocalSeed.h"
#include "ui/Tavo.Report.PrintService.h"

#include <QFile>
#include <QFileInfo>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tavo;
using test::Column;
using test::Reais;
using test::Count;
using test::SeedPromoter;
using test::SeedTipo;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Joins text broken across lines or pages, so a field that wraps inside the ticket, such as
// "Data&Hora:20/05/2026", still matches as one string.
QString flat(QString text) { return text.remove(u'\n').remove(u'\f'); }

class SalePrinting : public test::SaleFixture {
protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        // Type 45 Pista at 120.00 and type 46 at 1234.56 (123456 cents), both for event 30; the
        // receipt totals below are sums of these prices.
        SeedTipo(45, 30, QStringLiteral("Pista"), Reais(120), Reais(60), Reais(60));
        SeedTipo(46, 30, QStringLiteral("Camarote Norte"), Currency::fromCents(123456), Reais(25), Reais(25));
        // Pista has two copies: the customer's and the door's (worth 0: printed as free).
        test::SeedIngressoVia(1, 45, 1, QStringLiteral("VIA CLIENTE"), QVariant());
        test::SeedIngressoVia(2, 45, 2, QStringLiteral("VIA PORTARIA"), QVariant(0));
    }

    // Stores one sale per ticket for event 30 and returns their ids without printing.
    QList<qint64> Sell(const std::vector<std::pair<qint64, int>>& lines, qint64 proId = 0)
    {
        TPDVVendaCTR ctr;
        Choose(ctr, lines, 30, proId);
        return ctr.Finalizar();
    }

    // Each printed job: its document name and its text read back from the PDF.
    struct Job {
        QString document;
        QString text;
    };
    // Reads every file the output holds, not only new ones, so callers that print several times
    // subtract a count taken before.
    std::vector<Job> Jobs()
    {
        std::vector<Job> jobs;
        // TAVO_KEEP_PDF=<folder> keeps a copy of every job to look at.
        const QString keep = qEnvironmentVariable("TAVO_KEEP_PDF");
        for (const QString& file : Output().files()) {
            if (!keep.isEmpty())
                QFile::copy(file, QStringLiteral("%1/%2-%3").arg(keep, QString::fromLatin1(
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name()),
                                                                   QFileInfo(file).fileName()));
            // The document name is the base name after its first dash, so a name like "3-Ingresso"
            // gives "Ingresso".
            jobs.push_back({QFileInfo(file).completeBaseName().section(u'-', 1), test::PdfProbe::ofFile(file).text});
        }
        return jobs;
    }

    // One print mark per sale in id order, "S" or "N".
    static QStringList Printed() { return Column(QStringLiteral("SELECT VEN_IMPRESSA FROM VENDA ORDER BY VEN_ID")); }
};

TEST_F(SalePrinting, OneJobPerCopyHighestSaleFirstThenTheReceipt)
{
    // Two Pista tickets and one Camarote give sales 1 and 2 (Pista) and sale 3 (Camarote).
    const QList<qint64> ids = Sell({{45, 2}, {46, 1}});
    ASSERT_EQ(ids, (QList<qint64>{1, 2, 3}));
    TPDVVendaCTR ctr;
    ctr.Imprimir(ids);

    const auto jobs = Jobs();
    // Highest id first: sale 3 with its one copy, then each Pista sale with both copies, then the
    // receipt: 1 + 2 + 2 + 1 = 6.
    ASSERT_EQ(jobs.size(), 6u) << "sale 3 once, sales 2 and 1 twice each, the receipt";
    // One row per ticket job in print order; a null price means the copy must show no "R$" at all.
    const struct {
        const char* id;
        const char* copy;
        const char* price;
    } expected[] = {
        {"ID:3", "Camarote\\s+Norte", "R$ 1.234,56"},
        {"ID:2", "VIA CLIENTE", "R$ 120,00"},
        {"ID:2", "VIA PORTARIA", nullptr},
        {"ID:1", "VIA CLIENTE", "R$ 120,00"},
        {"ID:1", "VIA PORTARIA", nullptr},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(jobs[i].document, QStringLiteral("Ingresso"));
        const std::string text = jobs[i].text.toStdString();
        EXPECT_THAT(flat(jobs[i].text).toStdString(), HasSubstr(expected[i].id));
        // A regex, so the type name still matches when the PDF text separates its words with other
        // whitespace.
        EXPECT_THAT(text, testing::ContainsRegex(expected[i].copy));
        if (expected[i].price)
            EXPECT_THAT(text, HasSubstr(expected[i].price));
        else
            EXPECT_THAT(text, Not(HasSubstr("R$")));
        // Dates and times as stored, printed in the short Brazilian forms.
        EXPECT_THAT(text, HasSubstr("De : 10/07/2026 20:00:00"));
        EXPECT_THAT(text, HasSubstr("Até: 11/07/2026 02:00:00"));
        // The identification line wraps inside the ticket body.
        EXPECT_THAT(flat(jobs[i].text).toStdString(), HasSubstr("Data&Hora:20/05/2026"));
        EXPECT_THAT(text, HasSubstr("14:29:59"));
        EXPECT_THAT(text, Not(HasSubstr("2026-")));
    }
    // The receipt counts each ticket once, whatever its copies.
    EXPECT_EQ(jobs[5].document, QStringLiteral("Comprovante"));
    const std::string receipt = jobs[5].text.toStdString();
    // Pista 2 × 120,00 = 240,00 and Camarote 1 × 1.234,56; the total 240,00 + 1.234,56 = 1.474,56.
    EXPECT_THAT(receipt, testing::ContainsRegex("Pista +2 +240,00"));
    EXPECT_THAT(receipt, testing::ContainsRegex("Camarote Norte +1 +1.234,56"));
    EXPECT_THAT(receipt, testing::ContainsRegex("R\\$ Valor Total: +1.474,56"));
    // No promoter was chosen, so no signature line.
    EXPECT_THAT(receipt, Not(HasSubstr("PROMOTER ASSINATURA")));
    for (const QString& printer : Output().printers())
        EXPECT_EQ(printer, QStringLiteral("Termica"));
    EXPECT_EQ(Printed(), (QStringList{"S", "S", "S"}));
    // Printing empties the controller's pending print list and its receipt.
    EXPECT_TRUE(ctr.Impressao().isEmpty());
    EXPECT_TRUE(ctr.Comprovante().IsEmpty());
}

TEST_F(SalePrinting, ReceiptWithPromoterOrNoneWhenSwitchedOff)
{
    // Promoter 3, whose name must appear on the receipt when a sale names it.
    SeedPromoter(3, QStringLiteral("Ana Promoter"), QStringLiteral("123.456.789-09"));
    // Lowercase "sim" also turns the receipt on; promoter 0 means none, so the receipt carries no
    // signature.
    const struct {
        const char* settings;
        qint64 promoter;
        const char* lastDocument;
        bool signature;
    } cases[] = {
        {"PDV.Comprovante=Sim\n", 3, "Comprovante", true},
        {"PDV.Comprovante=sim\n", 0, "Comprovante", false},
        {"PDV.Comprovante=Nao\n", 3, "Ingresso", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        Settings(QString::fromLatin1(c.settings));
        // Jobs returns every file so far, so the count before this case is subtracted.
        const int before = static_cast<int>(Output().files().size());
        const QList<qint64> ids = Sell({{46, 2}}, c.promoter);
        TPDVVendaCTR().Imprimir(ids);
        const auto jobs = Jobs();
        // Two Camarote tickets give two jobs; the receipt, when on, makes three.
        ASSERT_EQ(static_cast<int>(jobs.size()) - before, QString::fromLatin1(c.lastDocument) == "Comprovante" ? 3 : 2);
        EXPECT_EQ(jobs.back().document, QString::fromLatin1(c.lastDocument));
        const std::string last = jobs.back().text.toStdString();
        EXPECT_EQ(last.find("PROMOTER ASSINATURA") != std::string::npos, c.signature);
        EXPECT_EQ(last.find("Ana Promoter") != std::string::npos, c.signature);
    }
}

TEST_F(SalePrinting, WithoutIdsEveryUnprintedSaleIsPrintedAndThenThereIsNone)
{
    test::SeedEvento(31, 1, QStringLiteral("Outro Evento"));
    SeedTipo(60, 31, QStringLiteral("Geral"), Reais(40), Reais(20), Reais(20));
    // Sale 1 on event 30; the block below stores sale 2 on another event, both left unprinted.
    Sell({{46, 1}});
    {
        TPDVVendaCTR ctr;
        Choose(ctr, {{60, 1}}, 31);
        ctr.Finalizar();
    }
    // Receipt off, so only ticket jobs are counted.
    Settings(QStringLiteral("PDV.Comprovante=Nao\n"));
    TPDVVendaCTR ctr;
    // Without ids every unprinted sale prints: sale 1 first, then the other event's sale.
    ctr.Imprimir();
    const auto jobs = Jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_THAT(flat(jobs[0].text).toStdString(), HasSubstr("ID:1"));
    EXPECT_THAT(jobs[1].text.toStdString(), HasSubstr("Outro Evento"));
    EXPECT_EQ(Printed(), (QStringList{"S", "S"}));

    try {
        // An empty list acts like no ids and, with nothing left unprinted, throws.
        ctr.Imprimir({});
        FAIL() << "printed again";
    } catch (const EPDVVendaCTRException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nenhuma venda foi localizada para impressão!"));
    }
    EXPECT_THAT(LoggedErrors().join(u'\n').toStdString(),
                HasSubstr("TPDVVendaCTR.ImpressaoInterna: Nenhuma venda foi localizada para impressão!"));
    // The failed call added no job.
    EXPECT_EQ(Output().files().size(), 2);
}

TEST_F(SalePrinting, ReprintRecordsEveryCopyThatHadComeOutAndMarksANeverPrintedSale)
{
    // Receipt off, so only ticket copies are counted.
    Settings(QStringLiteral("PDV.Comprovante=Nao\n"));
    // Sale 1 is Pista (two copies), sale 2 Camarote.
    const QList<qint64> ids = Sell({{45, 1}, {46, 1}});
    TPDVVendaCTR ctr;
    // Never printed: both copies of the Pista ticket are first prints.
    ctr.ReImprimir({ids[0]});
    EXPECT_EQ(Output().files().size(), 2) << "both copies of the Pista ticket";
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM INGRESSO_REIMPRESSAO")), 0) << "a first print is no reprint";
    // Only sale 1 is marked printed; sale 2 was never printed.
    EXPECT_EQ(Printed(), (QStringList{"S", "N"}));
    // Printed now: each copy printed again is logged.
    ctr.ReImprimir({ids[0]});
    // Two more jobs, one per copy, and each gets a log row.
    EXPECT_EQ(Output().files().size(), 4);
    // One row per reprinted copy, both for type 45 and not yet online.
    EXPECT_EQ(Column(QStringLiteral("SELECT IRE_ING_ID || '/' || IRE_POV_ID || '/' || IRE_ONLINE FROM "
                                    "INGRESSO_REIMPRESSAO ORDER BY IRE_ID")),
              (QStringList{"45/7/0", "45/7/0"}));
}

// The reprint screens print through the printing unit alone, without a sale
// controller (which stores missing templates when it starts): a ticket
// template restored to the built-in one since is stored again first, and the
// copies come out on it.
TEST_F(SalePrinting, ThePrintingUnitAloneStoresARestoredTemplateAgainAndPrints)
{
    Settings(QStringLiteral("PDV.Comprovante=Nao\n"));
    const QList<qint64> ids = Sell({{46, 1}});
    // Restoring removes the stored template row, as the next check confirms.
    ASSERT_TRUE(RestaurarImpressao(ImpressaoIngressoTemplate));
    ASSERT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM IMPRESSAO WHERE IMP_NOME = 'INGRESSO_IMPRESSAO'")), 0);

    TPDVImpressaoVendas impressao;
    // Printing through the unit stores the template again before rendering, so the copy still
    // comes out.
    impressao.ReImprimir(ids);
    const std::vector<Job> jobs = Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].document, QStringLiteral("Ingresso"));
    EXPECT_THAT(jobs[0].text.toStdString(), HasSubstr("R$ 1.234,56"));
    // The template is stored once more.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM IMPRESSAO WHERE IMP_NOME = 'INGRESSO_IMPRESSAO'")), 1);
    EXPECT_EQ(Printed(), QStringList{"S"});
}

// A two-copy ticket whose second copy the printer refused: the sale is not
// printed, its first copy is, and the next print (or a reprint) brings out
// exactly the second copy; a reprint logs only what had come out before.
TEST_F(SalePrinting, ASaleIsPrintedOnlyWithItsLastCopyAndNoCopyComesOutTwice)
{
    struct Case {
        const char* what;
        bool reprint;           // finished through "Reimpressão" instead of Imprimir()
        int expectedLogRows;    // reprint log rows written by the finishing print
    };
    // The first case finishes through Imprimir() with no ids, the second through ReImprimir.
    const Case cases[] = {{"print of the unprinted", false, 0}, {"reprint", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing sales, copy rows and the reprint log lets each case start from one fresh sale.
        TPDVDatabase::Connection().exec(QStringLiteral("DELETE FROM VENDA"));
        TPDVDatabase::Connection().exec(QStringLiteral("DELETE FROM VENDA_VIA"));
        TPDVDatabase::Connection().exec(QStringLiteral("DELETE FROM INGRESSO_REIMPRESSAO"));
        Settings(QStringLiteral("PDV.Comprovante=Sim\n"));
        const QList<qint64> ids = Sell({{45, 1}});
        // Jobs pile up across cases, so only jobs after this count are checked.
        const int before = Output().files().size();
        {
            test::RefusingOutput refusing(Output(), 2);  // takes VIA CLIENTE, refuses VIA PORTARIA
            ReportOutput::install(&refusing);
            // The refusal surfaces as a print exception out of Imprimir.
            EXPECT_THROW(TPDVVendaCTR().Imprimir(ids), ETavoPrintException);
            ReportOutput::install(&Output());
        }
        EXPECT_EQ(Printed(), QStringList{"N"}) << "its second copy never came out";
        // Still counted as unprinted, so the next plain print picks it up.
        EXPECT_EQ(TPDVVendaCTR::CountVendasNaoImpressas(), 1);
        // One copy row, marked printed: the copy that came out; the refused copy has no printed
        // row.
        EXPECT_EQ(Column(QStringLiteral("SELECT VVI_NUMERO || VVI_IMPRESSA FROM VENDA_VIA ORDER BY VVI_NUMERO")),
                  QStringList{"1S"});

        if (c.reprint)
            TPDVVendaCTR().ReImprimir(ids);
        else
            TPDVVendaCTR().Imprimir();
        const auto jobs = Jobs();
        QStringList texts;
        // Only the jobs from the finishing print.
        for (size_t i = static_cast<size_t>(before); i < jobs.size(); ++i)
            texts << jobs[i].text;
        const int portaria = static_cast<int>(texts.filter(QStringLiteral("VIA PORTARIA")).size());
        const int cliente = static_cast<int>(texts.filter(QStringLiteral("VIA CLIENTE")).size());
        EXPECT_EQ(portaria, 1);
        // A plain print brings out just the missing copy; a reprint brings the first copy out
        // again as well.
        EXPECT_EQ(cliente, c.reprint ? 2 : 1) << "only a reprint brings out the first copy again";
        // The receipt comes once, with the finishing print, not after the refused one.
        EXPECT_EQ(texts.filter(QStringLiteral("Comprovante de Venda")).size(), 1) << "the receipt, once";
        EXPECT_EQ(Printed(), QStringList{"S"});
        // The reprint logs one row, for the copy that had already come out; the plain print logs
        // none.
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM INGRESSO_REIMPRESSAO")), c.expectedLogRows);
        EXPECT_EQ(TPDVVendaCTR::CountVendasNaoImpressas(), 0);
    }
}

// An output that gives every copy a print job and then loses sight of it
// (the program gave up waiting, or was killed), and later reports from its
// history what became of the job.
class ForgetfulPrinter : public ReportOutput {
public:
    // Every copy gets a job id counting up from 101 (++m_jobs + 100), and then throws as if
    // waiting had given up.
    ForgetfulPrinter(ReportPdfFolderOutput& folder, ReportJobOutcome outcome) : m_folder(folder), m_outcome(outcome) {}
    void print(const RenderedReport& report, const QString& printerName) override { m_folder.print(report, printerName); }
    void printWithJob(const RenderedReport& report, const QString& printerName, const JobCreated& created,
                      const WhilePrinting& = {}) override
    {
        // Reports the job before the copy goes out, so the caller can write it down first.
        created(ReportPrintJob{QStringLiteral("Termica"), ++m_jobs + 100});
        // The copy comes out only when its job finished.
        if (m_outcome == ReportJobOutcome::Printed)
            m_folder.print(report, printerName);
        // Thrown for every outcome, so this call never tells the caller whether the copy printed.
        throw ETavoPrintException(QStringLiteral("ATENÇÃO! A impressora \"Termica\" não concluiu a impressão."));
    }
    void preview(const RenderedReport& report, const QString& printerName) override { m_folder.preview(report, printerName); }
    // Records which jobs were asked about and answers with the case's fixed outcome.
    ReportJobOutcome settleJob(const ReportPrintJob& job) override
    {
        settled << job.id;
        return m_outcome;
    }
    // Job ids settled, in the order asked.
    QList<int> settled;

private:
    ReportPdfFolderOutput& m_folder;
    ReportJobOutcome m_outcome;
    int m_jobs = 0;
};

TEST_F(SalePrinting, ACopyLeftWaitingOnItsJobIsSettledFromThePrintersHistoryBeforeAnythingIsPrinted)
{
    struct Case {
        const char* what;
        ReportJobOutcome outcome;
        const char* printedAfterSettling;  // the sale's mark once settled
        int copiesFromRecovery;            // copies the next Imprimir() brings out
    };
    // Printed: the sale becomes "S" and nothing is left. NotPrinted: "N", and the next print
    // brings the copy out. Unknown: "N", and the copy keeps waiting and must not print again.
    const Case cases[] = {
        {"finished after the program gave up", ReportJobOutcome::Printed, "S", 0},
        {"cancelled or never sent", ReportJobOutcome::NotPrinted, "N", 1},
        {"the printer cannot say", ReportJobOutcome::Unknown, "N", 0},
    };
    Settings(QStringLiteral("PDV.Comprovante=Nao\n"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPDVDatabase::Connection().exec(QStringLiteral("DELETE FROM VENDA"));
        TPDVDatabase::Connection().exec(QStringLiteral("DELETE FROM VENDA_VIA"));
        const QList<qint64> ids = Sell({{46, 1}});
        ForgetfulPrinter printer(Output(), c.outcome);
        ReportOutput::install(&printer);
        EXPECT_THROW(TPDVVendaCTR().Imprimir(ids), ETavoPrintException);
        EXPECT_EQ(Column(QStringLiteral("SELECT VVI_NUMERO || '/' || VVI_IMPRESSA || '/' || VVI_TRABALHO || '/' || "
                                        "VVI_IMPRESSORA FROM VENDA_VIA")),
                  QStringList{"0/N/101/Termica"})
            << "the job was written down before the copy was sent";
        // File count after the failed call, so recovery copies are counted on their own.
        const int files = Output().files().size();

        // The next start settles the copy first.
        EXPECT_EQ(TPDVVendaCTR::AcertarImpressoes(), c.outcome == ReportJobOutcome::Unknown ? 1 : 0);
        EXPECT_EQ(printer.settled, QList<int>{101});
        EXPECT_EQ(Printed(), QStringList{QString::fromLatin1(c.printedAfterSettling)});
        const bool waiting = c.outcome == ReportJobOutcome::Unknown;
        // A settled copy has its job cleared; a copy of unknown outcome keeps job 101.
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM VENDA_VIA WHERE VVI_TRABALHO IS NOT NULL")), waiting ? 1 : 0);

        // The recovery prints what did not come out, and never a copy whose job may still print.
        ReportOutput::install(&Output());
        // Printed: nothing is unprinted, so it throws "no sale found". Unknown: it throws naming
        // copy 0 of ticket 1, the printer and job 101, and prints nothing. NotPrinted: it prints
        // the one copy without throwing.
        try {
            TPDVVendaCTR().Imprimir();
            EXPECT_FALSE(waiting) << "a copy whose job may still come out was printed again";
        } catch (const EPDVVendaCTRException& e) {
            if (c.outcome == ReportJobOutcome::Printed)
                EXPECT_EQ(e.message(), QStringLiteral("Nenhuma venda foi localizada para impressão!"));
            else
                EXPECT_THAT(e.message().toStdString(),
                            HasSubstr("Não foi possível saber se a via 0 do ingresso 1 saiu da impressora \"Termica\" "
                                      "(trabalho 101)"));
        }
        EXPECT_EQ(Output().files().size() - files, c.copiesFromRecovery);
    }
}

TEST_F(SalePrinting, RefusedCopyLeavesTheEarlierMarkedAndExactlyTheRestForTheNextPrint)
{
    Settings(QStringLiteral("PDV.Comprovante=Sim\n"));
    // Three Camarote tickets, one copy each: sales 1, 2 and 3, printed in the order 3, 2, 1.
    const QList<qint64> ids = Sell({{46, 3}});
    ASSERT_EQ(ids, (QList<qint64>{1, 2, 3}));
    {
        // The printer takes sales 3 and 2 and refuses the third job (sale 1).
        test::RefusingOutput refusing(Output(), 3);
        ReportOutput::install(&refusing);
        TPDVVendaCTR ctr;
        try {
            ctr.Imprimir(ids);
            ADD_FAILURE() << "the refusal was not reported";
        } catch (const ETavoPrintException& e) {
            // The message names the printer in quotes.
            EXPECT_THAT(e.message().toStdString(), HasSubstr("\"Termica\""));
        }
        ReportOutput::install(&Output());
        // The pending list is emptied even though printing failed.
        EXPECT_TRUE(ctr.Impressao().isEmpty());
        EXPECT_EQ(Printed(), (QStringList{"N", "S", "S"}));
        EXPECT_EQ(Output().files().size(), 2) << "no receipt after a refused copy";
        // The refusal is logged under ImpressaoInterna.
        EXPECT_THAT(LoggedErrors().join(u'\n').toStdString(), HasSubstr("TPDVVendaCTR.ImpressaoInterna: A impressora"));
    }
    // Once the printer works again, the unprinted sales are exactly the rest.
    TPDVVendaCTR().Imprimir();
    const auto jobs = Jobs();
    // Two earlier jobs plus sale 1 and a receipt.
    ASSERT_EQ(jobs.size(), 4u);
    EXPECT_THAT(flat(jobs[2].text).toStdString(), HasSubstr("ID:1|"));
    // The receipt lists only the sale printed in this run: 1 × 1.234,56.
    EXPECT_THAT(jobs[3].text.toStdString(), testing::ContainsRegex("Camarote Norte +1 +1.234,56"));
    EXPECT_EQ(Printed(), (QStringList{"S", "S", "S"}));
}

TEST_F(SalePrinting, CourtesyCopyPrintsTheNameLineWhenTheSwitchIsOn)
{
    // The padded " sim " still turns the name line on; receipt off, so two jobs.
    Settings(QStringLiteral("PDV.Comprovante=Nao\nPDV.CortesiaNominal= sim \n"));
    // A free type, zero in all three values, for the courtesy ticket.
    SeedTipo(47, 30, QStringLiteral("Convidado"), Currency(), Currency(), Currency());
    TPDVVendaCTR ctr;
    Choose(ctr, {{47, 1}, {46, 1}});
    ctr.Imprimir(ctr.Finalizar());
    const auto jobs = Jobs();
    ASSERT_EQ(jobs.size(), 2u);
    // Lines follow the ticket types' order: sale 1 is the paid one, sale 2 the courtesy.
    EXPECT_THAT(jobs[0].text.toStdString(), HasSubstr("NOME:____________________")) << "sale 2, courtesy";
    EXPECT_THAT(jobs[0].text.toStdString(), HasSubstr("Convidado"));
    EXPECT_THAT(jobs[1].text.toStdString(), Not(HasSubstr("NOME:_"))) << "sale 1, paid";
}

// Through the print service to CUPS-PDF queues of the test's own: a copy
// counts as printed only when the queue has printed it.

// Hands jobs to the print service, and breaks the queue (paper out, the
// operator stopped it) right before job `breakAt`.
class BreakingQueue : public ReportOutput {
public:
    // Keeps the queue, the member that breaks it (reject or disable) and the job number at which
    // to call it.
    BreakingQueue(test::CupsPdfQueue& queue, void (test::CupsPdfQueue::*breakIt)(), int breakAt)
        : m_queue(queue), m_break(breakIt), m_breakAt(breakAt)
    {
    }
    void print(const RenderedReport& report, const QString& printerName) override
    {
        // Counts jobs from 1; at job breakAt the queue is broken before that job is handed on, so
        // that job meets the broken queue.
        if (++m_jobs == m_breakAt)
            (m_queue.*m_break)();
        // The real print service carries the job to the queue.
        m_service.print(report, printerName);
    }
    void preview(const RenderedReport& report, const QString& printerName) override
    {
        m_service.preview(report, printerName);
    }

private:
    ReportPrintService m_service;
    test::CupsPdfQueue& m_queue;
    void (test::CupsPdfQueue::*m_break)();
    int m_breakAt;
    int m_jobs = 0;
};

// The text of each PDF, in the order given.
QStringList Texts(const QStringList& pdfs)
{
    QStringList texts;
    for (const QString& pdf : pdfs)
        texts << test::PdfProbe::ofFile(pdf).text;
    return texts;
}

TEST_F(SalePrinting, PurchaseComesOutOfAPdfQueueOneJobPerCopyInTheHandingOutOrder)
{
    test::CupsPdfQueue queue;
    TAVO_REQUIRE_PRINT_QUEUE(queue);
    Settings(QStringLiteral("PDV.Printer=%1\nPDV.Comprovante=Sim\n").arg(queue.name()));
    ReportPrintService service;
    // The real service, so a copy counts only once the queue has printed it.
    ReportOutput::install(&service);
    // Sale 1 is Pista, sale 2 Camarote.
    const QList<qint64> ids = Sell({{45, 1}, {46, 1}});
    TPDVVendaCTR().Imprimir(ids);
    ReportOutput::install(&Output());

    // Printed, not merely queued, when Imprimir returns.
    const QStringList texts = Texts(queue.pdfs());
    // Camarote (ID:2, one copy), then Pista's two copies, then the receipt: 4.
    ASSERT_EQ(texts.size(), 4);
    EXPECT_THAT(flat(texts[0]).toStdString(), HasSubstr("Ingresso:46|ID:2|Data&Hora:20/05/2026"));
    EXPECT_THAT(texts[1].toStdString(), HasSubstr("VIA CLIENTE"));
    EXPECT_THAT(texts[2].toStdString(), HasSubstr("VIA PORTARIA"));
    for (int i = 0; i < 3; ++i)
        EXPECT_THAT(texts[i].toStdString(), HasSubstr("De : 10/07/2026 20:00:00"));
    EXPECT_THAT(texts[3].toStdString(), HasSubstr("Comprovante de Venda"));
    // 120,00 + 1.234,56 = 1.354,56.
    EXPECT_THAT(texts[3].toStdString(), testing::ContainsRegex("R\\$ Valor Total: +1.354,56"));
    // No job is left in the queue.
    EXPECT_EQ(queue.unfinishedJobs(), 0);
    EXPECT_EQ(Printed(), (QStringList{"S", "S"}));
}

TEST_F(SalePrinting, RefusedOrStoppedQueueLeavesTheCopiesBeforeMarkedAndExactlyTheRestForLater)
{
    struct Case {
        const char* what;
        // Member pointers: one breaks the queue, the other mends it.
        void (test::CupsPdfQueue::*breakQueue)();
        void (test::CupsPdfQueue::*mendQueue)();
    };
    const Case cases[] = {
        {"rejecting", &test::CupsPdfQueue::reject, &test::CupsPdfQueue::accept},
        {"stopped", &test::CupsPdfQueue::disable, &test::CupsPdfQueue::enable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::CupsPdfQueue queue;
        TAVO_REQUIRE_PRINT_QUEUE(queue);
        // Sales cleared so each case sells ids 1 to 3 afresh.
        TPDVDatabase::Connection().exec(QStringLiteral("DELETE FROM VENDA"));
        Settings(QStringLiteral("PDV.Printer=%1\nPDV.Comprovante=Sim\n").arg(queue.name()));
        const QList<qint64> ids = Sell({{46, 3}});
        ASSERT_EQ(ids, (QList<qint64>{1, 2, 3}));

        // Sales 3 and 2 come out; the queue breaks before sale 1.
        BreakingQueue breaking(queue, c.breakQueue, 3);
        ReportOutput::install(&breaking);
        try {
            TPDVVendaCTR().Imprimir(ids);
            ADD_FAILURE() << "the broken queue was not reported";
        } catch (const ETavoPrintException& e) {
            EXPECT_THAT(e.message().toStdString(), HasSubstr("\"" + queue.name().toStdString() + "\""));
        }
        EXPECT_EQ(Printed(), (QStringList{"N", "S", "S"}));
        // Only sales 3 and 2 reached the queue.
        EXPECT_EQ(queue.pdfs().size(), 2);
        EXPECT_EQ(queue.unfinishedJobs(), 0) << "a copy counted as unprinted never comes out later";

        // The queue works again: the next print is sale 1 and the receipt, once.
        (queue.*c.mendQueue)();
        ReportPrintService service;
        ReportOutput::install(&service);
        TPDVVendaCTR().Imprimir();
        ReportOutput::install(&Output());
        const QStringList texts = Texts(queue.pdfs());
        // The queue holds the two earlier PDFs plus sale 1 and the receipt.
        ASSERT_EQ(texts.size(), 4);
        EXPECT_THAT(flat(texts[0]).toStdString(), HasSubstr("ID:3|"));
        EXPECT_THAT(flat(texts[1]).toStdString(), HasSubstr("ID:2|"));
        EXPECT_THAT(flat(texts[2]).toStdString(), HasSubstr("ID:1|"));
        // The receipt lists only sale 1, the one printed in this run.
        EXPECT_THAT(texts[3].toStdString(), testing::ContainsRegex("Camarote Norte +1 +1.234,56"));
        EXPECT_EQ(Printed(), (QStringList{"S", "S", "S"}));
    }
}

} // namespace
