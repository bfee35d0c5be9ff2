#include "turnstile/Tavo.PDV.Catraca.h"

#include "config/Tavo.PDV.Config.h"
#include "framework/Tavo.Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <system_error>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace tavo {

namespace {

const QString kHostNaoConfigurado = QStringLiteral("O host (IP) da catraca não foi configurado!");
const QString kPortaNaoConfigurada = QStringLiteral("A  porta de comunicação da catraca não foi configurada!");
const QString kSemComunicacao = QStringLiteral("Não foi possível estabelecer uma comunicação com a catraca!");
const QString kErroEnvio = QStringLiteral("Erro ao enviar comando para catraca: ");

// Shortest pause after a command that the settings can ask for, in ms.
constexpr int kMenorTempoEspera = 10;

QString systemMessage(int error)
{
    return QString::fromStdString(std::generic_category().message(error));
}

int toMilliseconds(std::chrono::milliseconds duration)
{
    if (duration.count() < 0)
        return 0;
    if (duration.count() > 24 * 3600 * 1000)
        return 24 * 3600 * 1000;
    return static_cast<int>(duration.count());
}

// Opens a connection to one resolved address, waiting at most `timeout` and
// no longer than until `abortFd` is signalled; -1 when the controller cannot
// be reached there. The socket is left in blocking mode, with `timeout` as the
// limit of every send.
int connectTo(const addrinfo& address, std::chrono::milliseconds timeout, int abortFd)
{
    int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, address.ai_protocol);
    if (fd < 0)
        return -1;
    auto fail = [fd]() {
        ::close(fd);
        return -1;
    };

    if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
        if (errno != EINPROGRESS)
            return fail();
        pollfd waiting[2] = {{fd, POLLOUT, 0}, {abortFd, POLLIN, 0}};
        int ready;
        do {
            ready = ::poll(waiting, 2, toMilliseconds(timeout));
        } while (ready < 0 && errno == EINTR);
        if (ready <= 0 || (waiting[1].revents & POLLIN))
            return fail();
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
            return fail();
    }

    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return fail();
    timeval limit{};
    limit.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    limit.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // A controller that vanished without closing (cable pulled, power cut)
    // leaves commands unacknowledged: the connection then fails instead of
    // the polling waiting for ever on answers that never come.
    unsigned int unacknowledged = static_cast<unsigned int>(toMilliseconds(timeout)) * 3;
    ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &unacknowledged, sizeof unacknowledged);
    return fd;
}

// The default written into a new settings file, "0.0.0.0", names no
// controller: on Linux a connection to it reaches the local machine. The
// other "any address" forms are no controller either.
bool IsHostConfigured(const QString& host)
{
    static const QStringList unspecified = {QStringLiteral("0.0.0.0"), QStringLiteral("::"), QStringLiteral("0"),
                                            QStringLiteral("[::]")};
    return !host.isEmpty() && !unspecified.contains(host);
}

// True when the controller has closed its side or the connection broke.
bool peerGone(int fd)
{
    pollfd state{fd, POLLIN | POLLRDHUP, 0};
    if (::poll(&state, 1, 0) <= 0)
        return false;
    return (state.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

} // namespace

// ---------------------------------------------------------------- settings

TPDVCatracaSettings TPDVCatracaSettings::FromConfig()
{
    const TPDVConfig& config = TPDVConfig::Instance();
    TPDVCatracaSettings settings;
    settings.Host = config.CatracaHost();
    settings.Porta = config.CatracaPorta();
    // Without a pause the wait for a passage would query the controller
    // without rest and keep a core busy.
    settings.TempoEspera = std::chrono::milliseconds(std::max(config.CatracaTempoEspera(), kMenorTempoEspera));
    return settings;
}

// ---------------------------------------------------------------- connection

TPDVCatraca::TPDVCatraca(TPDVCatracaSettings settings)
    : m_settings(std::move(settings))
    , m_abortFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

TPDVCatraca::~TPDVCatraca()
{
    Disconnect();
    if (m_abortFd >= 0)
        ::close(m_abortFd);
}

void TPDVCatraca::Abort()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(m_abortFd, &one, sizeof one);
}

bool TPDVCatraca::Aborted() const
{
    pollfd state{m_abortFd, POLLIN, 0};
    return ::poll(&state, 1, 0) > 0 && (state.revents & POLLIN);
}

void TPDVCatraca::Connect()
{
    Disconnect();
    const QString host = m_settings.Host.trimmed();
    if (!IsHostConfigured(host))
        throw EPDVCatracaException(kHostNaoConfigurado);
    if (m_settings.Porta <= 0 || m_settings.Porta > 65535)
        throw EPDVCatracaException(kPortaNaoConfigurada);

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray port = QByteArray::number(m_settings.Porta);
    if (::getaddrinfo(host.toUtf8().constData(), port.constData(), &hints, &found) != 0 || !found)
        throw EPDVCatracaException(kSemComunicacao);
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, &::freeaddrinfo);

    for (const addrinfo* address = found; address && m_fd < 0 && !Aborted(); address = address->ai_next)
        m_fd = connectTo(*address, m_settings.TempoConexao, m_abortFd);
    if (m_fd < 0)
        throw EPDVCatracaException(kSemComunicacao);
}

void TPDVCatraca::Disconnect()
{
    if (m_fd >= 0) {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_fd = -1;
    }
    m_reader.Clear();
}

bool TPDVCatraca::Connected() const
{
    return m_fd >= 0 && !peerGone(m_fd);
}

void TPDVCatraca::RaiseNoCommunication()
{
    Disconnect();
    throw EPDVCatracaException(kSemComunicacao);
}

void TPDVCatraca::SendCommand(const QByteArray& payload)
{
    if (!Connected())
        RaiseNoCommunication();

    QByteArray frame;
    try {
        frame = TPDVCatracaFrame::Build(payload);
    } catch (const std::exception& e) {
        throw EPDVCatracaException(kErroEnvio + messageOf(e));
    }

    qsizetype sent = 0;
    while (sent < frame.size()) {
        const ssize_t written = ::send(m_fd, frame.constData() + sent, static_cast<size_t>(frame.size() - sent), MSG_NOSIGNAL);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            throw EPDVCatracaException(kErroEnvio + systemMessage(error));
        }
        sent += written;
    }
}

void TPDVCatraca::ReadWaiting()
{
    int waiting = 0;
    if (::ioctl(m_fd, FIONREAD, &waiting) != 0)
        RaiseNoCommunication();
    if (waiting <= 0) {
        if (peerGone(m_fd))
            RaiseNoCommunication();
        return;
    }
    QByteArray bytes(waiting, Qt::Uninitialized);
    const ssize_t received = ::recv(m_fd, bytes.data(), static_cast<size_t>(waiting), MSG_DONTWAIT);
    if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (received <= 0)
        RaiseNoCommunication();
    bytes.resize(received);
    m_reader.Append(bytes);
}

void TPDVCatraca::InsertSpin()
{
    SendCommand(TPDVCatracaFrame::ComandoLiberar);
}

std::optional<int> TPDVCatraca::SpinCountAnswer()
{
    SendCommand(TPDVCatracaFrame::ComandoContador);
    // The answer is not awaited: what has arrived by now is what counts. With
    // a pause after every command, that is the answer to the previous query.
    ReadWaiting();
    std::optional<int> latest;
    for (const QByteArray& payload : m_reader.TakePayloads()) {
        if (auto counter = TPDVCatracaFrame::CounterOf(payload))
            latest = counter;
    }
    return latest;
}

int TPDVCatraca::SpinCount()
{
    return SpinCountAnswer().value_or(0);
}

} // namespace tavo
