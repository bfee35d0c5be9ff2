#pragma once

// A loopback port in front of the CUPS scheduler (localhost:631) that can be
// stopped and started again, so that a test sees "the scheduler stopped, and
// came back" without stopping the scheduler every other test is using.
// libcups talks to it from the threads that call UseHere(); every other
// thread and process keeps talking to the scheduler itself.

#include <atomic>
#include <thread>

namespace tavo::test {

class SchedulerRelay {
public:
    SchedulerRelay();  // listening
    ~SchedulerRelay();
    SchedulerRelay(const SchedulerRelay&) = delete;
    SchedulerRelay& operator=(const SchedulerRelay&) = delete;

    int port() const { return m_port; }
    // Like a stopped scheduler: connections are refused and the open ones cut.
    // Returns once that holds.
    void stop();
    // Listening again on the same port.
    void start();

    // libcups of the calling thread talks to the relay until the scope ends.
    class UseHere {
    public:
        explicit UseHere(const SchedulerRelay& relay);
        ~UseHere();
        UseHere(const UseHere&) = delete;
        UseHere& operator=(const UseHere&) = delete;
    };

private:
    void run();
    void waitFor(int generation);

    int m_port = 0;
    std::atomic<bool> m_wanted{true};
    std::atomic<bool> m_quit{false};
    std::atomic<int> m_request{0};
    std::atomic<int> m_served{0};
    std::thread m_thread;
};

} // namespace tavo::test
