/*
 * Exercises the central service simulator, both in-process through CentralSimFixture, whose m_sim
 * the web resources reach through Settings(), and as the standalone central-sim program started
 * with QProcess. The in-process tests check the seeded catalogue, delayed and failing answers,
 * that requests are recorded with body and headers, how a repeated idempotency key is answered,
 * that a state journal carries what was stored across a restart, and catalogues generated in
 * revisions. The program tests read the listening port from its first output line, and check
 * moving catalogue dates by --dates-from and the exit codes for bad arguments.
 */
#include "CatalogueGenerator.h"
#include "support/CentralSimFixture.h"
#include "web/Tavo.Web.DeliveryKey.h"
#include "support/QtPrinting.h"
#include "framework/Tavo.Helpful.h"
#include "web/Tavo.Web.Resource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <thread>

namespace tavo::test {
namespace {

using ::testing::HasSubstr;

using CentralSimTest = CentralSimFixture;

TEST_F(CentralSimTest, TheSeedHoldsAWebAndABoxOfficePointOfSaleAndARealisticCatalogue)
{
    // FindAll returns the web point of sale first and the box-office one second; each API key is
    // 32 characters.
    const auto pontos = NewPontoVendaResource(Settings())->FindAll();
    ASSERT_EQ(pontos.size(), 2u);
    EXPECT_FALSE(pontos[0].bilheteria);
    EXPECT_TRUE(pontos[1].bilheteria);
    for (const auto& p : pontos)
        EXPECT_EQ(p.apikey.size(), 32) << p.descricao.toStdString();

    // The web key's events number at least three, each ticket has one or two vias, exactly one
    // event map and one organizer logo decode as PNG, and the boxes add up to three or more.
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
            // mapa is Base64 text; QImage::fromData yields a null image if the decoded bytes are
            // not a PNG.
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
    // Only /rest/status is delayed, by 300 ms: the call still answers online and takes at least
    // that long.
    m_sim.DelayAnswer("/rest/status", std::chrono::milliseconds(300));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(NewStatusResource(Settings())->Online());
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));

    m_sim.ClearFailures();
    // With every path delayed ten minutes, the caller thread is left waiting on its answer.
    m_sim.DelayAnswer("*", std::chrono::minutes(10));
    std::thread caller([this] { NewStatusResource(Settings())->Online(); });
    // Requests() still holds the first status call, so a size of 2 means the waiting call has
    // arrived and is being held.
    while (m_sim.Requests().size() < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto stopping = std::chrono::steady_clock::now();
    // Stop must release the held call: the join finishes within 60 seconds, far under the
    // ten-minute delay.
    m_sim.Stop();
    caller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(60));
}

TEST_F(CentralSimTest, PointOfSaleWithoutEventsIsAnswered404UnlessToldOtherwise)
{
    // A copy of the seed in which the web key maps to an empty event list.
    QFile file(SeedFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject seed = QJsonDocument::fromJson(file.readAll()).object();
    QJsonObject map = seed.value(QStringLiteral("eventosPorPontoVenda")).toObject();
    map.insert(WebKey(), QJsonArray());
    seed.insert(QStringLiteral("eventosPorPontoVenda"), map);
    m_sim.LoadSeed(seed);

    // By default an empty event list is answered 404, raised as ETavoWebContentNotFound; after
    // setting status 200 the same call returns an empty vector.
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
    // One movement of 10000 cents, which the simulator stores with valor 100.0.
    NewCaixaResource(Settings())->Send({caixa});
    const auto requests = m_sim.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_THAT(requests[0].body.toStdString(), HasSubstr("\"historico\":\"ABERTURA DE CAIXA\""));
    ASSERT_EQ(m_sim.Caixas().size(), 1);
    EXPECT_EQ(m_sim.Caixas()[0][QStringLiteral("valor")].toDouble(), 100.0);
}

// Builds a two-row page for one event and point of sale at one moment: a credit with tipo 1 and a
// debit with tipo -1, each of 1000 cents and differing only in tipo and historico. Each call
// returns equal rows, so sending it twice sends the same page.
std::vector<TCaixaDTO> TwoMovements()
{
    TCaixaDTO credit;
    credit.eventoId = 101;
    credit.pontoVendaId = 11;
    credit.valor = Currency::fromCents(1000);
    credit.tipo = 1;
    credit.dtHr = QDateTime(QDate(2027, 1, 30), QTime(20, 0));
    credit.historico = QStringLiteral("SUPRIMENTO");
    TCaixaDTO debit = credit;
    debit.tipo = -1;
    debit.historico = QStringLiteral("SANGRIA");
    return {credit, debit};
}

TEST_F(CentralSimTest, ARepeatedIdempotencyKeyGetsTheFirstAnswerAndStoresNothingTwice)
{
    {
        // Every request made while the scope lives carries this Idempotency-Key header.
        TDeliveryKeyScope scope(QStringLiteral("3f1c2a9e-0000-4000-8000-000000000001"));
        NewCaixaResource(Settings())->Send(TwoMovements());
        // The repeat gets the first answer and stores nothing.
        NewCaixaResource(Settings())->Send(TwoMovements()); // the same page again
        // The key of one request is not the key of another.
        EXPECT_THROW(NewCaixaResource(Settings())->SendControle({TCaixaControleDTO{}}), ETavoWebInternalError);
    }
    // Two movements from the first Send, none from the repeat, none from the refused SendControle,
    // and one key remembered.
    EXPECT_EQ(m_sim.Caixas().size(), 2);
    EXPECT_EQ(m_sim.CaixaControles().size(), 0);
    EXPECT_EQ(m_sim.IdempotencyKeys(), 1u);
    const auto requests = m_sim.Requests();
    // All three requests reached the simulator, each with the header.
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& request : requests)
        EXPECT_EQ(request.header("Idempotency-Key"), "3f1c2a9e-0000-4000-8000-000000000001");

    // Without a key the service cannot tell a repeat: it stores it again.
    NewCaixaResource(Settings())->Send(TwoMovements());
    // From 2 to 4: the keyless page is stored like a new one.
    EXPECT_EQ(m_sim.Caixas().size(), 4);
    EXPECT_FALSE(m_sim.Requests().back().hasHeader("Idempotency-Key")) << "only uploads inside a page carry it";
}

