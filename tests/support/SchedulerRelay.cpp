/*
 * Runs a background thread that relays TCP connections from a loopback port to the scheduler on
 * port 631, one socket pair per accepted client. The constructor picks a free port once and keeps
 * it in m_port, so start() can listen on that same port again. stop() and start() set m_wanted,
 * bump m_request, then spin until the thread copies that generation into m_served. The thread does
 * so only after closing or reopening the listener in the same pass. The loop polls with a 10 ms
 * timeout, so m_quit and new requests are noticed even without traffic.
 */
#include "support/SchedulerRelay.h"

#include "support/LoopbackPort.h"

#include <arpa/inet.h>
#include <QByteArray>
#include <cups/cups.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace tavo::test {
namespace {

constexpr int SchedulerPort = 631;

// A listener on `port` (0: any free one); -1 when it cannot be made.
int listenOn(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // SO_REUSEADDR lets start() bind the same port again after stop() closed it, even while
    // earlier connections linger in TIME_WAIT.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = LoopbackAddress(port);
    socklen_t size = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(fd);
        return -1;
    }
    // With port 0 the kernel's choice is written back to the caller; with a fixed port the value
    // is unchanged.
    port = ntohs(address.sin_port);
    return fd;
}

int connectScheduler()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = LoopbackAddress(SchedulerPort);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Copies what `from` has to `to`; false when either side is done.
bool pass(int from, int to)
{
    char buffer[16384];
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got <= 0)
        return false;
    // Loops because write may accept fewer bytes than asked; a zero or failed write ends the pair.
    for (ssize_t sent = 0; sent < got;) {
        const ssize_t n = ::write(to, buffer + sent, static_cast<size_t>(got - sent));
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

} // namespace

SchedulerRelay::SchedulerRelay()
{
    int port = 0;
    const int fd = listenOn(port);
    m_port = port;
    m_thread = std::thread([this, fd] {
        int listener = fd;
        std::vector<std::pair<int, int>> pairs;  // client, scheduler
        auto closeAll = [&] {
            for (const auto& [client, scheduler] : pairs) {
                ::close(client);
                ::close(scheduler);
            }
            pairs.clear();
        };
        while (!m_quit) {
            // The generation is read before m_wanted is acted on, so a request made after this
            // read is reported as served only on a later pass, one that has seen its flag.
            const int request = m_request;
            if (!m_wanted && listener >= 0) {
                ::close(listener);
                listener = -1;
                // Also closing the relayed pairs is what cuts connections that are already open,
                // as a stopped scheduler would.
                closeAll();
            } else if (m_wanted && listener < 0) {
                int again = m_port;
                listener = listenOn(again);
            }
            m_served = request;

            std::vector<pollfd> fds;
            if (listener >= 0)
                fds.push_back({listener, POLLIN, 0});
            for (const auto& [client, scheduler] : pairs) {
                fds.push_back({client, POLLIN, 0});
                fds.push_back({scheduler, POLLIN, 0});
            }
            // Timeout or error skips the pass; with nothing to watch, poll simply sleeps for 10
            // ms.
            if (::poll(fds.data(), fds.size(), 10) <= 0)
                continue;
            size_t i = 0;
            std::vector<std::pair<int, int>> open;
            // Entries of fds are consumed in the order they were pushed: the listener first when
            // present, then one client entry and one scheduler entry per pair. So i must advance
            // exactly in step with that order.
            if (listener >= 0 && (fds[i++].revents & POLLIN)) {
                const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                // A client is closed at once when the scheduler cannot be reached, so it sees its
                // connection end rather than hang.
                const int scheduler = client >= 0 ? connectScheduler() : -1;
                if (scheduler >= 0)
                    open.emplace_back(client, scheduler);
                else if (client >= 0)
                    ::close(client);
            }
            for (const auto& [client, scheduler] : pairs) {
                // Hangups and errors also go through pass, whose read then returns 0 or -1 and
                // closes the pair; a side with no events counts as fine.
                const bool clientOk = !(fds[i++].revents & (POLLIN | POLLHUP | POLLERR)) || pass(client, scheduler);
                const bool schedulerOk =
                    !(fds[i++].revents & (POLLIN | POLLHUP | POLLERR)) || pass(scheduler, client);
                if (clientOk && schedulerOk) {
                    open.emplace_back(client, scheduler);
                } else {
                    ::close(client);
                    ::close(scheduler);
                }
            }
            // Newly accepted pairs join the surviving ones and are all watched on the next poll.
            pairs = std::move(open);
        }
        closeAll();
        if (listener >= 0)
            ::close(listener);
    });
}

SchedulerRelay::~SchedulerRelay()
{
    m_quit = true;
    m_thread.join();
}

void SchedulerRelay::waitFor(int generation)
{
    // Also returns once m_quit is set, so a waiter does not spin forever after destruction has
    // begun.
    while (m_served < generation && !m_quit)
        std::this_thread::yield();
}

void SchedulerRelay::stop()
{
    m_wanted = false;
    waitFor(++m_request);
}

void SchedulerRelay::start()
{
    m_wanted = true;
    waitFor(++m_request);
}

SchedulerRelay::UseHere::UseHere(const SchedulerRelay& relay)
{
    cupsSetServer(QByteArray("127.0.0.1:" + QByteArray::number(relay.port())).constData());
}

SchedulerRelay::UseHere::~UseHere() { cupsSetServer(nullptr); }

} // namespace tavo::test
