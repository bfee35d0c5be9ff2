/*
 * Runs a fake turnstile controller on one background thread that polls an eventfd, the listening
 * socket and at most one client socket. Incoming bytes are buffered and split into frames, and
 * each frame is checked by rebuilding it with Frame. Valid payloads go to HandlePayload, which
 * counts the command and queues delayed answers or passages in m_pending. DuePending, run on each
 * loop turn and after every payload, fires the entries whose time has come. All state is guarded
 * by m_mutex; public calls change it under the lock and write the eventfd so the thread wakes and
 * recomputes its poll timeout.
 */
#include "support/TurnstileSimulator.h"

#include "support/LoopbackPort.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavo::test {

namespace {
const QByteArray kQuery = QByteArrayLiteral("01+RQ+00+R");
const QByteArray kRelease = QByteArrayLiteral("11+REON+00+1]9999999] L i b e r a d o]");
const QByteArray kAnswer = QByteArrayLiteral("01+RQ+000+R]");
} // namespace

// Layout: 0x02, payload length as two bytes (low byte first), the payload, then the XOR of every
// byte from the length onward with the start byte left out, then 0x03. A 3-byte payload gives
// length bytes 3 and 0 and an 8-byte frame, so a frame always takes its payload length plus 5.
QByteArray TurnstileSimulator::Frame(const QByteArray& payload)
{
    QByteArray frame;
    frame.append('\x02');
    frame.append(static_cast<char>(payload.size() & 0xFF));
    frame.append(static_cast<char>((payload.size() >> 8) & 0xFF));
    frame.append(payload);
    unsigned char sum = 0;
    for (qsizetype i = 1; i < frame.size(); ++i)
        sum ^= static_cast<unsigned char>(frame[i]);
    frame.append(static_cast<char>(sum));
    frame.append('\x03');
    return frame;
}

TurnstileSimulator::TurnstileSimulator()
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_listenFd < 0)
        throw std::runtime_error("turnstile simulator: no socket");
    int on = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // BindLoopback's result is used as the port, and zero counts as failure. The socket is closed
    // before throwing because no destructor runs when a constructor throws.
    m_port = static_cast<quint16>(BindLoopback(m_listenFd));
    if (m_port == 0 || ::listen(m_listenFd, 4) != 0) {
        ::close(m_listenFd);
        throw std::runtime_error("turnstile simulator: cannot listen on loopback");
    }
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_thread = std::thread(&TurnstileSimulator::Run, this);
}

TurnstileSimulator::~TurnstileSimulator()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    // m_stop is set under the lock and then the eventfd is written, so a poll waiting with no
    // timeout returns and the loop sees m_stop before the descriptors are closed below.
    Wake();
    m_thread.join();
    if (m_clientFd >= 0)
        ::close(m_clientFd);
    ::close(m_listenFd);
    ::close(m_wakeFd);
}

TPDVCatracaSettings TurnstileSimulator::Settings(std::chrono::milliseconds tempoEspera) const
{
    TPDVCatracaSettings settings;
    settings.Host = QStringLiteral("127.0.0.1");
    settings.Porta = m_port;
    settings.TempoEspera = tempoEspera;
    settings.TempoConexao = std::chrono::seconds(5);
    settings.TempoNovaTentativa = std::chrono::milliseconds(20);
    return settings;
}

void TurnstileSimulator::Wake()
{
    // Adding 1 to the eventfd counter makes it readable; Run drains it after poll returns.
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(m_wakeFd, &one, sizeof one);
}

// Caller must hold m_mutex. Both the settable counter and the passage total go up, and waiters on
// m_changed are woken.
void TurnstileSimulator::PassageLocked()
{
    ++m_counter;
    ++m_passages;
    m_events.append(QLatin1Char('P'));
    m_changed.notify_all();
}

void TurnstileSimulator::SimulatePassage()
{
    std::lock_guard lock(m_mutex);
    PassageLocked();
}

void TurnstileSimulator::DropConnection()
{
    std::unique_lock lock(m_mutex);
    m_dropRequested = true;
    Wake();
    // Blocks until Run has closed the client and cleared the flag; the wait releases m_mutex so
    // the thread can take it meanwhile.
    m_changed.wait(lock, [this] { return !m_dropRequested; });
}

void TurnstileSimulator::Run()
{
    for (;;) {
        // -1 lets poll wait until a descriptor or the eventfd wakes it.
        int timeout = -1;
        int clientFd;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
            if (m_dropRequested) {
                CloseClient();
                m_dropRequested = false;
                m_changed.notify_all();
            }
            DuePending();
            if (!m_pending.empty()) {
                auto next = std::min_element(m_pending.begin(), m_pending.end(),
                                             [](const Pending& a, const Pending& b) { return a.due < b.due; });
                auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next->due - Clock::now()).count();
                // One millisecond is added because duration_cast truncates: an answer due in 2.7
                // ms gives 2, and waking after 2 ms would find it not yet due. Waits already past
                // become 0.
                timeout = static_cast<int>(std::max<long long>(0, wait + 1));
            }
            // The client descriptor is copied under the lock, and poll runs unlocked, so public
            // calls are not blocked while the thread waits.
            clientFd = m_clientFd;
        }

        pollfd watched[3] = {{m_wakeFd, POLLIN, 0}, {m_listenFd, POLLIN, 0}, {clientFd, POLLIN, 0}};
        // Without a client only the eventfd and the listening socket are polled.
        const int count = clientFd >= 0 ? 3 : 2;
        if (::poll(watched, static_cast<nfds_t>(count), timeout) < 0 && errno != EINTR)
            return;

        if (watched[0].revents & POLLIN) {
            std::uint64_t value;
            [[maybe_unused]] auto got = ::read(m_wakeFd, &value, sizeof value);
        }
        std::lock_guard lock(m_mutex);
        if (watched[1].revents & POLLIN)
            AcceptClient();
        // Any event on the client, hangup or error included, leads to a read, where recv returning
        // 0 or an error closes it. The descriptor comparison skips the read when AcceptClient just
        // above replaced the polled client.
        if (count == 3 && watched[2].revents && clientFd == m_clientFd)
            ReadClient();
    }
}