// A simulator started again with its journal holds what it was sent: sales,
// cash rows, the boxes sold and the organizer's changes, and it answers a
// repeated idempotency key as before; a last line cut short by a kill is left
// out. Without the journal, a restart forgets everything but the seed.
TEST_F(CentralSimTest, AStateJournalKeepsWhatTheServiceHeldAcrossARestart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString journal = dir.filePath(QStringLiteral("estado.jsonl"));
    // The journal is set before any request is sent, so it holds everything that follows.
    m_sim.KeepStateIn(journal);
    const QString key = QStringLiteral("3f1c2a9e-0000-4000-8000-000000000002");
    {
        TDeliveryKeyScope scope(key);
        NewCaixaResource(Settings())->Send(TwoMovements());
    }
    TVendaDTO venda;
    venda.eventoId = 101;
    venda.ingressoId = 1001;
    venda.pontoVendaId = 11;
    venda.ean = QStringLiteral("1110011010000000001");
    venda.valor = Currency::fromCents(8000);
    venda.tipo = QStringLiteral("Normal");
    NewVendaResource(Settings())->Send(WebKey(), {venda});
    TCamaroteVendaDTO camarote;
    camarote.eventoId = 101;
    camarote.pontoVendaId = 11;
    camarote.camaroteId = 201;
    camarote.comprador.nome = QStringLiteral("ANA SOUZA");
    camarote.comprador.cpf = QStringLiteral("52998224725");
    ASSERT_TRUE(NewCamaroteResource(Settings())->Send(&camarote));
    ASSERT_TRUE(m_sim.SetCamaroteSituacao(202, QStringLiteral("Inativo")));
    // The first event's first box as the simulator holds it now, kept to compare whole after the
    // restart.
    const QJsonObject boxSold = m_sim.Eventos()[0][QStringLiteral("camarotes")][0].toObject();

    // Stops m_sim and starts a fresh simulator from the seed file on the same port, so Settings()
    // still reaches it; an empty path starts it without a journal.
    const auto restart = [&](const QString& keptIn) {
        m_sim.Stop();
        auto again = std::make_unique<centralsim::CentralSim>();
        again->LoadSeedFile(SeedFile());
        if (!keptIn.isEmpty())
            again->KeepStateIn(keptIn);
        again->Start("127.0.0.1", m_port);
        return again;
    };
    {
        // Restarted with the journal: the two cash rows, the sale, the box sale, box 202's
        // situation and the one key are all back.
        auto sim = restart(journal);
        EXPECT_EQ(sim->Caixas().size(), 2);
        ASSERT_EQ(sim->Vendas().size(), 1);
        EXPECT_EQ(sim->Vendas()[0][QStringLiteral("ean")].toString(), venda.ean);
        EXPECT_EQ(sim->CamaroteVendas().size(), 1);
        EXPECT_EQ(sim->Eventos()[0][QStringLiteral("camarotes")][0].toObject(), boxSold) << "buyer, moment and all";
        EXPECT_EQ(sim->CamaroteSituacao(202), QStringLiteral("Inativo"));
        EXPECT_EQ(sim->IdempotencyKeys(), 1u);
        {
            TDeliveryKeyScope scope(key);
            NewCaixaResource(Settings())->Send(TwoMovements());
        }
        EXPECT_EQ(sim->Caixas().size(), 2) << "the repeated page is answered as the first, nothing stored twice";
        // The same box sale again is accepted and Send returns true.
        EXPECT_TRUE(NewCamaroteResource(Settings())->Send(&camarote)) << "the same sale again: already held (409)";
        camarote.comprador.cpf = QStringLiteral("11144477735");
        // A different cpf for the same box makes Send throw.
        EXPECT_ANY_THROW(NewCamaroteResource(Settings())->Send(&camarote)) << "another buyer: refused";
        // Each restarted simulator is stopped before the next one takes the same port.
        sim->Stop();
    }
    {
        QFile file(journal);
        ASSERT_TRUE(file.open(QIODevice::Append));
        // Appends an unfinished line with no closing brace or newline, as a write cut off by a
        // kill would leave.
        file.write("{\"pedido\":\"POST\",\"caminho\":\"/rest/caixa/a");
    }
    {
        // The cut line is skipped: the counts are as before and box 201 is still Vendido.
        auto sim = restart(journal);
        EXPECT_EQ(sim->Caixas().size(), 2);
        EXPECT_EQ(sim->Vendas().size(), 1);
        EXPECT_EQ(sim->CamaroteSituacao(201), QStringLiteral("Vendido"));
        sim->Stop();
    }
    // No journal: only the seed, so no sales and box 201 back to Ativo.
    auto forgetful = restart(QString());
    EXPECT_EQ(forgetful->Vendas().size(), 0);
    EXPECT_EQ(forgetful->CamaroteSituacao(201), QStringLiteral("Ativo"));
}

