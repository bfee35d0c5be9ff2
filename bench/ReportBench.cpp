// The reports of one event to their preview: the cash report of 5 000 cash
// movements (each its own line, about 50 A4 pages) and the sales report of
// 5 000 sales, from the screen's "Visualizar" until the preview window has
// painted its first page. The floor is the report's own query, every column
// of every row read through the C API.
#include "BenchSupport.h"
#include "BenchTable.h"

#include "reports/Tavo.PDV.Relatorio.CTR.h"
#include "store/Tavo.PDV.Database.h"
#include "ui/Tavo.Report.PrintService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace bench {
namespace {

constexpr int kReportRows = 5000;

const char* const kCashReport =
    "SELECT EVE_ID, EVE_NOME, EVE_LOCAL, POV_ID, POV_DESCRICAO, CAX_TIPO, CAX_DTHR, CAX_VALOR, CAX_HISTORICO, "
    "ORG_NOME, CAC_ID, CAC_USUARIO, CAC_DTHR_ABERTURA, CAC_DTHR_FECHAMENTO FROM CAIXA "
    "INNER JOIN EVENTO ON CAX_EVE_ID = EVE_ID INNER JOIN PONTO_VENDA ON CAX_POV_ID = POV_ID "
    "INNER JOIN ORGANIZADOR ON EVE_ORG_ID = ORG_ID LEFT JOIN CAIXA_CONTROLE ON CAX_CAC_ID = CAC_ID "
    "WHERE EVE_RELATORIO = 1 AND CAX_RELATORIO = 1 AND EVE_ID = 10 ORDER BY EVE_ID, CAC_ID, CAX_DTHR";

const char* const kSalesReport =
    "SELECT EVE_ID, EVE_NOME, EVE_LOCAL, POV_ID, POV_DESCRICAO, ING_ID, ING_DESCRICAO, ING_TIPO, VEN_VALOR, "
    "VEN_TIPO, VEN_PROMOTER_CPF, VEN_PROMOTER_NOME, VEN_PROMOTER_FONE, VEN_PROMOTER_EMAIL, ORG_NOME FROM VENDA "
    "INNER JOIN EVENTO ON VEN_EVE_ID = EVE_ID INNER JOIN INGRESSO ON VEN_ING_ID = ING_ID "
    "INNER JOIN PONTO_VENDA ON VEN_POV_ID = POV_ID INNER JOIN ORGANIZADOR ON EVE_ORG_ID = ORG_ID "
    "WHERE EVE_RELATORIO = 1 AND VEN_RELATORIO = 1 AND EVE_ID = 10 ORDER BY EVE_ID, ING_ID, VEN_DTHR";

// How long the report took to show: from "Visualizar" to its preview painted.
struct Shown {
    QElapsedTimer clock;
    double seconds = 0;
};

// Takes the time once the preview has painted, then closes it (closing and
// freeing the report are not part of the wait): the modal window is looked
// for from the event loop its exec() runs.
void ClosePreviewWhenShown(const std::shared_ptr<Shown>& shown)
{
    QTimer::singleShot(0, [shown] {
        QWidget* preview = QApplication::activeModalWidget();
        if (!preview || !preview->isVisible()) {
            ClosePreviewWhenShown(shown);
            return;
        }
        preview->repaint();
        shown->seconds = static_cast<double>(shown->clock.nsecsElapsed()) / 1e9;
        preview->close();
    });
}

enum class Report { Cash, Sales };

void ReportToPreview(benchmark::State& state, Report report, bool floor)
{
    Terminal terminal(0);
    if (report == Report::Cash) {
        // Each movement its own line: cash movements of different histories.
        FloorDatabase db(terminal.DatabasePath(), false);
        FillCash(terminal.DatabasePath(), kReportRows, true);
        db.exec("UPDATE CAIXA SET CAX_HISTORICO = 'SUPRIMENTO ' || CAX_ID, "
                "CAX_DTHR = strftime('%Y-%m-%d %H:%M:%f', '2026-12-20 08:00:00', '+' || CAX_ID || ' seconds')");
    } else {
        FillSales(terminal.DatabasePath(), kReportRows, true, QStringLiteral("REL"));
    }
    if (floor) {
        FloorDatabase db(terminal.DatabasePath());
        FloorStatement query(db.get(), report == Report::Cash ? kCashReport : kSalesReport);
        for (auto _ : state) {
            QElapsedTimer clock;
            clock.start();
            benchmark::DoNotOptimize(FloorReadAll(query));
            state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        }
    } else {
        tavo::ReportPrintService service;
        tavo::ReportOutput* previous = tavo::ReportOutput::install(&service);
        for (auto _ : state) {
            auto shown = std::make_shared<Shown>();
            shown->clock.start();
            tavo::TPDVRelatorioCTR ctr;
            ClosePreviewWhenShown(shown);
            if (report == Report::Cash)
                ctr.PrintCaixasImpressasByEvento({}, {}, 10);
            else
                ctr.PrintVendasImpressasByEvento({}, {}, 10);
            benchmark::DoNotOptimize(ctr.RelCaixa().size() + ctr.RelVendas().size());
            state.SetIterationTime(shown->seconds);
        }
        tavo::ReportOutput::install(previous);
    }
    tavo::TPDVDatabase::Reset();
}

const bool registered = [] {
    const std::pair<Report, std::string> works[] = {
        {Report::Cash, "cash report of one event, 5 000 movements, to the preview painted (floor: its query)"},
        {Report::Sales, "sales report of one event, 5 000 sales, to the preview painted (floor: its query)"},
    };
    for (const auto& [report, work] : works)
        for (const bool floor : {true, false})
            benchmark::RegisterBenchmark((floor ? FloorName(work) : ProjectName(work)).c_str(),
                                         [report = report, floor](benchmark::State& s) { ReportToPreview(s, report, floor); })
                // 20 previews a run: the first of a process (fonts, the window's
                // first show) is some 2.5 times a later one and made a fifth of
                // a run of 5.
                ->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond)->Apply(Repeated);
    return true;
}();

} // namespace
} // namespace bench
