// Printer faults during a purchase, through the print service to a CUPS-PDF
// queue of the test's own: whatever the fault and whenever it strikes, once
// the printer is back and the terminal starts again every copy of the
// purchase has come out exactly once, and every sale is marked printed.
#include "SaleFixture.h"

#include "framework/Tavo.Exceptions.h"
#include "reportengine/PdfProbe.h"
#include "sales/Tavo.PDV.Venda.CTR.h"
#include "store/Tavo.PDV.Database.h"
#include "support/CupsPdfQueue.h"
#include "support/LocalQueries.h"
#include "support/LocalSeed.h"
#include "support/SchedulerRelay.h"
#include "ui/Tavo.Report.PrintService.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tavo;
using test::Column;
using test::Reais;
using ::testing::HasSubstr;

namespace {

// Hands each copy to the print service and breaks the printer at job `at`
// (1 for the first): right before it is sent, or once CUPS created it.
class FaultyPrinter : public ReportOutput {
public:
    FaultyPrinter(int at, std::function<void()> before, std::function<void(int)> atCreation)
        : m_at(at), m_before(std::move(before)), m_atCreation(std::move(atCreation))
    {
    }
    void print(const RenderedReport& report, const QString& printerName) override
    {
        printWithJob(report, printerName, {});
    }
    void printWithJob(const RenderedReport& report, const QString& printerName, const JobCreated& created,
                      const WhilePrinting& whilePrinting = {}) override
    {
        const bool here = ++m_jobs == m_at;
        if (here && m_before)
            m_before();
        m_service.printWithJob(report, printerName, [&](const ReportPrintJob& job) {
            if (created)
                created(job);
            if (here && m_atCreation)
                m_atCreation(job.id);
        }, whilePrinting);
    }
    void preview(const RenderedReport& report, const QString& printerName) override
    {
        m_service.preview(report, printerName);
    }
    ReportJobOutcome settleJob(const ReportPrintJob& job) override { return m_service.settleJob(job); }

private:
    ReportPrintService m_service;
    int m_at;
    std::function<void()> m_before;
    std::function<void(int)> m_atCreation;
    int m_jobs = 0;
};

class PrinterFaults : public test::SaleFixture {
protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        test::SeedTipo(45, 30, QStringLiteral("Pista"), Reais(120), Reais(60), Reais(60));
        test::SeedTipo(46, 30, QStringLiteral("Camarote Norte"), Reais(50), Reais(25), Reais(25));
        test::SeedIngressoVia(1, 45, 1, QStringLiteral("VIA CLIENTE"), QVariant());
        test::SeedIngressoVia(2, 45, 2, QStringLiteral("VIA PORTARIA"), QVariant(0));
    }
    static QStringList Printed() { return Column(QStringLiteral("SELECT VEN_IMPRESSA FROM VENDA ORDER BY VEN_ID")); }
};

