// A service that accepts connections and then says nothing, answers that are
// too large, and a program that closes while a request is on its way.
#include "support/CentralSimFixture.h"
#include "support/QtPrinting.h"
#include "web/Tavo.Web.Resource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace tavo::test {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using Clock = std::chrono::steady_clock;

// Each test in this class runs against the fixture's simulator `m_sim` with a half-second look-up
// timeout and one second allowed without progress, so every expected failure arrives within
// seconds.
class SilentService : public CentralSimFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, and the short limits then replace the current ones for
        // every test of this class.
        CentralSimFixture::SetUp();
        TWebLimits limits;
        limits.lookUpTimeout = 500ms;
        limits.noProgressTime = 1s;
        TWebLimits::SetCurrent(limits);
    }
    void TearDown() override
    {
        // Limits are reset and transfers resumed before the base teardown, so a test that changed
        // limits or aborted transfers leaves nothing behind for the next test.
        TWebLimits::Reset();
        // ClosingEndsARequestInFlightAtOnce aborts transfers, and resuming here keeps a failed
        // assertion in that test from blocking every later request.
        TTavoHttpClient::ResumeTransfers();
        CentralSimFixture::TearDown();
    }

    // The message of the transport failure `call` raises, and how long it took.
    std::pair<QString, Clock::duration> FailureOf(const std::function<void()>& call)
    {
        const auto started = Clock::now();
        try {
            call();
            // A call that returns normally is itself a test failure, and the empty message
            // returned below then fails the caller's message checks as well.
            ADD_FAILURE() << "the request did not fail";
        } catch (const ETavoHttpException& e) {
            return {e.message(), Clock::now() - started};
        }
        return {QString(), Clock::now() - started};
    }

    // A fixed sale for the upload tests; the simulator only carries these values and no test
    // checks them.
    static TVendaDTO Venda()
    {
        TVendaDTO venda;
        venda.eventoId = 101;
        venda.ingressoId = 1001;
        venda.pontoVendaId = 11;
        venda.ean = QStringLiteral("7890000000017");
        venda.valor = Currency::fromCents(8000);
        venda.tipo = QStringLiteral("Normal");
        venda.dtHr = QDateTime(QDate(2026, 12, 20), QTime(21, 5, 7));
        return venda;
    }
};

TEST_F(SilentService, LookUpsGiveUpAfterTheShortTimeOut)
{
    // "*" delays every path by ten minutes, far beyond any limit here, so only the client's own
    // timeout can end these requests.
    m_sim.DelayAnswer("*", 10min);
    const struct {
        const char* name;
        std::function<void(const TWebSettings&)> call;
    } lookUps[] = {
        {"point of sale", [](const TWebSettings& s) { NewPontoVendaResource(s)->Find(WebKey()); }},
        {"latest version", [](const TWebSettings& s) { NewVersaoResource(s)->FindUltimaVersao(TTavoAplicacao::appPDV); }},
        {"box situation", [](const TWebSettings& s) { NewCamaroteResource(s)->FindSituacao(201); }},
        {"event situation", [](const TWebSettings& s) { NewEventoResource(s)->CheckSituacao(WebKey(), 101); }},
    };
    for (const auto& lookUp : lookUps) {
        // SCOPED_TRACE names the look-up in any failure inside the loop, because all four share
        // one set of expectations.
        SCOPED_TRACE(lookUp.name);
        const auto [message, elapsed] = FailureOf([&] { lookUp.call(Settings()); });
        EXPECT_THAT(message.toStdString(), HasSubstr("Falha na comunicação com o servidor web: o servidor não respondeu "
                                                     "em 0.5 s"));
        // The ten-second bound leaves room for a slow machine while staying far below the
        // ten-minute delay.
        EXPECT_LT(elapsed, 10s) << "a silent service is given up on, not waited for";
    }
    // The status probe answers "offline" in the same time.
    const auto started = Clock::now();
    // No exception is expected here: the status probe reports a silent service as offline by
    // returning false.
    EXPECT_FALSE(NewStatusResource(Settings())->Online());
    EXPECT_LT(Clock::now() - started, 10s);
}

