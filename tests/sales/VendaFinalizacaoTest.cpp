// The sale screen's finishing sequence: finish, print or release the
// turnstile, then send what the sale left pending, against the central
// service's simulator, the turnstile simulator and a venue database.
#include "SaleFixture.h"

#include "store/Tavo.PDV.Caixa.BC.h"
#include "config/Tavo.PDV.Config.h"
#include "framework/Tavo.Clock.h"
#include "sales/Tavo.PDV.Venda.CTR.h"
#include "sales/Tavo.PDV.Venda.View.h"
#include "server/Tavo.Server.Database.h"
#include "store/Tavo.PDV.Database.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "support/CentralSimFixture.h"
#include "support/FirebirdFixture.h"
#include "support/LocalSeed.h"
#include "support/TempProgramFolder.h"
#include "support/TerminalFixture.h"
#include "support/TurnstileSimulator.h"
#include "support/WaitUntil.h"
#include "sync/Tavo.PDV.Synchronize.h"
#include "turnstile/Tavo.PDV.Catraca.Manager.h"
#include "ui/Tavo.Report.PrintService.h"

#include <QJsonObject>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tavo;
using test::Column;
using test::Count;
using ::testing::HasSubstr;

namespace {

using namespace std::chrono_literals;

const QString kFalhaSincronizacao = QStringLiteral("A venda foi concluída, mas não foi possível sincronizar os dados: ");

// A web point of sale bound to the simulator, with its catalogue downloaded.
// Event 101 sells "Pista - 1º Lote" (1001) from 01/12/2026 to 31/01/2027.
class WebSaleFinishing : public test::TerminalFixture {
protected:
    void SetUp() override
    {
        TerminalFixture::SetUp();
        // Thermal printer and no receipt, so a sale of two tickets yields exactly two print jobs,
        // which the tests below count.
        programFolder().write(QStringLiteral("TavoPDV.properties"), "PDV.Printer=Termica\nPDV.Comprovante=Nao\n");
        // Makes the configuration read the properties just written instead of values kept from
        // before.
        TPDVConfig::Reset();
        // 10/12/2026 10:00 falls inside event 101's selling window (01/12/2026 to 31/01/2027), so
        // lot 1001 can be chosen.
        Clock::setFixed(QDateTime(QDate(2026, 12, 10), QTime(10, 0)));
        // Binding comes first; the catalogue download then runs for the bound point of sale.
        bind(WebKey());
        SyncEventos();
        // Collects print jobs under the fixture's "jobs" folder and records each wait text the
        // sequence shows.
        m_sale = std::make_unique<test::ScopedSaleOutput>(filePath(QStringLiteral("jobs")));
        // Drops the requests made while binding and downloading, so tests that expect no request,
        // or exactly two sales, see only what the sale itself sent.
        m_sim.ClearRequests();
    }
    void TearDown() override
    {
        // Released before the base teardown, the reverse of the order SetUp built things in.
        m_sale.reset();
        TerminalFixture::TearDown();
    }

    // Two tickets of the first lot, finished as the screen finishes them.
    TPDVFinalizacao SellTwo()
    {
        // A fresh controller per call, so each sale starts with nothing chosen.
        TPDVVendaCTR ctr;
        test::Choose(ctr, {{1001, 2}}, 101);
        // Goes through the screen's sequence rather than the controller's, so failures become
        // messages in the scripted message boxes.
        return TPDVVendaView::FinalizarImprimirSincronizar(ctr);
    }

