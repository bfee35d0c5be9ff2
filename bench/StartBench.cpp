// Start of a bound terminal until the first show of the main window has ended
// (settings, version check, binding check, first synchronization with its
// catalogue download, background cycle started): with the 1× catalogue
// stored, and with a year of history (a million sales and a million cash
// movements sent), the file opened afresh each time as a new process would.
#include "BenchSupport.h"
#include "BenchTable.h"
#include "CatalogueGenerator.h"
#include "CentralSim.h"

#include "app/Tavo.PDV.Principal.View.h"
#include "store/Tavo.PDV.Database.h"
#include "store/Tavo.PDV.Evento.BC.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "sync/Tavo.PDV.Synchronize.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

namespace bench {
namespace {

// The least a start must do, straight through the C API, libcurl and Qt: open
// the keyed file, ask the service for its status, the version, the point of
// sale and the catalogue, read the catalogue answer and the stored catalogue,
// count what waits to be sent.
void FloorStart(const Terminal& terminal)
{
    FloorDatabase db(terminal.DatabasePath());
    const std::string key = Terminal::ApiKey().toStdString();
    FloorGet(terminal.Url("/rest/versao/TavoPDV"));
    FloorGet(terminal.Url("/rest/status"));
    FloorGet(terminal.Url("/rest/ponto-venda/" + key));
    const QJsonArray eventos = QJsonDocument::fromJson(FloorGet(terminal.Url("/rest/eventos/" + key))).array();
    qint64 cells = eventos.size();
    for (const char* table : {"CATEGORIA", "ORGANIZADOR", "EVENTO", "INGRESSO", "INGRESSO_VIA", "CAMAROTE", "CAMAROTE_VIA"}) {
        FloorStatement all(db.get(), (std::string("SELECT * FROM ") + table).c_str());
        while (all.step())
            for (int c = 0; c < sqlite3_column_count(all.get()); ++c)
                cells += sqlite3_column_bytes(all.get(), c);
    }
    for (const char* count : {"SELECT COUNT(*) FROM VENDA WHERE VEN_ONLINE = 'N'",
                              "SELECT COUNT(*) FROM CAIXA WHERE CAX_ONLINE = 'N'",
                              "SELECT COUNT(*) FROM CAIXA_CONTROLE WHERE CAC_ONLINE = 'N' AND CAC_DTHR_FECHAMENTO IS NOT NULL",
                              "SELECT COUNT(*) FROM INGRESSO_REIMPRESSAO WHERE IRE_ONLINE = 0"}) {
        FloorStatement pending(db.get(), count);
        pending.step();
        cells += sqlite3_column_int64(pending.get(), 0);
    }
    benchmark::DoNotOptimize(cells);
}

void ProjectStart()
{
    auto* window = new tavo::TPDVPrincipalView;
    window->show();
    auto* timer = window->findChild<QTimer*>(QStringLiteral("TmrPendencias"));
    // The first show ends by starting the pending-uploads timer.
    while (!timer->isActive())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    tavo::TPDVAutoSynchronize::GetInstance().Stop();
    delete window;
}

// One start, the floor's or the terminal's, as the iteration's time.
void TimedStart(benchmark::State& state, const Terminal& terminal, bool floor)
{
    QElapsedTimer timer;
    timer.start();
    if (floor)
        FloorStart(terminal);
    else
        ProjectStart();
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
}

void Start(benchmark::State& state, bool floor)
{
    centralsim::CentralSim sim;
    sim.LoadSeed(centralsim::GenerateSeed(RepositorySeed(), centralsim::CatalogueSize()));
    Terminal terminal(sim.Start());
    tavo::TPDVEventoBC().Download(); // the catalogue stored by an earlier run
    for (auto _ : state) {
        TimedStart(state, terminal, floor);
    }
}

// The history file in place before each start, everything in it sent, the
// file closed: each start opens (and verifies) it as a new process would.
void StartWithHistory(benchmark::State& state, bool floor)
{
    centralsim::CentralSim sim;
    sim.LoadSeed(RepositorySeed());
    Terminal terminal(sim.Start());
    for (auto _ : state) {
        UseHistory(terminal);
        {
            FloorDatabase db(terminal.DatabasePath());
            db.exec("UPDATE VENDA SET VEN_ONLINE = 'S' WHERE VEN_ONLINE = 'N'");
            db.exec("UPDATE CAIXA SET CAX_ONLINE = 'S' WHERE CAX_ONLINE = 'N'");
        }
        tavo::TPDVPontoVendaBC::ResetInstance();
        TimedStart(state, terminal, floor);
    }
    tavo::TPDVDatabase::Reset();
}

const bool registered = [] {
    const std::string work = "start of a bound terminal, 1× catalogue stored, to the end of the first show";
    benchmark::RegisterBenchmark(FloorName(work).c_str(), [](benchmark::State& s) { Start(s, true); })
        ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond)->Apply(Repeated);
    benchmark::RegisterBenchmark(ProjectName(work).c_str(), [](benchmark::State& s) { Start(s, false); })
        ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond)->Apply(Repeated);
    const std::string history = "start of a bound terminal, 1 M sales and 1 M cash rows sent, to the end of the first show";
    benchmark::RegisterBenchmark(FloorName(history).c_str(), [](benchmark::State& s) { StartWithHistory(s, true); })
        ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond)->Apply(Repeated);
    benchmark::RegisterBenchmark(ProjectName(history).c_str(), [](benchmark::State& s) { StartWithHistory(s, false); })
        ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond)->Apply(Repeated);
    return true;
}();

} // namespace
} // namespace bench
