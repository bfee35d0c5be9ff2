#pragma once

#include <QTcpServer>

namespace tavo::test {

// Points the internet test at a loopback port that answers (reachable) or at
// one that nobody listens on (no internet), with revalidation on so that each
// test sees the state it set.
class InternetSwitch {
public:
    InternetSwitch();
    void set(bool reachable);

private:
    QTcpServer m_listener;
};

} // namespace tavo::test