void TurnstileSimulator::AcceptClient()
{
    const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return;
    // Only one client is kept: a new connection closes the previous one and discards its buffered
    // bytes. m_connection is the generation that queued answers are matched against.
    CloseClient();
    m_clientFd = fd;
    ++m_connection;
    ++m_connections;
    m_changed.notify_all();
}

void TurnstileSimulator::CloseClient()
{
    if (m_clientFd >= 0) {
        ::close(m_clientFd);
        m_clientFd = -1;
    }
    m_buffer.clear();
}

void TurnstileSimulator::ReadClient()
{
    char chunk[4096];
    const ssize_t received = ::recv(m_clientFd, chunk, sizeof chunk, 0);
    // An empty non-blocking read or an interrupted call is not a failure; 0 means the peer closed.
    if (received < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (received <= 0) {
        CloseClient();
        return;
    }
    m_buffer.append(chunk, received);
    for (;;) {
        const qsizetype start = m_buffer.indexOf('\x02');
        if (start < 0) {
            // A buffer with no start byte at all is discarded and counts as a single bad frame.
            m_badFrames += m_buffer.isEmpty() ? 0 : 1;
            m_buffer.clear();
            return;
        }
        // Bytes before a start byte count as one bad frame and are dropped, so the buffer always
        // begins at a start byte from here on.
        if (start > 0) {
            ++m_badFrames;
            m_buffer.remove(0, start);
        }
        if (m_buffer.size() < 3)
            return;
        const int length = static_cast<unsigned char>(m_buffer[1]) | (static_cast<unsigned char>(m_buffer[2]) << 8);
        // Until the whole frame (length plus 5 bytes) is buffered, the bytes wait for the next
        // read.
        if (m_buffer.size() < length + 5)
            return;
        const QByteArray frame = m_buffer.left(length + 5);
        m_buffer.remove(0, length + 5);
        const QByteArray payload = frame.mid(3, length);
        // The frame is validated by rebuilding it from its payload, so a wrong checksum or a wrong
        // end byte both make it differ. Such a frame is dropped, and scanning goes on with the
        // rest of the buffer.
        if (Frame(payload) != frame) {
            ++m_badFrames;
            continue;
        }
        HandlePayload(payload);
    }
}

void TurnstileSimulator::HandlePayload(const QByteArray& payload)
{
    const auto now = Clock::now();
    // A query queues an answer that carries the counter and connection of its arrival, so a later
    // counter change or reconnection before it is due does not alter what it says or where it
    // goes.
    if (payload == kQuery) {
        ++m_queries;
        if (m_answering)
            m_pending.push_back({now + m_answerDelay, false, m_counter, m_connection});
    } else if (payload == kRelease) {
        // A release queues a passage only when auto passage is set; the passage entry's counter
        // field is unused.
        ++m_releases;
        m_events.append(QLatin1Char('R'));
        if (m_autoPassage)
            m_pending.push_back({now + *m_autoPassage, true, 0, m_connection});
    } else {
        ++m_unknownCommands;
    }
    // Run at once so that zero delays are answered in this turn instead of waiting for the next
    // poll.
    DuePending();
    m_changed.notify_all();
}

void TurnstileSimulator::DuePending()
{
    const auto now = Clock::now();
    std::vector<Pending> later;
    // Oldest first, so that answers leave in the order of their queries.
    std::stable_sort(m_pending.begin(), m_pending.end(), [](const Pending& a, const Pending& b) { return a.due < b.due; });
    // Entries not yet due are kept for later. A due passage raises the counter. A due answer is
    // sent only on the connection its query came in on, and only while a client is open; otherwise
    // it is dropped.
    for (const Pending& item : m_pending) {
        if (item.due > now) {
            later.push_back(item);
            continue;
        }
        if (item.passage) {
            PassageLocked();
        } else if (item.connection == m_connection && m_clientFd >= 0) {
            // Bare mode sends 1, 2, 3… across answers whatever the counter is. Otherwise the
            // marker is followed by the counter recorded at query time; counter 7 gives the
            // payload "01+RQ+000+R]7".
            const QByteArray frame = m_bareAnswers ? Frame(QByteArray::number(++m_bareNumber))
                                                   : Frame(kAnswer + QByteArray::number(item.counter));
            // MSG_NOSIGNAL stops a closed peer from raising SIGPIPE in the test process; send
            // errors are ignored.
            [[maybe_unused]] auto sent = ::send(m_clientFd, frame.constData(), static_cast<size_t>(frame.size()), MSG_NOSIGNAL);
        }
    }
    m_pending = std::move(later);
}

} // namespace tavo::test
