/*
 * Turns Google Benchmark runs into one Markdown table that compares the floor and project sides of
 * each piece of work. ReportRuns reduces each run to the median or single result and strips the
 * name down to "<work>" plus side. It then fills that side's time and optional counters and logs
 * progress to stderr. Finalize prints one row per work in first-seen order, plus extra rows for
 * peak memory, idle resident memory and slowest iteration when either side has them. A value of -1
 * means "not measured" and prints as a dash.
 */
#include "BenchTable.h"

#include <cstdio>

namespace bench {
namespace {

// A negative time means nothing was measured. The unit is chosen by size: 2.5 gives "2.50 s",
// 0.0042 gives "4.2 ms" and 0.00003 gives "30 µs".
std::string Time(double seconds)
{
    char text[64];
    if (seconds < 0)
        return "—";
    if (seconds >= 1)
        std::snprintf(text, sizeof text, "%.2f s", seconds);
    else if (seconds >= 1e-3)
        std::snprintf(text, sizeof text, "%.1f ms", seconds * 1e3);
    else
        std::snprintf(text, sizeof text, "%.0f µs", seconds * 1e6);
    return text;
}

// The ratio is project over floor: 0.010 and 0.025 give "2.50×". A floor of zero or less gives a
// dash, which also avoids dividing by zero.
std::string Ratio(double floor, double project)
{
    if (floor <= 0 || project < 0)
        return "—";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f×", project / floor);
    return text;
}

std::string MiB(double value)
{
    if (value < 0)
        return "—";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", value);
    return text;
}

} // namespace

// Returning true lets the benchmarks run; the context itself is not printed.
bool TableReporter::ReportContext(const Context&) { return true; }

void TableReporter::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        if (run.error_occurred) {
            std::fprintf(stderr, "%s: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
            continue;
        }
        // Of repeated runs the median counts; a single run counts as it is.
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
            continue;
        std::string name = run.benchmark_name();
        // The suffixes are cut in this order. For example,
        // "merge|floor/repeats:3/manual_time_median" loses "_median" and then everything from
        // "/repeats:", leaving "merge|floor".
        for (const char* suffix : {"_median", "/repeats:", "/manual_time"}) {
            const auto cut = name.find(suffix);
            if (cut != std::string::npos)
                name.erase(cut);
        }
        // Runs whose name has no '|' are not part of a pair and are left out of the table.
        const auto bar = name.rfind('|');
        if (bar == std::string::npos)
            continue;
        const std::string work = name.substr(0, bar);
        // A run is the floor side when the text after the last '|' starts with "floor"; anything
        // else is the project side.
        const bool floor = name.substr(bar + 1).rfind("floor", 0) == 0;
        if (!m_works.count(work))
            m_order.push_back(work);
        Side& side = floor ? m_works[work].floor : m_works[work].project;
        // Converts to seconds: with milliseconds the multiplier is 1000, so 250 becomes 0.25. A
        // later run with the same name overwrites the earlier values.
        side.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        const auto peak = run.counters.find("peak_MiB");
        if (peak != run.counters.end())
            side.peakMiB = peak->second.value;
        const auto resident = run.counters.find("resident_MiB");
        if (resident != run.counters.end())
            side.residentMiB = resident->second.value;
        const auto slowest = run.counters.find("slowest_s");
        if (slowest != run.counters.end())
            side.slowestSeconds = slowest->second.value;
        std::fprintf(stderr, "  %-62s %-8s %s\n", work.c_str(), floor ? "floor" : "project", Time(side.seconds).c_str());
    }
}

void TableReporter::Finalize()
{
    std::printf("\n| work | floor | project | ratio |\n|---|---|---|---|\n");
    for (const std::string& work : m_order) {
        const Work& w = m_works[work];
        std::printf("| %s | %s | %s | %s |\n", work.c_str(), Time(w.floor.seconds).c_str(),
                    Time(w.project.seconds).c_str(), Ratio(w.floor.seconds, w.project.seconds).c_str());
        // A memory or slowest row appears when at least one side reported that counter; the
        // missing side prints as a dash.
        if (w.floor.peakMiB >= 0 || w.project.peakMiB >= 0)
            std::printf("| %s: peak memory above the idle program | %s | %s | %s |\n", work.c_str(),
                        MiB(w.floor.peakMiB).c_str(), MiB(w.project.peakMiB).c_str(),
                        Ratio(w.floor.peakMiB, w.project.peakMiB).c_str());
        if (w.floor.residentMiB >= 0 || w.project.residentMiB >= 0)
            std::printf("| %s: resident memory when idle | %s | %s | %s |\n", work.c_str(),
                        MiB(w.floor.residentMiB).c_str(), MiB(w.project.residentMiB).c_str(),
                        Ratio(w.floor.residentMiB, w.project.residentMiB).c_str());
        if (w.floor.slowestSeconds >= 0 || w.project.slowestSeconds >= 0)
            std::printf("| %s: slowest iteration | %s | %s | %s |\n", work.c_str(), Time(w.floor.slowestSeconds).c_str(),
                        Time(w.project.slowestSeconds).c_str(),
                        Ratio(w.floor.slowestSeconds, w.project.slowestSeconds).c_str());
    }
    std::fflush(stdout);
}

} // namespace bench
