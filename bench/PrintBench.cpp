// 20 printed tickets: "Sim" on a purchase of 20 tickets of one type (the
// sale controller's Finalizar and the print of every copy, each a CUPS job
// awaited until CUPS finished it) to the 20th copy at the printer, on a
// CUPS-PDF queue of the bench's own. The floor sends the same ticket's PDF,
// as the terminal sends it, 20 times to the same queue, each job awaited as
// well.
#include "BenchSupport.h"
#include "BenchTable.h"

#include "sales/Tavo.PDV.Venda.CTR.h"
#include "store/Tavo.PDV.Database.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "support/Purchase.h"
#include "ui/Tavo.Report.PrintService.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cups/cups.h>

namespace bench {
namespace {

constexpr int kTickets = 20;

void PrintedTickets(benchmark::State& state, bool floor)
{
    std::string problem;
    const QString folder = BenchQueueFolder(problem);
    if (folder.isEmpty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    Terminal terminal(0);
    terminal.UsePrinter(kBenchQueue);
    tavo::PontoVendaBC().Refresh();
    tavo::ReportPrintService service;
    tavo::ReportOutput* previous = tavo::ReportOutput::install(&service);
    {
        tavo::TPDVVendaCTR ctr;
        const QString missing = tavo::test::ChoosePurchase(ctr, {{100, kTickets}}, 10);
        if (!missing.isEmpty()) {
            const std::string message = missing.toStdString();
            state.SkipWithError(message.c_str());
        } else if (floor) {
            // One ticket as the terminal sends it to the printer, then sent 20
            // times. Not the PDF the queue's back end wrote: Ghostscript has
            // rewritten that one into a lighter document.
            QTemporaryDir sent;
            tavo::ReportPdfFolderOutput tickets(sent.path());
            tavo::ReportOutput::install(&tickets);
            ctr.Imprimir(ctr.Finalizar());
            tavo::ReportOutput::install(&service);
            const QByteArray ticket = tickets.files().value(0).toLocal8Bit();
            for (auto _ : state) {
                QElapsedTimer timer;
                timer.start();
                for (int i = 0; i < kTickets; ++i)
                    AwaitBenchJob(cupsPrintFile(kBenchQueue, ticket.constData(), "Ingresso", 0, nullptr));
                state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
            }
        } else {
            for (auto _ : state) {
                QElapsedTimer timer;
                timer.start();
                ctr.Imprimir(ctr.Finalizar());
                state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
            }
        }
    }
    tavo::ReportOutput::install(previous);
    tavo::TPDVDatabase::Reset();
    RemovePdfs(folder);
}

const bool registered = [] {
    const std::string work = "20 printed tickets, \"Sim\" to the 20th copy at the printer "
                             "(floor: 20 jobs of the ticket's PDF to the same queue)";
    RegisterTimedPair(work, PrintedTickets, 2);
    return true;
}();

} // namespace
} // namespace bench