    // Held by pointer because it can only be built once SetUp knows the fixture's folder.
    std::unique_ptr<test::ScopedSaleOutput> m_sale;
    // Captures the message boxes the screen would show, so tests can check their text and
    // severity.
    test::ScopedScriptedMessages m_messages;
};

TEST_F(WebSaleFinishing, SalesReachTheServiceRightAfterBeingPrinted)
{
    // Four wait texts: finishing with printing, the internet check, the server check and the
    // upload, in that order.
    SellTwo();
    EXPECT_EQ(m_sale->waitTexts,
              (QStringList{"Finalizando e Imprimindo...", "Verificando conexão de internet...",
                           "Verificando situação do servidor...", "Sincronizando todos os dados..."}));
    EXPECT_EQ(m_sale->Output().files().size(), 2);
    // The codes the service received must equal the stored ones in id order, so the sales are sent
    // in the order they were stored.
    const QStringList codes = Column(QStringLiteral("SELECT VEN_EAN FROM VENDA ORDER BY VEN_ID"));
    const QJsonArray held = m_sim.Vendas();
    ASSERT_EQ(held.size(), 2);
    QStringList received;
    for (const auto& venda : held)
        received << venda.toObject()[QStringLiteral("ean")].toString();
    EXPECT_EQ(received, codes);
    // "SS" per sale: printed, and online once the service took it.
    EXPECT_EQ(Column(QStringLiteral("SELECT VEN_IMPRESSA || VEN_ONLINE FROM VENDA")), (QStringList{"SS", "SS"}));
    EXPECT_TRUE(m_messages->texts().isEmpty());
}

// A purchase stored but never printed stays as it is when the screen, its
// choice cleared, finishes again with nothing chosen: no sale is stored and
// no print job goes out, not even for the sale left unprinted.
TEST_F(WebSaleFinishing, FinishingWithNothingChosenPrintsNoJob)
{
    TPDVVendaCTR ctr;
    test::Choose(ctr, {{1001, 2}}, 101);
    // Finalizar alone stores the two sales and returns their ids without printing them.
    ASSERT_EQ(ctr.Finalizar().size(), 2) << "stored without printing";
    // Clears the choice, so the next finish has nothing to store.
    ctr.RemoverSelecaoDeIngressos();

    ctr.FinalizarImprimirSincronizar();

    // The unprinted sales from before are not picked up by this finish; the file list is shown if
    // a job came out anyway.
    EXPECT_TRUE(m_sale->Output().files().isEmpty()) << m_sale->Output().files().join(u' ').toStdString();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM VENDA")), 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM VENDA WHERE VEN_IMPRESSA = 'S'")), 0);
    // This call stored nothing, so it keeps no last sales.
    EXPECT_TRUE(ctr.UltimasVendas().isEmpty());
}

TEST_F(WebSaleFinishing, WithoutInternetNothingIsSentAndNothingShown)
{
    // With no connection the sequence stops after the internet check, before any request.
    m_internet.set(false);
    SellTwo();
    EXPECT_EQ(m_sale->waitTexts, (QStringList{"Finalizando e Imprimindo...", "Verificando conexão de internet..."}));
    EXPECT_TRUE(m_sim.Requests().empty());
    EXPECT_TRUE(m_messages->texts().isEmpty());
    // "SN": printed but not online, left for a later upload.
    EXPECT_EQ(Column(QStringLiteral("SELECT VEN_IMPRESSA || VEN_ONLINE FROM VENDA")), (QStringList{"SN", "SN"}));
}

TEST_F(WebSaleFinishing, FailingServiceIsShownAndTheSaleStaysStoredAndPrinted)
{
    // Every post to the web point's sale route answers 500 with an error body.
    m_sim.FailWithStatus("/rest/venda/" + WebKey().toStdString(), 500, "{\"erro\":\"indisponível\"}");
    // The screen must catch the failure and report it rather than let it escape.
    EXPECT_NO_THROW(SellTwo());
    ASSERT_EQ(m_messages->messages().size(), 1u);
    EXPECT_EQ(m_messages->messages()[0].Severity, TSeverity::Error);
    // Only the prefix is matched, since the service's own reason follows it.
    EXPECT_THAT(m_messages->lastText().toStdString(), testing::StartsWith(kFalhaSincronizacao.toStdString()));
    // The failure is also written to the error log under the screen's Synchronize step.
    EXPECT_THAT(test::LoggedErrors(folder()).join(u'\n').toStdString(), HasSubstr("TPDVVendaView.Synchronize: "));
    // The sales stay stored and printed, only not online, and both tickets still came out.
    EXPECT_EQ(Column(QStringLiteral("SELECT VEN_IMPRESSA || VEN_ONLINE FROM VENDA")), (QStringList{"SN", "SN"}));
    EXPECT_EQ(m_sale->Output().files().size(), 2);
}

TEST_F(WebSaleFinishing, RefusedPrintLeavesTheSequenceAndSendsNothing)
{
    // Refuses the second print job. Sales print highest id first, so sale 2 comes out and is
    // marked while sale 1 is refused.
    test::RefusingOutput refusing(m_sale->Output(), 2);
    ReportOutput::install(&refusing);
    TPDVVendaCTR ctr;
    test::Choose(ctr, {{1001, 2}}, 101);
    const TPDVFinalizacao fim = ctr.FinalizarImprimirSincronizar();
    // Puts the fixture's capturing output back before the checks run.
    ReportOutput::install(&m_sale->Output());
    // The result reports a delivery failure while still listing both stored sales, so the caller
    // knows they were kept.
    EXPECT_EQ(fim.falha, TPDVFinalizacao::Falha::Entrega);
    EXPECT_EQ(fim.registrados, ctr.UltimasVendas());
    EXPECT_EQ(fim.registrados.size(), 2);
    EXPECT_FALSE(fim.entregue);
    EXPECT_FALSE(fim.motivo.isEmpty());
    // The controller stops after the printing step and sends nothing; only the screen goes on to
    // send.
    EXPECT_EQ(m_sale->waitTexts, QStringList{"Finalizando e Imprimindo..."});
    EXPECT_TRUE(m_sim.Requests().empty());
    EXPECT_TRUE(m_messages->texts().isEmpty()) << "the screen reports the failure";
    // By id: sale 1 refused ("N"), sale 2 printed ("S").
    EXPECT_EQ(Column(QStringLiteral("SELECT VEN_IMPRESSA FROM VENDA ORDER BY VEN_ID")), (QStringList{"N", "S"}));
}

