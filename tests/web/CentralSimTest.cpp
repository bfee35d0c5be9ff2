#include "support/CentralSimFixture.h"
#include "support/QtPrinting.h"
#include "framework/Tavo.Helpful.h"
#include "web/Tavo.Web.Resource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <chrono>
#include <thread>

namespace tavo::test {
namespace {

using ::testing::HasSubstr;

using CentralSimTest = CentralSimFixture;

TEST_F(CentralSimTest, TheSeedHoldsAWebAndABoxOfficePointOfSaleAndARealisticCatalogue)
{
    const auto pontos = NewPontoVendaResource(Settings())->FindAll();
    ASSERT_EQ(pontos.size(), 2u);
    EXPECT_FALSE(pontos[0].bilheteria);
    EXPECT_TRUE(pontos[1].bilheteria);
    for (const auto& p : pontos)
        EXPECT_EQ(p.apikey.size(), 32) << p.descricao.toStdString();

    const auto eventos = NewEventoResource(Settings())->FindAllByPontoVenda(WebKey());
    ASSERT_GE(eventos.size(), 3u);
    int maps = 0;
    int logos = 0;
    int boxes = 0;
    for (const TEventoDTO& e : eventos) {
        boxes += static_cast<int>(e.camarotes.size());
        for (const TIngressoDTO& i : e.ingressos) {
            EXPECT_GE(i.vias.size(), 1u) << i.descricao.toStdString();
            EXPECT_LE(i.vias.size(), 2u) << i.descricao.toStdString();
        }
        if (!e.mapa.isEmpty()) {
            ++maps;
            EXPECT_FALSE(QImage::fromData(Base64ToStream(e.mapa), "PNG").isNull()) << e.nome.toStdString();
        }
        if (!e.organizador.impLogomarca.isEmpty()) {
            ++logos;
            EXPECT_FALSE(QImage::fromData(Base64ToStream(e.organizador.impLogomarca), "PNG").isNull());
        }
    }
    EXPECT_EQ(maps, 1);
    EXPECT_EQ(logos, 1);
    EXPECT_GE(boxes, 3);
}

TEST_F(CentralSimTest, ADelayedAnswerStillArrivesAndStopDoesNotWaitForIt)
{
    m_sim.DelayAnswer("/rest/status", std::chrono::milliseconds(300));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(NewStatusResource(Settings())->Online());
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));

    m_sim.ClearFailures();
    m_sim.DelayAnswer("*", std::chrono::minutes(10));
    std::thread caller([this] { NewStatusResource(Settings())->Online(); });
    while (m_sim.Requests().size() < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto stopping = std::chrono::steady_clock::now();
    m_sim.Stop();
    caller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(60));
}

TEST_F(CentralSimTest, PointOfSaleWithoutEventsIsAnswered404UnlessToldOtherwise)
{
    QFile file(SeedFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject seed = QJsonDocument::fromJson(file.readAll()).object();
    QJsonObject map = seed.value(QStringLiteral("eventosPorPontoVenda")).toObject();
    map.insert(WebKey(), QJsonArray());
    seed.insert(QStringLiteral("eventosPorPontoVenda"), map);
    m_sim.LoadSeed(seed);

    EXPECT_THROW(NewEventoResource(Settings())->FindAllByPontoVenda(WebKey()), ETavoWebContentNotFound);
    m_sim.SetEmptyEventListStatus(200);
    EXPECT_TRUE(NewEventoResource(Settings())->FindAllByPontoVenda(WebKey()).empty());
    // A point of sale with events is answered with them either way.
    EXPECT_FALSE(NewEventoResource(Settings())->FindAllByPontoVenda(BilheteriaKey()).empty());
}

TEST_F(CentralSimTest, RecordsEveryRequestWithItsBody)
{
    TCaixaDTO caixa;
    caixa.eventoId = 101;
    caixa.historico = QStringLiteral("ABERTURA DE CAIXA");
    caixa.valor = Currency::fromCents(10000);
    NewCaixaResource(Settings())->Send({caixa});
    const auto requests = m_sim.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_THAT(requests[0].body.toStdString(), HasSubstr("\"historico\":\"ABERTURA DE CAIXA\""));
    ASSERT_EQ(m_sim.Caixas().size(), 1);
    EXPECT_EQ(m_sim.Caixas()[0][QStringLiteral("valor")].toDouble(), 100.0);
}

TEST(CentralSimProgram, ServesTheSeedFileOnTheGivenPort)
{
    QProcess program;
    program.start(QStringLiteral(TAVO_BINARY_DIR "/tools/central-sim/central-sim"),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--seed"), CentralSimFixture::SeedFile(),
                   QStringLiteral("--app-path"), QStringLiteral("/api")});
    ASSERT_TRUE(program.waitForStarted(30000)) << program.errorString().toStdString();
    QByteArray banner;
    while (!banner.contains('\n') && program.waitForReadyRead(30000))
        banner += program.readAllStandardOutput();
    const auto match = QRegularExpression(QStringLiteral(":(\\d+)/api")).match(QString::fromUtf8(banner));
    ASSERT_TRUE(match.hasMatch()) << banner.toStdString();
    const TWebSettings settings{QStringLiteral("127.0.0.1"), match.captured(1).toInt(), QStringLiteral("/api")};

    const auto pontoVenda = NewPontoVendaResource(settings)->Find(CentralSimFixture::BilheteriaKey());
    ASSERT_TRUE(pontoVenda.has_value());
    EXPECT_TRUE(pontoVenda->bilheteria);

    program.terminate();
    EXPECT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
}

TEST(CentralSimProgram, RefusesAMissingSeedFile)
{
    QProcess program;
    program.start(QStringLiteral(TAVO_BINARY_DIR "/tools/central-sim/central-sim"),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--seed"), QStringLiteral("/nao/existe.json")});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_NE(program.exitCode(), 0);
    EXPECT_THAT(program.readAllStandardError().toStdString(), HasSubstr("/nao/existe.json"));
}

} // namespace
} // namespace tavo::test
