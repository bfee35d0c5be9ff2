#pragma once

#include "CentralSim.h"
#include "support/InternetSwitch.h"
#include "support/LocalDatabaseFixture.h"

namespace tavo::test {

// A terminal in a fresh program folder talking to a central-service simulator
// on a loopback port: the three properties files point at it, the internet
// test answers, and the seeded points of sale can be bound.
class TerminalFixture : public LocalDatabaseFixture {
public:
    static QString WebKey() { return QStringLiteral("LOJACENTRO0000000000000000000011"); }
    static QString BilheteriaKey() { return QStringLiteral("BILHETERIAPARQUE0000000000000012"); }

protected:
    void SetUp() override;
    void TearDown() override;

    // Stores the point of sale of `key` as the binding dialog would.
    void bind(const QString& key);
    // Binds the point of sale of `key` and stores an organizer (1), an event
    // (10) and a ticket type (100) to sell; answers the point of sale's id.
    qint64 bindSeller(const QString& key);
    // Requests the simulator received whose path contains `fragment`.
    int requestsTo(const std::string& fragment) const;

    centralsim::CentralSim m_sim;
    int m_port = 0;
    InternetSwitch m_internet;
};

} // namespace tavo::test
