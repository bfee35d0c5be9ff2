#pragma once

#include <QRandomGenerator>
#include <QString>
#include <functional>
#include <vector>

namespace tavo::test {

// The kill harness: a piece of the terminal's work (uploads, catalogue merges,
// purchases...) runs in a worker process, which is killed with SIGKILL at a
// random moment; the test process then opens the same program folder as a
// restarted terminal would, checks the file's integrity and what the mode
// promises (nothing lost, nothing twice, all or nothing), and starts the next
// round.
//
// The worker is this very test program, started again with a filter that
// selects its worker test (a disabled test that calls RunKillWorker). A mode
// is one entry of a table, so a suite adds a kind of work (a purchase being
// finished, say) by adding a mode and a worker test of its own:
//
//   TEST(MyKillWorker, DISABLED_Run) { test::RunKillWorker(MyModes()); }
//   ...
//   test::RunKillRounds(MyModes()[0], "MyKillWorker.DISABLED_Run", test::KillRounds());
struct KillMode {
    QString name;
    // Test process, before each round: seeds what the worker will work on
    // (rows to send, the catalogue the service publishes...).
    std::function<void(int round, QRandomGenerator& random)> prepare;
    // Worker process: once, before it reports ready (optional).
    std::function<void()> start;
    // Worker process: one step of the work, run over and over until the
    // process is killed.
    std::function<void(QRandomGenerator& random)> step;
    // Test process, after the kill and the integrity check: recovers as the
    // restarted terminal would and checks what must hold.
    std::function<void(int round)> recoverAndCheck;
    // The kill lands at a random moment within this many milliseconds after
    // the worker reported ready.
    int killWithinMs = 800;
};

// Rounds per mode: TAVO_KILL_ROUNDS when set (scripts/fault), else `fallback`.
int KillRounds(int fallback = 30);

// In the worker process: when this process was started as a worker, runs the
// mode it was started for until it is killed (never returns); otherwise
// returns at once (the worker test then skips).
bool IsKillWorker();
void RunKillWorker(const std::vector<KillMode>& modes);

// In the test process, with the program folder of the current test: `rounds`
// times prepare, start a worker of `mode`, kill it, check integrity, recover
// and check. `workerTest` is the full name of the worker test. Failures are
// reported through GoogleTest, with the round.
void RunKillRounds(const KillMode& mode, const char* workerTest, int rounds);

} // namespace tavo::test
