#pragma once

#include "CentralSim.h"
#include "web/Tavo.Web.HttpClient.h"

#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>

namespace tavo::test {

// A central-service simulator on a random loopback port, seeded with the
// repository's catalogue, for the length of one test.
class CentralSimFixture : public ::testing::Test {
public:
    // Keys of the seeded points of sale.
    static QString WebKey() { return QStringLiteral("LOJACENTRO0000000000000000000011"); }
    static QString BilheteriaKey() { return QStringLiteral("BILHETERIAPARQUE0000000000000012"); }
    // The repository's seed catalogue (also the demo's).
    static QString SeedFile();
    // That catalogue with the event `eventoId` held thirty days from today
    // and its ticket types on sale from yesterday for thirty days, so that a
    // run does not age; `adjust`, when given, changes each ticket type further.
    static QJsonObject SeedOnSaleToday(qint64 eventoId, const std::function<void(QJsonObject& ingresso)>& adjust = {});

protected:
    void SetUp() override;
    void TearDown() override;

    // Settings that address the simulator (with the given path prefix).
    TWebSettings Settings(const QString& appPath = QString()) const;

    // Paths of the requests the simulator received, in order.
    std::vector<std::string> RequestPaths() const;

    centralsim::CentralSim m_sim;
    int m_port = 0;
};

} // namespace tavo::test
