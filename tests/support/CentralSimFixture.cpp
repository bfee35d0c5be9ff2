#include "support/CentralSimFixture.h"

namespace tavo::test {

QString CentralSimFixture::SeedFile()
{
    return QStringLiteral(CENTRAL_SIM_SEED_DIR "/catalogo.json");
}

void CentralSimFixture::SetUp()
{
    m_sim.LoadSeedFile(SeedFile());
    m_port = m_sim.Start();
}

void CentralSimFixture::TearDown()
{
    m_sim.Stop();
}

TWebSettings CentralSimFixture::Settings(const QString& appPath) const
{
    return TWebSettings{QStringLiteral("127.0.0.1"), m_port, appPath};
}

std::vector<std::string> CentralSimFixture::RequestPaths() const
{
    std::vector<std::string> paths;
    for (const auto& request : m_sim.Requests())
        paths.push_back(request.path);
    return paths;
}

} // namespace tavo::test
