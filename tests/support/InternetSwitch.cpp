/*
 * Set points the internet test at the listener's open loopback port for reachable; for unreachable
 * it borrows a free port from a probe and closes it, so nothing listens there.
 */
#include "support/InternetSwitch.h"

#include "framework/Tavo.Helpful.h"

namespace tavo::test {

InternetSwitch::InternetSwitch() { m_listener.listen(QHostAddress::LocalHost); }

void InternetSwitch::set(bool reachable)
{
    quint16 port = m_listener.serverPort();
    if (!reachable) {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        port = probe.serverPort();
        probe.close();
    }
    TInternetTest::SetTarget(QStringLiteral("127.0.0.1"), port);
    TInternetTest::SetRevalidate(true);
}

} // namespace tavo::test