TEST_F(CentralSimTest, AnAnswerLostAfterStoringLeavesWhatWasStored)
{
    // Three ways the answer to a stored POST is lost: a 500 status, a dropped connection and a cut
    // answer.
    const std::vector<std::function<void()>> losses{
        [&] { m_sim.FailAfterStoring("/rest/caixa/add", 500); },
        [&] { m_sim.DropAfterStoring("/rest/caixa/add"); },
        [&] { m_sim.CutAnswerAfterStoring("/rest/caixa/add"); },
    };
    int stored = 0;
    for (const auto& lose : losses) {
        lose();
        // Each loss makes Send throw on the client side, yet the simulator kept the page: 2, then
        // 4, then 6 rows.
        EXPECT_ANY_THROW(NewCaixaResource(Settings())->Send(TwoMovements()));
        stored += 2;
        EXPECT_EQ(m_sim.Caixas().size(), stored);
        // Cleared between rounds so only one loss is active at a time.
        m_sim.ClearFailures();
    }
}

TEST_F(CentralSimTest, PassBeforeFailingLetsTheFirstRequestsThrough)
{
    // The first two status calls pass; from the third on the 503 applies, and Online reports false
    // rather than throwing.
    m_sim.PassBeforeFailing("/rest/status", 2);
    m_sim.FailWithStatus("/rest/status", 503, "manutenção");
    EXPECT_TRUE(NewStatusResource(Settings())->Online());
    EXPECT_TRUE(NewStatusResource(Settings())->Online());
    EXPECT_FALSE(NewStatusResource(Settings())->Online());
}