// The screen words that failure, then sends what the purchase stored.
TEST_F(WebSaleFinishing, TheScreenSaysARefusedPrintMustNotBeSoldAgainAndThenSends)
{
    test::RefusingOutput refusing(m_sale->Output(), 2);
    ReportOutput::install(&refusing);
    // The same refusal, this time through the screen.
    const TPDVFinalizacao fim = SellTwo();
    ReportOutput::install(&m_sale->Output());
    EXPECT_EQ(fim.falha, TPDVFinalizacao::Falha::Entrega);
    // Exactly one message, the warning; the send that follows succeeds and adds none.
    ASSERT_EQ(m_messages->messages().size(), 1u);
    EXPECT_THAT(m_messages->lastText().toStdString(),
                testing::StartsWith("ATENÇÃO! A venda foi gravada, mas nem todos os ingressos foram impressos. Não "
                                    "repita a venda"));
    EXPECT_EQ(m_sale->waitTexts.first(), QStringLiteral("Finalizando e Imprimindo..."));
    EXPECT_EQ(m_sale->waitTexts.last(), QStringLiteral("Sincronizando todos os dados..."));
    EXPECT_EQ(m_sim.Vendas().size(), 2) << "both stored sales reach the service";
}

// Turnstile mode: nothing is printed, one turn is released per ticket.
class TurnstileSaleFinishing : public test::SaleFixture {
protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        // Points the turnstile manager at the simulator's local port, with a wait setting of 10.
        Settings(QStringLiteral("PDV.CatracaAtiva=Sim\nPDV.CatracaHost=127.0.0.1\nPDV.CatracaPorta=%1\n"
                                "PDV.CatracaTempoEspera=10\n")
                     .arg(m_turnstile.Port()));
        // Internet off, so the sequence never tries to send and only the turnstile path is
        // exercised.
        m_internet.set(false);
        // The simulator lets each turn pass after 1 ms, so releases finish without anyone at the
        // gate.
        m_turnstile.SetAutoPassage(1ms);
        // Ticket type 45 for event 30, priced 120.00 (12000 cents).
        test::SeedTipo(45, 30, QStringLiteral("Pista"), Currency::fromCents(12000), Currency(), Currency());
        TPDVCatracaManager::GetInstance()->Initialize(); // as the sale action does before opening the screen
    }
    void TearDown() override
    {
        // Stops the manager that SetUp started, before the base fixture tears down.
        TPDVCatracaManager::GetInstance()->Finalize();
        SaleFixture::TearDown();
    }

    test::TurnstileSimulator m_turnstile;
    test::InternetSwitch m_internet;
};

TEST_F(TurnstileSaleFinishing, SalesCountAsHandedOverAndTheTurnstileReleasesOneTurnPerTicket)
{
    TPDVVendaCTR ctr;
    // Three tickets of type 45, so three sales and three turns.
    Choose(ctr, {{45, 3}});
    ctr.FinalizarImprimirSincronizar();
    EXPECT_EQ(WaitTexts().value(0), QStringLiteral("Finalizando e enviando a catraca..."));
    // Turnstile sales are marked printed even though no file is produced.
    EXPECT_EQ(Column(QStringLiteral("SELECT VEN_IMPRESSA FROM VENDA")), (QStringList{"S", "S", "S"}));
    EXPECT_TRUE(Output().files().isEmpty());
    // Releases happen asynchronously, so the test waits up to 20000 ms for the third and prints
    // the count on timeout.
    EXPECT_TRUE(test::waitUntil([this] { return m_turnstile.Releases() == 3; }, 20000)) << m_turnstile.Releases();
    // Also waits until the manager has no spin queued, so the exact count below is not read
    // mid-release.
    EXPECT_TRUE(test::waitUntil([] { return TPDVCatracaManager::GetInstance()->QueuedSpins() == 0; }, 20000));
    EXPECT_EQ(m_turnstile.Releases(), 3);
    EXPECT_TRUE(m_messages->texts().isEmpty());
}

