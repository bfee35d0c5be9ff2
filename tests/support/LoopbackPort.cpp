/*
 * Builds loopback test endpoints on raw POSIX sockets. BindLoopback binds to port 0 so the kernel
 * picks a free port, then reads that port back with getsockname. ClosedPort keeps such a socket
 * bound but never listening, so connects to it are refused. UnansweredPort listens with a backlog
 * of 0 and then opens connections of its own to that port.
 */
#include "support/LoopbackPort.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavo::test {

sockaddr_in LoopbackAddress(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

int BindLoopback(int fd)
{
    sockaddr_in address = LoopbackAddress(0);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return 0;
    socklen_t size = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return 0;
    return ntohs(address.sin_port);
}

int ConnectLoopback(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const sockaddr_in address = LoopbackAddress(port);
    ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    return fd;
}

// m_fd is declared before m_port, so the socket exists by the time BindLoopback receives it.
ClosedPort::ClosedPort() : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)), m_port(BindLoopback(m_fd)) {}

ClosedPort::~ClosedPort()
{
    ::close(m_fd);
}

UnansweredPort::UnansweredPort()
{
    ::listen(m_fd, 0);
    // Nothing ever accepts these three non-blocking connects, so they stay pending in the queue
    // the header describes as full.
    for (int i = 0; i < 3; ++i)
        m_clients.push_back(ConnectLoopback(m_port));
}

UnansweredPort::~UnansweredPort()
{
    for (int client : m_clients)
        ::close(client);
}

} // namespace tavo::test