TEST_F(CentralSimTest, AGeneratedCatalogueHasTheSizeAskedForAndItsRevisionsDifferInPrices)
{
    centralsim::CatalogueSize size;
    size.eventos = 3;
    QFile file(SeedFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject base = QJsonDocument::fromJson(file.readAll()).object();
    // Revision 0 is loaded and read, then revision 1 replaces it and is read through the other
    // key.
    m_sim.LoadSeed(centralsim::GenerateSeed(base, size, 0));
    const auto first = NewEventoResource(Settings())->FindAllByPontoVenda(WebKey());
    m_sim.LoadSeed(centralsim::GenerateSeed(base, size, 1));
    const auto second = NewEventoResource(Settings())->FindAllByPontoVenda(BilheteriaKey());

    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(second.size(), 3u);
    for (size_t e = 0; e < first.size(); ++e) {
        ASSERT_EQ(first[e].ingressos.size(), 20u);
        ASSERT_EQ(first[e].camarotes.size(), 20u);
        EXPECT_EQ(first[e].ingressos[7].vias.size(), 3u);
        EXPECT_EQ(first[e].camarotes[7].vias.size(), 2u);
        EXPECT_EQ(first[e].ingressos[7].id, second[e].ingressos[7].id);
        // Ticket 7 keeps its id and its via values across revisions while its normal price rises
        // by 100 cents.
        EXPECT_EQ(first[e].ingressos[7].vlrNormal + Currency::fromCents(100), second[e].ingressos[7].vlrNormal);
        EXPECT_EQ(first[e].ingressos[7].vias[0].valor, second[e].ingressos[7].vias[0].valor) << "only the prices";
    }
}

// Starts the simulator program with the seed file and `extra` arguments and
// returns where it listens (port 0 until its banner names one).
TWebSettings StartProgram(QProcess& program, const QStringList& extra)
{
    // Port 0 lets the program pick a free port; --app-path /api puts that prefix in the banner the
    // regex below looks for.
    program.start(QStringLiteral(TAVO_BINARY_DIR "/tools/central-sim/central-sim"),
                  QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--seed"),
                              CentralSimFixture::SeedFile(), QStringLiteral("--app-path"), QStringLiteral("/api")}
                      + extra);
    EXPECT_TRUE(program.waitForStarted(30000)) << program.errorString().toStdString();
    QByteArray banner;
    // Reads output until the first full line, which names the port, or until 30 seconds pass with
    // nothing more.
    while (!banner.contains('\n') && program.waitForReadyRead(30000))
        banner += program.readAllStandardOutput();
    const auto match = QRegularExpression(QStringLiteral(":(\\d+)/api")).match(QString::fromUtf8(banner));
    EXPECT_TRUE(match.hasMatch()) << banner.toStdString();
    // A missing banner leaves port 0, which the callers assert against.
    return TWebSettings{QStringLiteral("127.0.0.1"), match.hasMatch() ? match.captured(1).toInt() : 0, QStringLiteral("/api")};
}

void StopProgram(QProcess& program)
{
    // terminate asks the program to exit; a normal exit status shows it ended on its own rather
    // than crashing.
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
}

// Moves a dd/MM/yyyy date by days. Text that does not parse gives an invalid QDate, and that
// prints as an empty string.
QString MovedDate(const QString& text, qint64 days)
{
    const QString format = QStringLiteral("dd/MM/yyyy");
    return QDate::fromString(text, format).addDays(days).toString(format);
}

TEST(CentralSimProgram, ServesTheSeedFileOnTheGivenPort)
{
    QProcess program;
    const TWebSettings settings = StartProgram(program, {});
    ASSERT_NE(settings.port, 0);

    // The program serves the box-office point of sale from the same seed file.
    const auto pontoVenda = NewPontoVendaResource(settings)->Find(CentralSimFixture::BilheteriaKey());
    ASSERT_TRUE(pontoVenda.has_value());
    EXPECT_TRUE(pontoVenda->bilheteria);
    StopProgram(program);
}

