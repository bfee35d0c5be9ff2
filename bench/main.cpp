// tavo-bench: the store's work measured through the project's code and
// through a floor written directly against SQLCipher, Qt and libcurl, in the
// same run. Prints one table: work, floor, project, ratio (scripts/bench).
#include "BenchSupport.h"
#include "BenchTable.h"
#include "framework/Tavo.Helpful.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {
// The offscreen platform says, for every window shown, what it cannot do.
void QuietPlatform(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && !message.startsWith(QLatin1String("This plugin does not support")))
        std::fprintf(stderr, "%s\n", qPrintable(message));
}
} // namespace

int main(int argc, char* argv[])
{
    // As the program does at start: the local zone is read once, not at
    // every conversion of a stored moment.
    tavo::PinLocalTimeZone();
    qInstallMessageHandler(QuietPlatform);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (bench::IsIdleFloor(argc, argv))
        return bench::IdleFloor(argv[2]);
    benchmark::Initialize(&argc, argv);
    bench::TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
