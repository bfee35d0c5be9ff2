/*
 * Runs a central-service simulator for each test, loaded with the repository's seed catalogue, and
 * reports the port it listens on and the paths it was asked for. SetUp loads the seed and starts
 * it, and TearDown stops it. SeedOnSaleToday rewrites one event's dates relative to today, so
 * seeded sales stay open whenever the tests run.
 */
#include "support/CentralSimFixture.h"

#include <QDate>
#include <QJsonArray>

namespace tavo::test {

QString CentralSimFixture::SeedFile()
{
    return QStringLiteral(CENTRAL_SIM_SEED_DIR "/catalogo.json");
}

QJsonObject CentralSimFixture::SeedOnSaleToday(qint64 eventoId, const std::function<void(QJsonObject& ingresso)>& adjust)
{
    QJsonObject seed = centralsim::ReadSeedFile(SeedFile());
    const QDate today = QDate::currentDate();
    // Dates are written as dd/MM/yyyy.
    const auto text = [](QDate date) { return date.toString(QStringLiteral("dd/MM/yyyy")); };
    QJsonArray eventos = seed.value(QStringLiteral("eventos")).toArray();
    for (int e = 0; e < eventos.size(); ++e) {
        QJsonObject evento = eventos[e].toObject();
        // Other events are kept as they are; if no id matches, the seed comes back unchanged.
        if (evento.value(QStringLiteral("id")).toInteger() != eventoId)
            continue;
        // The event is held thirty to thirty-one days ahead, and each of its ticket types goes on
        // sale from the start of yesterday until the end of the event's start day.
        evento[QStringLiteral("dtInicio")] = text(today.addDays(30));
        evento[QStringLiteral("dtFim")] = text(today.addDays(31));
        QJsonArray ingressos = evento.value(QStringLiteral("ingressos")).toArray();
        for (int i = 0; i < ingressos.size(); ++i) {
            QJsonObject ingresso = ingressos[i].toObject();
            ingresso[QStringLiteral("dtInicio")] = text(today.addDays(-1));
            ingresso[QStringLiteral("hrInicio")] = QStringLiteral("00:00:00");
            ingresso[QStringLiteral("dtFim")] = text(today.addDays(30));
            ingresso[QStringLiteral("hrFim")] = QStringLiteral("23:59:00");
            if (adjust)
                adjust(ingresso);
            // QJsonArray and QJsonObject give back copies, so each changed level is written back
            // up to the seed.
            ingressos[i] = ingresso;
        }
        evento[QStringLiteral("ingressos")] = ingressos;
        eventos[e] = evento;
    }
    seed[QStringLiteral("eventos")] = eventos;
    return seed;
}

void CentralSimFixture::SetUp()
{
    m_sim.LoadSeedFile(SeedFile());
    // The port the simulator reports is kept for Settings.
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
