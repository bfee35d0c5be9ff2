/*
 * Drives the kill harness from both sides, told apart by environment variables. The test process
 * starts this same executable with the mode name, program folder and a seed in its environment,
 * waits for the ready line on standard output, kills the worker with SIGKILL after a random delay,
 * then checks the file's integrity and what the mode promises. The worker side finds its mode by
 * name, opens the local database in the given folder, runs start once, prints the ready line and
 * repeats step until it is killed.
 */
#include "support/KillHarness.h"

#include "framework/Tavo.ProgramFolder.h"
#include "store/Tavo.PDV.Database.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>

namespace tavo::test {
namespace {

const char* const kModeVariable = "TAVO_KILL_MODE";
const char* const kFolderVariable = "TAVO_KILL_FOLDER";
const char* const kSeedVariable = "TAVO_KILL_SEED";
const char* const kReady = "kill-harness: ready";

} // namespace

int KillRounds(int fallback)
{
    bool ok = false;
    // An unset, non-numeric, zero or negative value falls back: "0" gives 30 with the default
    // fallback.
    const int rounds = qEnvironmentVariableIntValue("TAVO_KILL_ROUNDS", &ok);
    return ok && rounds > 0 ? rounds : fallback;
}

// Any non-empty mode variable marks a worker, even one naming no mode; RunKillWorker then exits
// with code 2.
bool IsKillWorker() { return !qEnvironmentVariableIsEmpty(kModeVariable); }

void RunKillWorker(const std::vector<KillMode>& modes)
{
    if (!IsKillWorker())
        return;
    const QString name = qEnvironmentVariable(kModeVariable);
    const KillMode* mode = nullptr;
    // The loop keeps the last match, so with two modes of the same name the later entry wins.
    for (const KillMode& candidate : modes)
        if (candidate.name == name)
            mode = &candidate;
    if (!mode) {
        std::fprintf(stderr, "kill-harness: no mode %s\n", qPrintable(name));
        std::_Exit(2);
    }
    ProgramFolder::set(qEnvironmentVariable(kFolderVariable));
    // The seed from the test process makes the worker's steps repeatable for that round; a missing
    // seed reads as 0.
    QRandomGenerator random(static_cast<quint32>(qEnvironmentVariableIntValue(kSeedVariable)));
    try {
        // The local database is opened before start and before the ready line, so the file is
        // already open when the kill can land.
        TPDVDatabase::Connection();
        if (mode->start)
            mode->start();
        // Flushed at once, since standard output into a pipe is buffered and the test process is
        // waiting for this line.
        std::printf("%s\n", kReady);
        std::fflush(stdout);
        for (;;) {
            try {
                // Only connecting or start reach the outer catch, which ends the worker with code
                // 3 and the message on standard error.
                mode->step(random);
            } catch (const std::exception&) {
                // a step that fails (a busy file, a refused delivery) is tried again
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kill-harness: %s\n", e.what());
        std::_Exit(3);
    }
}

void RunKillRounds(const KillMode& mode, const char* workerTest, int rounds)
{
    // A fresh seed per run, so rounds differ from run to run; each worker's seed is drawn from
    // this generator.
    QRandomGenerator random(QRandomGenerator::global()->generate());
    const QString folder = ProgramFolder::path();
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(QStringLiteral("%1, round %2").arg(mode.name).arg(round).toStdString());
        if (mode.prepare)
            mode.prepare(round, random);
        TPDVDatabase::Reset(); // the worker has the file to itself while it runs

        QProcess worker;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kModeVariable), mode.name);
        environment.insert(QString::fromLatin1(kFolderVariable), folder);
        // bounded(1 << 30) keeps the seed below 2^30, within the int that
        // qEnvironmentVariableIntValue reads back.
        environment.insert(QString::fromLatin1(kSeedVariable), QString::number(random.bounded(1 << 30)));
        worker.setProcessEnvironment(environment);
        worker.setProcessChannelMode(QProcess::SeparateChannels);
        // The filter selects only the worker test, and disabled tests must be allowed to run
        // because worker tests are disabled.
        worker.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=%1").arg(QLatin1String(workerTest)),
                      QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(worker.waitForStarted(30000)) << worker.errorString().toStdString();
        QByteArray output;
        // Reads until the ready line arrives; stops when the worker exits or 60 s pass without
        // output, and the assertion then shows what it printed.
        while (!output.contains(kReady) && worker.state() == QProcess::Running && worker.waitForReadyRead(60000))
            output += worker.readAllStandardOutput();
        ASSERT_TRUE(output.contains(kReady)) << output.toStdString() << worker.readAllStandardError().toStdString();

        // The kill lands anywhere in the work; waiting here is the point.
        QThread::msleep(static_cast<unsigned long>(random.bounded(mode.killWithinMs + 1)));
        // After a wait of 0 to killWithinMs ms inclusive (bounded excludes its bound), the worker
        // must still run, or the kill would interrupt nothing.
        ASSERT_EQ(worker.state(), QProcess::Running) << "the worker ended by itself: "
                                                     << worker.readAllStandardError().toStdString();
        ::kill(static_cast<pid_t>(worker.processId()), SIGKILL);
        // Waiting reaps the killed worker before the test process opens the file again.
        worker.waitForFinished(30000);

        // Connection() reopens the file as a restarted terminal would; integrity_check answers
        // "ok" for an intact file.
        EXPECT_EQ(TPDVDatabase::Connection().scalar(QStringLiteral("PRAGMA integrity_check")).toString(),
                  QStringLiteral("ok"));
        mode.recoverAndCheck(round);
        // A failure from the integrity check or from recoverAndCheck ends the rounds.
        if (::testing::Test::HasFatalFailure() || ::testing::Test::HasNonfatalFailure())
            return; // one broken round says enough
    }
}

} // namespace tavo::test
