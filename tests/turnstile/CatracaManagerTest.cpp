// The release queue: one turn per ticket, one person at a time, surviving a
// dropped connection and never holding the program's end hostage.
#include "framework/Tavo.CriticalSection.h"
#include "framework/Tavo.Exceptions.h"
#include "support/LoopbackPort.h"
#include "support/QtPrinting.h"
#include "support/TempProgramFolder.h"
#include "support/TurnstileSimulator.h"
#include "support/WaitUntil.h"
#include "turnstile/Tavo.PDV.Catraca.Manager.h"

#include <gtest/gtest.h>

#include <future>

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavo {
namespace {

using namespace std::chrono_literals;
using test::TurnstileSimulator;

using test::kSemComunicacao;

// A controller port that takes one connection and then no more: its queue of
// connections not yet taken holds one, and a full queue leaves new
// connection attempts unanswered.
class SilentController : public test::ClosedPort {
public:
    SilentController() { ::listen(m_fd, 0); }
    ~SilentController()
    {
        for (int fd : {m_acceptedFd, m_fillerFd})
            if (fd >= 0)
                ::close(fd);
    }
    // Takes the waiting connection and fills the queue again with another.
    void TakeConnectionAndFillQueue()
    {
        m_acceptedFd = ::accept(m_fd, nullptr, nullptr);
        m_fillerFd = test::ConnectLoopback(m_port);
    }
    // Waits until the terminal has sent something over the connection it took.
    bool CommandArrived() const
    {
        pollfd waiting{m_acceptedFd, POLLIN, 0};
        return ::poll(&waiting, 1, 10000) == 1;
    }
    // Closes the connection it took.
    void DropTakenConnection()
    {
        ::close(m_acceptedFd);
        m_acceptedFd = -1;
    }

private:
    int m_acceptedFd = -1;
    int m_fillerFd = -1;
};

class CatracaManager : public ::testing::Test {
protected:
    // The manager asks for its settings whenever it creates a thread.
    TPDVCatracaManager& Manager()
    {
        if (!m_manager)
            m_manager = std::make_unique<TPDVCatracaManager>([this] { return m_settings; });
        return *m_manager;
    }
    static bool WaitUntil(const std::function<bool()>& condition) { return test::waitUntil(condition); }
    // The error lines of the program's log, without date, level and thread.
    QStringList LoggedErrors() const
    {
        QStringList errors;
        for (const QString& line : QString::fromUtf8(m_folder.read(QStringLiteral("Logs/Logs.txt"))).split('\n')) {
            if (line.contains(QLatin1String("[ERROR]")))
                errors.append(line.section(QStringLiteral("Log | Message:"), 1));
        }
        return errors;
    }

    test::TempProgramFolder m_folder;
    TurnstileSimulator m_simulator;
    TPDVCatracaSettings m_settings = m_simulator.Settings();
    std::unique_ptr<TPDVCatracaManager> m_manager;
};

TEST_F(CatracaManager, SaleOfThreeTicketsReleasesThreeTurnsOnePassageAtATime)
{
    m_simulator.SetCounter(100);
    // Each person passes a while after the release: a next release before
    // that passage would show as "RR".
    m_simulator.SetAutoPassage(60ms);
    ASSERT_TRUE(Manager().Initialize());

    Manager().AddSpin(3);
    ASSERT_TRUE(WaitUntil([&] { return Manager().QueuedSpins() == 0; }));

    EXPECT_EQ(m_simulator.Events(), QStringLiteral("RPRPRP"));
    EXPECT_EQ(m_simulator.Counter(), 103);
    EXPECT_EQ(m_simulator.Connections(), 1);
    EXPECT_EQ(m_simulator.BadFrames(), 0);
    EXPECT_EQ(LoggedErrors(), QStringList());
}

TEST_F(CatracaManager, TurnWaitsForThePassage)
{
    ASSERT_TRUE(Manager().Initialize());
    Manager().AddSpin(2);
    ASSERT_TRUE(WaitUntil([&] { return m_simulator.Releases() == 1; }));
    // Polling goes on without a passage and releases nobody else.
    const int queries = m_simulator.Queries();
    ASSERT_TRUE(WaitUntil([&] { return m_simulator.Queries() >= queries + 5; }));
    EXPECT_EQ(m_simulator.Releases(), 1);
    EXPECT_EQ(Manager().QueuedSpins(), 2);

    m_simulator.SimulatePassage();
    ASSERT_TRUE(WaitUntil([&] { return m_simulator.Releases() == 2; }));
    EXPECT_EQ(Manager().QueuedSpins(), 1);
    m_simulator.SimulatePassage();
    ASSERT_TRUE(WaitUntil([&] { return Manager().QueuedSpins() == 0; }));
    EXPECT_EQ(m_simulator.Events(), QStringLiteral("RPRP"));
}

TEST_F(CatracaManager, BareNumbersAreNoPassage)
{
    // A controller that answers with running numbers and no counter marker:
    // changing numbers are no passage, so nobody else is let through.
    ASSERT_TRUE(Manager().Initialize());
    Manager().AddSpin(3);
    ASSERT_TRUE(WaitUntil([&] { return m_simulator.Releases() == 1; }));
    m_simulator.SetBareAnswers(true);
    const int queries = m_simulator.Queries();
    ASSERT_TRUE(WaitUntil([&] { return m_simulator.Queries() >= queries + 10; }));
    EXPECT_EQ(m_simulator.Releases(), 1);
    EXPECT_EQ(Manager().QueuedSpins(), 3);

    // Once it answers as a counter, the passage releases the next turn.
    m_simulator.SetBareAnswers(false);
    m_simulator.SimulatePassage();
    ASSERT_TRUE(WaitUntil([&] { return m_simulator.Releases() == 2; }));
    EXPECT_EQ(Manager().QueuedSpins(), 2);
}

TEST_F(CatracaManager, SlowAnswersAreNotTakenForAPassage)
{
    // Answers take much longer than the pause after each command: the
    // counter before the release must come from a real answer, else the
    // previous counter arriving late looks like a passage.
    m_simulator.SetCounter(7);
    m_simulator.SetAnswerDelay(40ms);
    m_simulator.SetAutoPassage(150ms);
    ASSERT_TRUE(Manager().Initialize());

    Manager().AddSpin(2);
    ASSERT_TRUE(WaitUntil([&] { return Manager().QueuedSpins() == 0; }));
    EXPECT_EQ(m_simulator.Events(), QStringLiteral("RPRP"));
}

TEST_F(CatracaManager, ConnectionDroppedWhilePollingIsLoggedAndTheTurnReleasedAgain)
{
    ASSERT_TRUE(Manager().Initialize());
    Manager().AddSpin(1);
    ASSERT_TRUE(WaitUntil([&] { return m_simulator.Releases() == 1; }));

    m_simulator.DropConnection();
    ASSERT_TRUE(WaitUntil([&] { return m_simulator.Releases() == 2; }));
    EXPECT_EQ(m_simulator.Connections(), 2);
    EXPECT_EQ(LoggedErrors(), QStringList{"TPDVCatracaSynchronizeThread.Execute: " + kSemComunicacao});
    EXPECT_EQ(Manager().QueuedSpins(), 1);

    m_simulator.SimulatePassage();
    ASSERT_TRUE(WaitUntil([&] { return Manager().QueuedSpins() == 0; }));
    EXPECT_EQ(m_simulator.Events(), QStringLiteral("RRP"));
}

TEST_F(CatracaManager, UnreachableControllerIsRetriedAfterAPause)
{
    m_settings.TempoNovaTentativa = 100ms;
    auto controller = std::make_unique<TurnstileSimulator>();
    m_settings.Porta = controller->Port();
    ASSERT_TRUE(Manager().Initialize());
    Manager().AddSpin(1);
    ASSERT_TRUE(WaitUntil([&] { return controller->Releases() == 1; }));

    controller.reset(); // the controller goes away for good
    ASSERT_TRUE(WaitUntil([&] { return LoggedErrors().size() >= 3; }));
    // Three failures take at least two pauses; a loop without pause would
    // have written thousands of lines by then.
    EXPECT_LT(LoggedErrors().size(), 40);
    EXPECT_EQ(LoggedErrors().constFirst(), "TPDVCatracaSynchronizeThread.Execute: " + kSemComunicacao);
    EXPECT_EQ(Manager().QueuedSpins(), 1);
    EXPECT_TRUE(Manager().Finalize());
}

TEST_F(CatracaManager, FinalizeWithATurnAwaitingItsPassageReturnsPromptly)
{
    ASSERT_TRUE(Manager().Initialize());
    Manager().AddSpin(1);
    ASSERT_TRUE(WaitUntil([&] { return m_simulator.Releases() == 1; }));
    const int queries = m_simulator.Queries();
    ASSERT_TRUE(WaitUntil([&] { return m_simulator.Queries() >= queries + 3; })); // polling

    auto finalized = std::async(std::launch::async, [&] { return Manager().Finalize(); });
    const bool returned = finalized.wait_for(10s) == std::future_status::ready;
    if (!returned)
        m_simulator.SimulatePassage(); // let a stuck thread go, then report
    ASSERT_TRUE(returned);
    EXPECT_TRUE(finalized.get());
    EXPECT_FALSE(Manager().IsRunning());
}

TEST_F(CatracaManager, FinalizeInterruptsTheLongPauseAfterACommand)
{
    m_settings.TempoEspera = 10min;
    ASSERT_TRUE(Manager().Initialize());
    Manager().AddSpin(1);
    ASSERT_TRUE(WaitUntil([&] { return m_simulator.Queries() == 1; }));

    auto finalized = std::async(std::launch::async, [&] { return Manager().Finalize(); });
    ASSERT_EQ(finalized.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(m_simulator.Releases(), 0);
}

TEST_F(CatracaManager, FinalizeGivesUpAReconnectionThatIsNotAnswered)
{
    SilentController controller;
    m_settings.Porta = controller.port();
    m_settings.TempoConexao = 30s;
    ASSERT_TRUE(Manager().Initialize());
    controller.TakeConnectionAndFillQueue();
    Manager().AddSpin(1);
    ASSERT_TRUE(controller.CommandArrived());

    // The controller drops the connection and answers no new one.
    controller.DropTakenConnection();
    ASSERT_TRUE(WaitUntil([&] { return LoggedErrors().size() == 1; }));

    auto finalized = std::async(std::launch::async, [&] { return Manager().Finalize(); });
    ASSERT_EQ(finalized.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(LoggedErrors(), QStringList{"TPDVCatracaSynchronizeThread.Execute: " + kSemComunicacao});
}

TEST_F(CatracaManager, IdleThreadWaitsWithoutWorking)
{
    ASSERT_TRUE(Manager().Initialize());
    rusage before{};
    rusage after{};
    getrusage(RUSAGE_SELF, &before);
    std::this_thread::sleep_for(300ms);
    getrusage(RUSAGE_SELF, &after);
    auto micros = [](const timeval& t) { return t.tv_sec * 1000000L + t.tv_usec; };
    const long used = micros(after.ru_utime) - micros(before.ru_utime) + micros(after.ru_stime) - micros(before.ru_stime);
    EXPECT_LT(used, 100000L) << "CPU time used while idle, in microseconds";
    EXPECT_EQ(m_simulator.Queries(), 0);

    // A turn queued after a long idle starts at once.
    Manager().AddSpin(1);
    ASSERT_TRUE(WaitUntil([&] { return m_simulator.Releases() == 1; }));
}

TEST_F(CatracaManager, FailedInitializeLeavesNoThreadAndTheNextOneConnects)
{
    const TPDVCatracaSettings reachable = m_settings;
    m_settings.Porta = 0;
    try {
        Manager().Initialize();
        FAIL() << "Initialize without a port succeeded";
    } catch (const EPDVCatracaException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("A  porta de comunicação da catraca não foi configurada!"));
    }
    EXPECT_FALSE(Manager().IsRunning());
    Manager().AddSpin(2); // nobody to serve it: nothing happens
    EXPECT_EQ(Manager().QueuedSpins(), 0);

    m_settings = reachable;
    EXPECT_TRUE(Manager().Initialize());
    EXPECT_TRUE(Manager().Initialize()); // the running thread is reused
    EXPECT_TRUE(Manager().IsRunning());
    ASSERT_TRUE(WaitUntil([&] { return m_simulator.Connections() == 1; }));
    EXPECT_EQ(Manager().QueuedSpins(), 0);
    EXPECT_EQ(m_simulator.Connections(), 1);

    EXPECT_TRUE(Manager().Finalize());
    EXPECT_TRUE(Manager().Finalize()); // nothing left to stop
    Manager().AddSpin(1);
    EXPECT_EQ(m_simulator.Releases(), 0);
}

TEST_F(CatracaManager, ConnectionRunsInsideTheWaitWindow)
{
    QStringList texts;
    Manager().SetForegroundRunner([&](const std::function<void()>& step, const QString& text) {
        texts.append(text);
        step();
    });
    m_settings.Host.clear();
    try {
        Manager().Initialize();
        FAIL() << "Initialize without a host succeeded";
    } catch (const EPDVCatracaException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("O host (IP) da catraca não foi configurado!"));
    }
    EXPECT_EQ(texts, QStringList{"Conectando com a catraca..."});
    EXPECT_FALSE(Manager().IsRunning());
}

TEST_F(CatracaManager, TurnsWaitWhileTheCriticalSectionIsHeld)
{
    m_simulator.SetAutoPassage(10ms);
    ASSERT_TRUE(Manager().Initialize());
    Manager().AddSpin(1);
    ASSERT_TRUE(WaitUntil([&] { return m_simulator.Releases() == 1; }));

    // A synchronization cycle holds the section: the passed turn cannot be
    // taken off the queue, and a sale queuing turns waits for the cycle.
    std::promise<void> release;
    std::promise<void> held;
    std::thread cycle([&] {
        std::lock_guard section(CriticalSection());
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    ASSERT_TRUE(WaitUntil([&] { return m_simulator.Passages() == 1; }));
    auto sale = std::async(std::launch::async, [&] { Manager().AddSpin(1); });
    EXPECT_EQ(sale.wait_for(50ms), std::future_status::timeout);
    EXPECT_EQ(m_simulator.Releases(), 1);

    release.set_value();
    cycle.join();
    sale.get();
    ASSERT_TRUE(WaitUntil([&] { return Manager().QueuedSpins() == 0; }));
    EXPECT_EQ(m_simulator.Events(), QStringLiteral("RPRP"));
}

} // namespace
} // namespace tavo