// What came out of the queue: tickets by the text that tells them apart, and receipts.
struct Printout {
    int camarote = 0, cliente = 0, portaria = 0, comprovante = 0;
    bool operator==(const Printout&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Printout& p)
{
    return out << "Camarote Norte " << p.camarote << ", VIA CLIENTE " << p.cliente << ", VIA PORTARIA " << p.portaria
               << ", receipts " << p.comprovante;
}
Printout Read(const QStringList& pdfs)
{
    Printout p;
    for (const QString& pdf : pdfs) {
        const QString text = test::PdfProbe::ofFile(pdf).text;
        if (text.contains(QStringLiteral("Comprovante de Venda")))
            ++p.comprovante;
        else if (text.contains(QStringLiteral("VIA PORTARIA")))
            ++p.portaria;
        else if (text.contains(QStringLiteral("VIA CLIENTE")))
            ++p.cliente;
        else  // the only ticket type without copies
            ++p.camarote;
    }
    return p;
}

// The purchase: sale 1 "Pista" (two copies), sale 2 "Camarote Norte" (one),
// printed sale 2 first, then both Pista copies, then the receipt. The fault
// strikes before the first job, or at the Pista ticket's second copy.
TEST_F(PrinterFaults, EveryCopyComesOutOnceAfterTheFaultWhateverTheFaultAndWhenever)
{
    test::CupsPdfQueue* queue = nullptr;
    test::SchedulerRelay* relay = nullptr;
    struct Fault {
        const char* what;
        std::function<void()> before;          // right before the copy is sent
        std::function<void(int)> atCreation;   // once CUPS created the copy's job
        std::function<void()> mend;
        const char* message;
    };
    const Fault faults[] = {
        {"queue disabled", [&] { queue->disable(); }, {}, [&] { queue->enable(); }, "\" está parada e não imprimiu"},
        {"queue rejecting jobs", [&] { queue->reject(); }, {}, [&] { queue->accept(); }, "\" recusou a impressão"},
        {"queue deleted", [&] { queue->remove(); }, {}, [&] { queue->setUpAgain(); }, "\" não foi encontrada"},
        {"CUPS stopped", [&] { relay->stop(); }, {}, [&] { relay->start(); }, "(CUPS) não respondeu"},
        {"CUPS stopped while the copy is sent", {}, [&](int) { relay->stop(); }, [&] { relay->start(); },
         "ainda pode ser impresso"},
        {"job cancelled at the printer", {}, [&](int job) { queue->cancelJob(job); }, [] {}, "ATENÇÃO! "},
    };
    const struct {
        const char* when;
        int job;
        QStringList printedAfterFault;  // VEN_IMPRESSA of sales 1 and 2
        Printout outAfterFault;
    } moments[] = {
        {"before the purchase", 1, {"N", "N"}, {}},
        {"at the second copy", 3, {"N", "S"}, {1, 1, 0, 0}},
    };
    for (const Fault& fault : faults) {
        for (const auto& moment : moments) {
            SCOPED_TRACE(std::string(fault.what) + ", " + moment.when);
            test::CupsPdfQueue pdfQueue;
            TAVO_REQUIRE_PRINT_QUEUE(pdfQueue);
            test::SchedulerRelay schedulerRelay;
            test::SchedulerRelay::UseHere viaRelay(schedulerRelay);
            queue = &pdfQueue;
            relay = &schedulerRelay;
            TPDVDatabase::Connection().exec(QStringLiteral("DELETE FROM VENDA"));
            TPDVDatabase::Connection().exec(QStringLiteral("DELETE FROM VENDA_VIA"));
            Settings(QStringLiteral("PDV.Printer=%1\nPDV.Comprovante=Sim\n").arg(pdfQueue.name()));
            QList<qint64> ids;
            {
                TPDVVendaCTR ctr;
                Choose(ctr, {{45, 1}, {46, 1}});
                ids = ctr.Finalizar();
            }

            FaultyPrinter faulty(moment.job, fault.before, fault.atCreation);
            ReportOutput::install(&faulty);
            try {
                TPDVVendaCTR().Imprimir(ids);
                ADD_FAILURE() << "the fault was not reported";
            } catch (const Exception& e) {
                EXPECT_THAT(e.message().toStdString(), HasSubstr(fault.message));
            }
            EXPECT_EQ(Printed(), moment.printedAfterFault);
            EXPECT_EQ(Read(pdfQueue.pdfs()), moment.outAfterFault);

            // The printer is back; the terminal starts again: settles, then
            // prints what did not come out.
            fault.mend();
            ReportPrintService service;
            ReportOutput::install(&service);
            EXPECT_EQ(TPDVVendaCTR::AcertarImpressoes(), 0);
            EXPECT_EQ(Read(pdfQueue.pdfs()), moment.outAfterFault) << "settling prints nothing";
            TPDVVendaCTR().Imprimir();
            ReportOutput::install(&Output());

            EXPECT_EQ(Read(pdfQueue.pdfs()), (Printout{1, 1, 1, 1})) << "each copy once, and the receipt";
            EXPECT_EQ(Printed(), (QStringList{"S", "S"}));
            EXPECT_EQ(TPDVVendaCTR::CountVendasNaoImpressas(), 0);
            EXPECT_EQ(pdfQueue.unfinishedJobs(), 0);
            if (HasFailure())
                return;
        }
    }
}

} // namespace
