// Catalogue download and merge, first time and again unchanged, at 1× and 4×
// the realistic size (200 events × 20 ticket types × 3 copies, 20 boxes × 2
// copies each).
#include "BenchSupport.h"
#include "BenchTable.h"
#include "CatalogueGenerator.h"
#include "CentralSim.h"
#include "FloorCatalogue.h"

#include "store/Tavo.PDV.Evento.BC.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>

namespace bench {
namespace {

// The service publishing a generated catalogue of `factor` times the realistic size.
struct Publisher {
    // Loads the simulator with the repository seed grown to `factor` times the realistic catalogue
    // size, then starts it. The port from Start is what the Terminals are pointed at.
    explicit Publisher(int factor)
    {
        sim.LoadSeed(centralsim::GenerateSeed(RepositorySeed(), centralsim::CatalogueSize().Times(factor)));
        port = sim.Start();
    }
    centralsim::CentralSim sim;
    int port = 0;
};

// The floor is given the terminal's own URL, which uses the simulator's port and the seeded API
// key. The project downloads through its own code.
void Merge(const Terminal& terminal, bool floor)
{
    if (floor)
        FloorCatalogueMerge(terminal.DatabasePath(),
                            terminal.Url("/rest/eventos/" + Terminal::ApiKey().toStdString()));
    else
        tavo::TPDVEventoBC().Download();
}

// Each iteration builds a fresh Terminal outside the timer, so every timed merge starts from an
// empty catalogue.
void FirstMerge(benchmark::State& state, int factor, bool floor)
{
    Publisher publisher(factor);
    for (auto _ : state) {
        Terminal terminal(publisher.port);
        QElapsedTimer timer;
        timer.start();
        Merge(terminal, floor);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
}

// A single project download before the loop stores the catalogue. After that, every timed
// iteration on either side merges a catalogue that has not changed.
void Remerge(benchmark::State& state, int factor, bool floor)
{
    Publisher publisher(factor);
    Terminal terminal(publisher.port);
    tavo::TPDVEventoBC().Download(); // the catalogue as the terminal stored it
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        Merge(terminal, floor);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
}

// Runs at static initialisation. The 1× catalogue gets 5 iterations and the 4× catalogue 2. Each
// name is registered floor first, and Repeated runs it three times and reports the median.
const bool registered = [] {
    for (const int factor : {1, 4}) {
        const int iterations = factor == 1 ? 5 : 2;
        const std::string size = std::to_string(factor) + "× catalogue";
        for (const bool floor : {true, false}) {
            const std::string first = "first download + merge, " + size;
            const std::string again = "same catalogue again, unchanged, " + size;
            benchmark::RegisterBenchmark((floor ? FloorName(first) : ProjectName(first)).c_str(),
                                         [=](benchmark::State& s) { FirstMerge(s, factor, floor); })
                ->UseManualTime()->Iterations(iterations)->Unit(benchmark::kMillisecond)->Apply(Repeated);
            benchmark::RegisterBenchmark((floor ? FloorName(again) : ProjectName(again)).c_str(),
                                         [=](benchmark::State& s) { Remerge(s, factor, floor); })
                ->UseManualTime()->Iterations(iterations)->Unit(benchmark::kMillisecond)->Apply(Repeated);
        }
    }
    return true;
}();

} // namespace
} // namespace bench
