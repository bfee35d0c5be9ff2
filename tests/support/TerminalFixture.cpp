/*
 * Brings up a terminal against the central-service simulator. SetUp prepares the local database,
 * loads the seed, starts the simulator on a loopback port and writes the properties files that
 * point at it. TearDown stops the simulator before the database fixture is torn down. The helpers
 * bind points of sale, seed a sellable ticket type and count the requests the simulator recorded.
 */
#include "support/TerminalFixture.h"

#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "support/CentralSimFixture.h"
#include "support/LocalSeed.h"

namespace tavo::test {

void TerminalFixture::SetUp()
{
    LocalDatabaseFixture::SetUp();
    m_sim.LoadSeedFile(CentralSimFixture::SeedFile());
    // The port is known only once the simulator runs, so the web properties file must be written
    // after Start.
    m_port = m_sim.Start();
    programFolder().write(QStringLiteral("TavoWeb.properties"),
                          QStringLiteral("Web.Host=127.0.0.1\nWeb.Port=%1\nWeb.AppPath=\n").arg(m_port).toUtf8());
    programFolder().write(QStringLiteral("TavoPDV.properties"), "PDV.Printer=\n");
    m_internet.set(true);
}

void TerminalFixture::TearDown()
{
    m_sim.Stop();
    LocalDatabaseFixture::TearDown();
}

void TerminalFixture::bind(const QString& key) { PontoVendaBC().Download(key); }

qint64 TerminalFixture::bindSeller(const QString& key)
{
    bind(key);
    SeedOrganizador(1);
    SeedEvento(10, 1);
    SeedIngresso(100, 10);
    return PontoVendaBC().Id();
}

int TerminalFixture::requestsTo(const std::string& fragment) const
{
    int count = 0;
    for (const auto& request : m_sim.Requests())
        if (request.path.find(fragment) != std::string::npos)
            ++count;
    return count;
}

} // namespace tavo::test