TEST_F(SilentService, TransfersLastWhileTheServiceWorksAndFailWhenNothingMoves)
{
    // Slower than a look-up may take, but within the no-progress time.
    m_sim.DelayAnswer("/rest/eventos/" + WebKey().toStdString(), 700ms);
    // 700 ms is over the 0.5 s look-up timeout but under the 1 s no-progress time, so this list
    // must still arrive, with its 3 events.
    EXPECT_EQ(NewEventoResource(Settings())->FindAllByPontoVenda(WebKey()).size(), 3u);

    // The 700 ms rule is cleared first, so only the sale path gets the ten-minute delay.
    m_sim.ClearFailures();
    m_sim.DelayAnswer("/rest/venda/" + WebKey().toStdString(), 10min);
    const auto [message, elapsed] = FailureOf([&] { NewVendaResource(Settings())->Send(WebKey(), {Venda()}); });
    EXPECT_THAT(message.toStdString(), HasSubstr("nenhum dado foi transferido em 1 s"));
    // Twenty seconds leaves slack around the one-second no-progress window while staying far under
    // ten minutes.
    EXPECT_LT(elapsed, 20s);
}

TEST_F(SilentService, ClosingEndsARequestInFlightAtOnce)
{
    // A default TWebLimits replaces the short limits from SetUp, so only AbortTransfers can end
    // this upload quickly.
    TWebLimits patient;
    TWebLimits::SetCurrent(patient); // a minute without progress, as installed
    m_sim.DelayAnswer("*", 10min);
    QString failure;
    // The upload runs on its own thread because Send blocks until it is aborted; `failure` is read
    // only after join.
    std::thread upload([&] {
        try {
            NewVendaResource(Settings())->Send(WebKey(), {Venda()});
        } catch (const ETavoHttpException& e) {
            failure = e.message();
        }
    });
    // Waits until the simulator has recorded the request, so the abort strikes a transfer that is
    // in flight and not one still to start.
    while (m_sim.Requests().empty())
        std::this_thread::sleep_for(5ms);
    const auto closing = Clock::now();
    TTavoHttpClient::AbortTransfers();
    upload.join();
    // Five seconds against a minute of patience shows that the abort, and not a timeout, ended the
    // upload.
    EXPECT_LT(Clock::now() - closing, 5s);
    EXPECT_EQ(failure, QStringLiteral("Falha na comunicação com o servidor web: o sistema está sendo encerrado"));

    // While closing, nothing new goes out; afterwards requests work again.
    m_sim.ClearFailures();
    m_sim.ClearRequests();
    // While transfers are aborted the probe reports offline, and the empty request list below
    // shows that nothing left the client.
    EXPECT_FALSE(NewStatusResource(Settings())->Online());
    EXPECT_TRUE(m_sim.Requests().empty());
    TTavoHttpClient::ResumeTransfers();
    // ClearFailures removed the ten-minute delay, so the resumed probe gets its answer.
    EXPECT_TRUE(NewStatusResource(Settings())->Online());
}

TEST_F(SilentService, AnswersAboveTheLimitAreRefused)
{
    TWebLimits small;
    small.maxAnswerBytes = 4096; // the seeded catalogue carries pictures: far more
    TWebLimits::SetCurrent(small);
    const auto [message, elapsed] = FailureOf([&] { NewEventoResource(Settings())->FindAllByPontoVenda(WebKey()); });
    // A limit of 4096 bytes appears as "4 KB" in the message.
    EXPECT_THAT(message.toStdString(), HasSubstr("a resposta passa do limite de 4 KB e foi recusada"));
    // Small answers are unaffected.
    EXPECT_TRUE(NewPontoVendaResource(Settings())->Find(WebKey()).has_value());

    // Reset restores the default answer limit, under which the same large list is accepted again.
    TWebLimits::Reset();
    EXPECT_EQ(NewEventoResource(Settings())->FindAllByPontoVenda(WebKey()).size(), 3u);
}

} // namespace
} // namespace tavo::test
