// The shipped program as a process of its own, driven through its test
// driver: a bound terminal with the 200-event catalogue stored starts until
// its main window is the only window and answers (the start's first
// synchronization included), then stays idle; its resident memory is read
// after a settling time. The floor is this program started in its floor mode:
// a bare main window and the database file opened and read.
#include "BenchSupport.h"
#include "BenchTable.h"
#include "CatalogueGenerator.h"
#include "CentralSim.h"

#include "store/Tavo.PDV.Database.h"
#include "store/Tavo.PDV.Evento.BC.h"
#include "support/DrivenProgram.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMainWindow>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <unistd.h>

namespace bench {
namespace {

constexpr const char* kFloorArgument = "--idle-floor";
// Background work after the start (timers, the pending count) settles within this.
constexpr int kSettleMs = 2000;
constexpr int kAskEveryMs = 2;

double ResidentMiB(qint64 pid)
{
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return -1;
    return fields[1].toDouble() * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Run {
    double startSeconds = 0;
    double idleMiB = 0;
};

Run FloorRun(const Terminal& terminal)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(QCoreApplication::applicationFilePath(),
                  {QString::fromLatin1(kFloorArgument), terminal.DatabasePath()});
    QByteArray output;
    while (!output.contains("ready\n") && process.waitForReadyRead(30000))
        output += process.readAllStandardOutput();
    Run run;
    run.startSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    QThread::msleep(kSettleMs);
    run.idleMiB = ResidentMiB(process.processId());
    process.kill();
    process.waitForFinished(10000);
    return run;
}

bool MainWindowReady(tavo::test::DrivenProgram& program)
{
    const QJsonObject shown = program.windows();
    if (!shown.value(QStringLiteral("ok")).toBool() || !shown.value(QStringLiteral("modal")).toString().isEmpty())
        return false;
    const QJsonArray windows = shown.value(QStringLiteral("windows")).toArray();
    for (const QJsonValue& window : windows)
        if (window[QStringLiteral("name")] != QStringLiteral("TPDVPrincipalView"))
            return false;
    // The first show ends by starting the pending-uploads timer.
    return !windows.isEmpty() &&
           program.get(QStringLiteral("TmrPendencias")).value(QStringLiteral("active")).toBool();
}

Run ProjectRun(const Terminal& terminal, const QString& program)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("TAVO_PDV_HOME"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       QStringLiteral("offscreen:configfile=") + terminal.Folder() + QStringLiteral("/screen.json"));
    environment.insert(QStringLiteral("TAVO_INTERNET_TARGET"), QStringLiteral("127.0.0.1:%1").arg(terminal.Port()));
    QElapsedTimer timer;
    timer.start();
    tavo::test::DrivenProgram driven(program, terminal.Folder(), environment);
    driven.setPollInterval(kAskEveryMs);
    if (!driven.connect())
        throw std::runtime_error(driven.problem().toStdString());
    while (!MainWindowReady(driven)) {
        if (timer.elapsed() > 60000)
            throw std::runtime_error("the main window did not come: " + driven.snapshot().toStdString());
        QThread::msleep(kAskEveryMs);
    }
    Run run;
    run.startSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    QThread::msleep(kSettleMs);
    run.idleMiB = ResidentMiB(driven.processId());
    return run;
}

void ProgramStart(benchmark::State& state, bool floor)
{
    centralsim::CentralSim sim;
    sim.LoadSeed(centralsim::GenerateSeed(RepositorySeed(), centralsim::CatalogueSize()));
    Terminal terminal(sim.Start());
    tavo::TPDVEventoBC().Download(); // the catalogue stored by an earlier run
    tavo::TPDVDatabase::Reset();
    // A box-office touch screen, as the terminals have.
    QFile screen(terminal.Folder() + QStringLiteral("/screen.json"));
    screen.open(QIODevice::WriteOnly);
    screen.write(R"({"screens": [{"name": "tela", "x": 0, "y": 0, "width": 1280, "height": 800, "dpi": 96}]})");
    screen.close();
    // A copied program keeps its settings and database in its own folder.
    const QString program = terminal.Folder() + QStringLiteral("/tavo-pdv");
    QFile::copy(QStringLiteral(TAVO_PDV_PROGRAM), program);
    double resident = 0;
    for (auto _ : state) {
        const Run run = floor ? FloorRun(terminal) : ProjectRun(terminal, program);
        state.SetIterationTime(run.startSeconds);
        resident += run.idleMiB;
    }
    state.counters["resident_MiB"] = resident / static_cast<double>(state.iterations());
}

const bool registered = [] {
    const std::string work = "shipped program, 200-event catalogue stored: start to the main window answering input "
                             "(floor: bare window and database opened)";
    for (const bool floor : {true, false})
        benchmark::RegisterBenchmark((floor ? FloorName(work) : ProjectName(work)).c_str(),
                                     [floor](benchmark::State& s) { ProgramStart(s, floor); })
            ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace

bool IsIdleFloor(int argc, char* argv[]) { return argc == 3 && std::string(argv[1]) == kFloorArgument; }

int IdleFloor(const char* databasePath)
{
    FloorDatabase db(QString::fromLocal8Bit(databasePath));
    FloorStatement events(db.get(), "SELECT * FROM EVENTO");
    qint64 cells = 0;
    while (events.step())
        cells += sqlite3_column_count(events.get());
    QMainWindow window;
    window.resize(1024, 700);
    window.show();
    QCoreApplication::processEvents();
    std::printf("ready\n");
    std::fflush(stdout);
    benchmark::DoNotOptimize(cells);
    return QCoreApplication::exec();
}

} // namespace bench
