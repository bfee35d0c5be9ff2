#pragma once

#include <netinet/in.h>
#include <vector>

namespace tavo::test {

// The address of `port` of 127.0.0.1.
sockaddr_in LoopbackAddress(int port);
// Binds the socket `fd` to a free port of 127.0.0.1 and returns the port
// (0 when that failed).
int BindLoopback(int fd);
// Starts a connection to `port` of 127.0.0.1 without waiting for it; returns
// the socket, which the caller closes.
int ConnectLoopback(int port);

// A loopback port nobody listens on: connections are refused at once.
class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;
    int port() const { return m_port; }

protected:
    int m_fd = -1;
    int m_port = 0;
};

// A loopback port whose listener never accepts and whose queue is full: new
// connection attempts get no answer at all, like a host that is down.
class UnansweredPort : public ClosedPort {
public:
    UnansweredPort();
    ~UnansweredPort();

private:
    std::vector<int> m_clients;
};

} // namespace tavo::test
