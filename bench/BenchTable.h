#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

// Benchmarks are registered in pairs named "<work>|floor" and
// "<work>|project"; a counter "peak_MiB" adds a memory line for the work, a
// counter "resident_MiB" a line of the idle program's resident memory.
inline std::string FloorName(const std::string& work) { return work + "|floor"; }
inline std::string ProjectName(const std::string& work) { return work + "|project"; }

// Every measurement is repeated and its median reported: the machine is shared.
inline void Repeated(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Repetitions(3)->ReportAggregatesOnly(true);
}

// Registers the pair of `work` as `run(state, floor)`, each iteration timed by
// the run itself; the program's side first when the floor needs its output.
inline void RegisterTimedPair(const std::string& work, void (*run)(benchmark::State&, bool), int iterations,
                              bool projectFirst = false)
{
    for (const bool floor : {!projectFirst, projectFirst})
        benchmark::RegisterBenchmark((floor ? FloorName(work) : ProjectName(work)).c_str(),
                                     [run, floor](benchmark::State& s) { run(s, floor); })
            ->UseManualTime()->Iterations(iterations)->Unit(benchmark::kMillisecond);
}

// Collects the runs and prints, at the end, one table: work, floor, project,
// ratio (project / floor); of repeated runs, the median. Progress goes to the
// error stream.
class TableReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    struct Side {
        double seconds = -1;
        double peakMiB = -1;
        double residentMiB = -1;
        double slowestSeconds = -1;
    };
    struct Work {
        Side floor;
        Side project;
    };
    std::vector<std::string> m_order;
    std::map<std::string, Work> m_works;
};

} // namespace bench