// A box office delivering to its venue database, a real embedded Firebird file.
class BoxOfficeSaleFinishing : public test::FirebirdFixture {
protected:
    void SetUp() override
    {
        FirebirdFixture::SetUp();
        SeedCatalogue();
        // Point of sale 12 in the venue database, where the sales must land.
        Exec(QStringLiteral("INSERT INTO PONTO_VENDA (POV_ID) VALUES (12)"));
        m_folder = std::make_unique<test::TempProgramFolder>();
        // The simulator serves the seeded data; Start returns the port written into the web
        // properties.
        m_sim.LoadSeedFile(test::CentralSimFixture::SeedFile());
        const int port = m_sim.Start();
        m_folder->write(QStringLiteral("TavoWeb.properties"),
                        QStringLiteral("Web.Host=127.0.0.1\nWeb.Port=%1\n").arg(port).toUtf8());
        m_folder->write(QStringLiteral("TavoServer.properties"),
                        (QStringLiteral("Server.Database=") + databasePath() + QLatin1Char('\n')).toUtf8());
        m_internet.set(true);
        // Downloads the box office's point of sale from the simulator while the internet switch is
        // on.
        PontoVendaBC().Download(test::CentralSimFixture::BilheteriaKey());
        test::SeedOrganizador(1);
        test::SeedEvento(10, 1);
        test::SeedTipo(100, 10, QStringLiteral("Pista"), Currency::fromCents(8000), Currency(), Currency(), true);
        // Drops any open server connection so the next one reads the properties just written.
        TServerConnection::Reset();
        m_sale = std::make_unique<test::ScopedSaleOutput>(m_folder->file(QStringLiteral("jobs")));
        // Forgets the download's requests, so the no-request checks see only what the sale does.
        m_sim.ClearRequests();
    }

    void TearDown() override
    {
        // Teardown runs in reverse: sale output, server connection, simulator, folder, then the
        // database.
        m_sale.reset();
        TServerConnection::Reset();
        m_sim.Stop();
        m_folder.reset();
        FirebirdFixture::TearDown();
    }

    void Settings(const char* autoSync)
    {
        // Same printer and receipt settings as the web tests; autoSync fills
        // PDV.BilheteriaAutoSync.
        m_folder->write(QStringLiteral("TavoPDV.properties"),
                        QByteArray("PDV.Printer=Termica\nPDV.Comprovante=Nao\nPDV.BilheteriaAutoSync=") + autoSync + "\n");
        TPDVConfig::Reset();
    }

    void SellTwo()
    {
        TPDVVendaCTR ctr;
        // Two tickets of type 100 for event 10.
        test::Choose(ctr, {{100, 2}}, 10);
        TPDVVendaView::FinalizarImprimirSincronizar(ctr);
    }

    std::unique_ptr<test::TempProgramFolder> m_folder;
    centralsim::CentralSim m_sim;
    test::InternetSwitch m_internet;
    std::unique_ptr<test::ScopedSaleOutput> m_sale;
    test::ScopedScriptedMessages m_messages;
};

TEST_F(BoxOfficeSaleFinishing, AutomaticDeliveryTakesTheSalesToTheVenueDespitePendingCash)
{
    Settings("sim");
    // The register is open: every sale leaves a cash credit that a box office never uploads.
    TPDVCaixaBC().OpenControle(12, 10, Currency::fromCents(10000), QStringLiteral("Patrícia"));
    SellTwo();
    // No internet or server check on this path: it sends sales, then reprints.
    EXPECT_EQ(m_sale->waitTexts, (QStringList{"Finalizando e Imprimindo...", "Sincronizando vendas...",
                                              "Sincronizando reimpressões..."}));
    EXPECT_TRUE(m_messages->texts().isEmpty()) << m_messages->lastText().toStdString();
    // Both sales reached the venue database under point of sale 12.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM VENDA WHERE VEN_POV_ID = 12")).toInt(), 2);
    EXPECT_EQ(Column(QStringLiteral("SELECT VEN_IMPRESSA || VEN_ONLINE FROM VENDA")), (QStringList{"SS", "SS"}));
    // Three cash rows stay not online, yet delivery to the venue went ahead.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CAIXA WHERE CAX_ONLINE = 'N'")), 3);
    EXPECT_TRUE(m_sim.Requests().empty()) << "a box office sends its sales to the venue only";
}

TEST_F(BoxOfficeSaleFinishing, WithoutAutomaticDeliveryNothingIsSent)
{
    Settings("Nao");
    SellTwo();
    // Only the printing step runs.
    EXPECT_EQ(m_sale->waitTexts, QStringList{"Finalizando e Imprimindo..."});
    // The venue database holds no sale.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM VENDA")).toInt(), 0);
    // Locally both sales are printed and still not online.
    EXPECT_EQ(Column(QStringLiteral("SELECT VEN_IMPRESSA || VEN_ONLINE FROM VENDA")), (QStringList{"SN", "SN"}));
    EXPECT_TRUE(m_sim.Requests().empty());
    EXPECT_TRUE(m_messages->texts().isEmpty());
}

} // namespace