// The demonstration's seed keeps selling on any later day: its dates move by
// the days from the day it was written to today.
TEST(CentralSimProgram, DatesFromMovesTheCatalogueDatesToToday)
{
    // Claiming the seed was written 45 days ago should move each catalogue date forward by 45
    // days.
    const qint64 days = 45;
    const QString writtenOn = QDate::currentDate().addDays(-days).toString(QStringLiteral("dd/MM/yyyy"));
    QProcess program;
    const TWebSettings settings = StartProgram(program, {QStringLiteral("--dates-from"), writtenOn});
    ASSERT_NE(settings.port, 0);
    const auto moved = NewEventoResource(settings)->FindAllByPontoVenda(CentralSimFixture::WebKey());
    // Stopped before comparing, since the expected dates come from the seed file itself.
    StopProgram(program);

    const QJsonObject seed = centralsim::ReadSeedFile(CentralSimFixture::SeedFile());
    const QJsonArray eventos = seed.value(QStringLiteral("eventos")).toArray();
    ASSERT_FALSE(moved.empty());
    int ingressos = 0;
    for (const TEventoDTO& evento : moved) {
        // Each served event is matched to its seed entry by id, then its dates are compared after
        // moving them 45 days with MovedDate.
        const auto original = std::find_if(eventos.begin(), eventos.end(), [&](const QJsonValue& e) {
            return e[QStringLiteral("id")].toInteger() == evento.id;
        });
        ASSERT_NE(original, eventos.end());
        const QJsonObject o = original->toObject();
        EXPECT_EQ(evento.dtInicio, MovedDate(o[QStringLiteral("dtInicio")].toString(), days));
        EXPECT_EQ(evento.dtFim, MovedDate(o[QStringLiteral("dtFim")].toString(), days));
        EXPECT_EQ(evento.hrInicio, o[QStringLiteral("hrInicio")].toString()) << "times stay";
        EXPECT_EQ(evento.nome, o[QStringLiteral("nome")].toString());
        const QJsonArray originalIngressos = o[QStringLiteral("ingressos")].toArray();
        // Tickets are matched by position; ingressos counts them so the test fails if no ticket
        // was compared.
        for (std::size_t i = 0; i < evento.ingressos.size(); ++i, ++ingressos) {
            const QJsonObject oi = originalIngressos[static_cast<qsizetype>(i)].toObject();
            EXPECT_EQ(evento.ingressos[i].dtInicio, MovedDate(oi[QStringLiteral("dtInicio")].toString(), days));
            EXPECT_EQ(evento.ingressos[i].dtFim, MovedDate(oi[QStringLiteral("dtFim")].toString(), days));
        }
    }
    EXPECT_GT(ingressos, 0);
}

TEST(CentralSimSeed, MovingDatesLeavesTextThatIsNotADateAsItIs)
{
    // An event starting on the last day of a year, an empty end, a ticket start that is no real
    // day, and a vendas entry outside the catalogue.
    const QJsonObject seed{{QStringLiteral("eventos"),
                            QJsonArray{QJsonObject{{QStringLiteral("dtInicio"), QStringLiteral("31/12/2026")},
                                                   {QStringLiteral("dtFim"), QStringLiteral("")},
                                                   {QStringLiteral("ingressos"),
                                                    QJsonArray{QJsonObject{{QStringLiteral("dtInicio"), QStringLiteral("31/02/2027")},
                                                                           {QStringLiteral("dtFim"), QStringLiteral("28/02/2027")}}}}}}},
                           {QStringLiteral("vendas"), QJsonArray{QJsonObject{{QStringLiteral("dtInicio"), QStringLiteral("01/01/2027")}}}}};
    const QJsonObject moved = centralsim::MoveSeedDates(seed, 1);
    const QJsonObject evento = moved[QStringLiteral("eventos")][0].toObject();
    EXPECT_EQ(evento[QStringLiteral("dtInicio")].toString(), QStringLiteral("01/01/2027")) << "across the year";
    EXPECT_EQ(evento[QStringLiteral("dtFim")].toString(), QString());
    const QJsonObject ingresso = evento[QStringLiteral("ingressos")][0].toObject();
    EXPECT_EQ(ingresso[QStringLiteral("dtInicio")].toString(), QStringLiteral("31/02/2027")) << "not a date";
    // The valid ticket end still moves, into the next month.
    EXPECT_EQ(ingresso[QStringLiteral("dtFim")].toString(), QStringLiteral("01/03/2027"));
    EXPECT_EQ(moved[QStringLiteral("vendas")], seed[QStringLiteral("vendas")]) << "only the catalogue moves";
}

TEST(CentralSimProgram, RefusesADatesFromThatIsNotADate)
{
    QProcess program;
    // A year-first date is not dd/MM/yyyy, so the program exits with code 2 and names the text on
    // stderr.
    program.start(QStringLiteral(TAVO_BINARY_DIR "/tools/central-sim/central-sim"),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--seed"), CentralSimFixture::SeedFile(),
                   QStringLiteral("--dates-from"), QStringLiteral("2026-12-12")});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 2);
    EXPECT_THAT(program.readAllStandardError().toStdString(), HasSubstr("2026-12-12"));
}

TEST(CentralSimProgram, RefusesAMissingSeedFile)
{
    QProcess program;
    // A seed path that does not exist: any nonzero exit, with the path named on stderr.
    program.start(QStringLiteral(TAVO_BINARY_DIR "/tools/central-sim/central-sim"),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--seed"), QStringLiteral("/nao/existe.json")});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_NE(program.exitCode(), 0);
    EXPECT_THAT(program.readAllStandardError().toStdString(), HasSubstr("/nao/existe.json"));
}

} // namespace
} // namespace tavo::test
