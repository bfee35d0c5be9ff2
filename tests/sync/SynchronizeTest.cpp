/*
 * Exercises synchronization between a terminal and the simulated central service: single cycles of
 * the background thread, the full sequence, the sales and cash uploads, and the start, stop and
 * period of the background runner. The fixture binds the web point of sale, downloads the seeded
 * catalogue and records one ticket type, whose ids sell writes into sales. Results are read from
 * the local tables, from what the simulator holds and received, and from the log file's lines.
 * TearDown stops the shared runner and restores its period because it is a singleton that outlives
 * each test.
 */
#include "store/Tavo.PDV.Caixa.BC.h"
#include "framework/Tavo.CriticalSection.h"
#include "framework/Tavo.Logger.h"
#include "store/Tavo.PDV.Venda.BC.h"
#include "store/Tavo.PDV.Database.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "support/LocalSeed.h"
#include "support/TerminalFixture.h"
#include "support/WaitUntil.h"
#include "sync/Tavo.PDV.Synchronize.h"

#include <QFile>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <thread>

using namespace tavo;

namespace {

class Synchronization : public test::TerminalFixture {
protected:
    void SetUp() override
    {
        TerminalFixture::SetUp();
        ConfigureLogger();
    }
    void TearDown() override
    {
        TPDVAutoSynchronize::GetInstance().Stop();
        TPDVAutoSynchronize::GetInstance().SetPeriod(TPDVAutoSynchronize::DefaultPeriod);
        TerminalFixture::TearDown();
    }

    void bindWeb()
    {
        bind(WebKey());
        m_pov = PontoVendaBC().Id();
        SyncEventos(); // the seeded catalogue: ticket types to sell
        // The lowest ticket id is taken, so every test sells the same ticket type of the seeded
        // catalogue.
        const auto ticket = TPDVDatabase::Connection().rows(
            QStringLiteral("SELECT ING_ID, ING_EVE_ID FROM INGRESSO ORDER BY ING_ID LIMIT 1"));
        ASSERT_FALSE(ticket.empty());
        m_ingId = ticket[0].value(QStringLiteral("ING_ID")).toLongLong();
        m_eveId = ticket[0].value(QStringLiteral("ING_EVE_ID")).toLongLong();
    }

    // A purchase of `quantity` tickets in one transaction, as the seller writes it.
    void sell(int quantity)
    {
        TPDVVendaDAO dao;
        sql::Transaction transaction(dao.Connection());
        dao.OpenEmpty(&dao.Venda());
        for (int i = 0; i < quantity; ++i) {
            TTavoRow& row = dao.Venda().Insert();
            // The id is read right after Insert because the EAN is built from it and from
            // VEN_DTHR, which the new row already holds.
            const qint64 id = row.AsInt64(QStringLiteral("VEN_ID"));
            row.Set(QStringLiteral("VEN_POV_ID"), m_pov);
            row.Set(QStringLiteral("VEN_ING_ID"), m_ingId);
            row.Set(QStringLiteral("VEN_EVE_ID"), m_eveId);
            row.Set(QStringLiteral("VEN_VALOR"), QVariant::fromValue(Currency::fromCents(5000)));
            row.Set(QStringLiteral("VEN_TIPO"), QStringLiteral("Normal"));
            row.Set(QStringLiteral("VEN_EAN"),
                    BuildVendaEan(m_pov, m_ingId, m_eveId, id, row.AsDateTime(QStringLiteral("VEN_DTHR"))));
            dao.Venda().Post();
        }
        transaction.commit();
    }

    QStringList logLines() const
    {
        QFile file(LoggerFileName());
        // A missing log file reads as no lines, so counts of matching lines come out as zero.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QStringList logLinesContaining(const QString& text) const { return logLines().filter(text); }

    static QStringList column(const QString& text)
    {
        QStringList values;
        for (const auto& row : TPDVDatabase::Connection().rows(text))
            values << row.first().toString();
        return values;
    }

    qint64 m_pov = 0;
    qint64 m_ingId = 0;
    qint64 m_eveId = 0;
};

TEST_F(Synchronization, OfflineCycleOfAWebPointOnlyLogsThatThereWasNoInternet)
{
    bind(WebKey());
    // With the internet switch off, the cycle must make no request at all and only log the reason.
    m_internet.set(false);
    m_sim.ClearRequests();
    TPDVAutoSynchronizeThread::Cycle();
    EXPECT_TRUE(m_sim.Requests().empty());
    const QStringList lines = logLinesContaining(QStringLiteral("TSynchronizeThread.Execute"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(
        QStringLiteral("TSynchronizeThread.Execute: sistema não sincronizou não havia conexão com a internet as ")));
}

TEST_F(Synchronization, CycleWithTheServiceDownLogsThatTheWebIsOut)
{
    bind(WebKey());
    m_sim.FailWithStatus("*", 503);
    TPDVAutoSynchronizeThread::Cycle();
    EXPECT_EQ(logLinesContaining(QStringLiteral("sistema não sincronizou. O sistema web está fora as ")).size(), 1);
}

TEST_F(Synchronization, FailedCycleIsLoggedAndTheNextOneSendsTheSameSales)
{
    bindWeb();
    sell(3);
    // Only the sales upload fails. The rows stay 'N', and the next cycle, with failures cleared,
    // sends the same three.
    m_sim.FailWithStatus("/rest/venda/" + WebKey().toStdString(), 500, "erro interno");
    TPDVAutoSynchronizeThread::Cycle();
    EXPECT_EQ(column(QStringLiteral("SELECT VEN_ONLINE FROM VENDA")), (QStringList{"N", "N", "N"}));
    EXPECT_FALSE(logLinesContaining(QStringLiteral("[ERROR]")).filter(QStringLiteral("TSynchronizeThread.Execute: ")).isEmpty());

    m_sim.ClearFailures();
    TPDVAutoSynchronizeThread::Cycle();
    EXPECT_EQ(m_sim.Vendas().size(), 3);
    EXPECT_EQ(column(QStringLiteral("SELECT VEN_ONLINE FROM VENDA")), (QStringList{"S", "S", "S"}));
    // Exactly one success line of each kind is expected, which shows the failed cycle logged no
    // success.
    EXPECT_EQ(logLinesContaining(QStringLiteral("TSynchronizeThread.Execute: sistema sincronizou automaticamente as ")).size(), 1);
    EXPECT_EQ(logLinesContaining(QStringLiteral("PDVSynchronize.SyncEverything: os dados foram sincronizados as ")).size(), 1);
}

TEST_F(Synchronization, EverySaleReachesTheServiceExactlyOnceThroughFaults)
{
    bindWeb();
    const std::string path = "/rest/venda/" + WebKey().toStdString();
    // A fixed seed makes the sequence of quantities and faults repeatable from run to run.
    QRandomGenerator random(20261212);
    for (int round = 0; round < 12; ++round) {
        sell(1 + random.bounded(3));
        m_sim.ClearFailures();
        // Values 0 and 1 inject faults. Values 2 and 3 are healthy, and after 3 every row is
        // marked unsent again.
        const int fault = random.bounded(4);
        switch (fault) {
        case 0: m_sim.FailWithStatus(path, 500, "falha"); break;
        case 1: m_sim.DropConnection(path); break;
        default: break; // healthy, or healthy with the answer lost below
        }
        try {
            SyncVendas();
        } catch (const std::exception&) {
            // a failed delivery leaves its rows pending
        }
        if (fault == 3) // the service stored them but the answer never arrived: sent again, answered 409
            TPDVDatabase::Connection().exec(QStringLiteral("UPDATE VENDA SET VEN_ONLINE = 'N'"));
    }
    m_sim.ClearFailures();
    // A last delivery without faults, after which every row must be marked sent.
    SyncVendas();

    const QStringList local = column(QStringLiteral("SELECT VEN_EAN FROM VENDA"));
    QStringList held;
    for (const auto& value : m_sim.Vendas())
        held << value.toObject()[QStringLiteral("ean")].toString();
    // Comparing the set's size with the list's size detects any EAN the service holds twice.
    EXPECT_EQ(QSet<QString>(held.begin(), held.end()).size(), held.size()) << "no sale held twice";
    EXPECT_EQ(QSet<QString>(held.begin(), held.end()), QSet<QString>(local.begin(), local.end()))
        << "every sale arrives, repeats answered 409 are not stored again";
    EXPECT_TRUE(column(QStringLiteral("SELECT VEN_ONLINE FROM VENDA WHERE VEN_ONLINE <> 'S'")).isEmpty());
}

TEST_F(Synchronization, SyncEverythingStopsAtTheFirstFailureAndRaises)
{
    bindWeb();
    m_sim.ClearRequests();
    // Failing the point-of-sale request must stop the sequence before any event request is made.
    m_sim.FailWithStatus("/rest/ponto-venda/" + WebKey().toStdString(), 500, "indisponível");
    EXPECT_THROW(SyncEverything(), EPDVSynchronizeException);
    EXPECT_EQ(requestsTo("/rest/evento"), 0) << "the remaining steps do not run";
    EXPECT_EQ(logLinesContaining(QStringLiteral("PDVSynchronize.SyncEverything: ")).filter(QStringLiteral("[ERROR]")).size(), 1);
}

TEST_F(Synchronization, BoxOfficeUploadsInTheBackgroundWhateverTheCaseOfTheSwitch)
{
    const struct {
        const char* value;
        bool uploads;
    } cases[] = {{"sim", true}, {"SIM", true}, {"Nao", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Each case gets its own program folder and properties, so the switch value is read anew.
        test::TempProgramFolder folder;
        folder.write(QStringLiteral("TavoWeb.properties"),
                     QStringLiteral("Web.Host=127.0.0.1\nWeb.Port=%1\n").arg(m_port).toUtf8());
        folder.write(QStringLiteral("TavoPDV.properties"), QByteArray("PDV.BilheteriaAutoSync=") + c.value + "\n");
        m_internet.set(true);
        // The logger is configured again after the folder changes, so the lines counted belong to
        // this case.
        ConfigureLogger();
        bind(BilheteriaKey());
        TPDVAutoSynchronizeThread::Cycle();
        EXPECT_EQ(logLinesContaining(QStringLiteral("sistema sincronizou com servidor local automaticamente as ")).size(),
                  c.uploads ? 1 : 0);
    }
}

TEST_F(Synchronization, BoxOfficeWithPendingCashGoesOnWithReprintsAndEvents)
{
    programFolder().write(QStringLiteral("TavoPDV.properties"), "PDV.BilheteriaAutoSync=Sim\n");
    bind(BilheteriaKey());
    test::SeedOrganizador(1);
    test::SeedEvento(10, 1);
    // A pending cash movement for event 10; the box-office cycle must go past it without logging
    // an error.
    TPDVCaixaBC().AddCredito(PontoVendaBC().Id(), 10, Currency::fromCents(500), QStringLiteral("VENDA"), 0, QString());
    m_sim.ClearRequests();

    TPDVAutoSynchronizeThread::Cycle();
    EXPECT_TRUE(logLinesContaining(QStringLiteral("[ERROR]")).isEmpty()) << logLines().join('\n').toStdString();
    EXPECT_EQ(logLinesContaining(QStringLiteral("sistema sincronizou com servidor local automaticamente as ")).size(), 1);
    EXPECT_EQ(requestsTo("/rest/eventos"), 1);

    // The full sequence skips the cash step of a box office as well.
    m_sim.ClearRequests();
    EXPECT_NO_THROW(SyncEverything());
    EXPECT_EQ(requestsTo("/rest/caixa"), 0);
    EXPECT_EQ(requestsTo("/rest/eventos"), 1);
    // The movement stays 'N' because the full sequence also skips the cash step for a box office.
    EXPECT_EQ(column(QStringLiteral("SELECT CAX_ONLINE FROM CAIXA")), QStringList{"N"});
}

TEST_F(Synchronization, TheLogNeverHoldsTheWholeAccessKey)
{
    bindWeb();
    sell(1);
    SyncEverything();
    TPDVAutoSynchronizeThread::Cycle();
    m_sim.FailWithStatus("/rest/ponto-venda/" + WebKey().toStdString(), 500, "erro interno");
    EXPECT_THROW(SyncEverything(), EPDVSynchronizeException);

    const QString log = logLines().join(QLatin1Char('\n'));
    EXPECT_FALSE(log.contains(WebKey()));
    // The first 28 characters must not appear either; the traced download shows only the last
    // four, after asterisks.
    EXPECT_FALSE(log.contains(WebKey().left(28))) << "nor its first characters";
    // The traced download names the key by its last four characters only.
    EXPECT_FALSE(logLinesContaining(QStringLiteral("pApiKey(string):****0011")).isEmpty()) << log.toStdString();
}

TEST_F(Synchronization, StopRightAfterStartReturnsAtOnceAndSendsNothing)
{
    bindWeb();
    sell(2);
    m_sim.ClearRequests();
    // Stop called at once must end the runner before its first cycle sends anything, so both sales
    // stay 'N'.
    TPDVAutoSynchronize::GetInstance().Start();
    EXPECT_TRUE(TPDVAutoSynchronize::GetInstance().IsRunning());
    TPDVAutoSynchronize::GetInstance().Stop();
    EXPECT_FALSE(TPDVAutoSynchronize::GetInstance().IsRunning());
    EXPECT_TRUE(m_sim.Requests().empty());
    EXPECT_EQ(column(QStringLiteral("SELECT VEN_ONLINE FROM VENDA")), (QStringList{"N", "N"}));
}

TEST_F(Synchronization, ShortenedPeriodRunsCyclesUntilStopped)
{
    bindWeb();
    sell(1);
    // A 50 ms period gives at least two cycles quickly; the single sale is still held once, so
    // later cycles do not resend it.
    TPDVAutoSynchronize::GetInstance().SetPeriod(std::chrono::milliseconds(50));
    TPDVAutoSynchronize::GetInstance().Start();
    EXPECT_TRUE(test::waitUntil([] { return TPDVAutoSynchronize::GetInstance().CompletedCycles() >= 2; }));
    TPDVAutoSynchronize::GetInstance().Stop();
    EXPECT_EQ(m_sim.Vendas().size(), 1);
}

TEST_F(Synchronization, BackgroundUploadsWhileSalesAreFinishedLoseAndRepeatNothing)
{
    bindWeb();
    // The background thread uploads in a loop while the main thread writes 600 sales and 200 cash
    // movements. Rows written during an upload must be neither lost nor sent twice.
    std::atomic<bool> selling{true};
    std::thread background([&] {
        while (selling) {
            try {
                SyncVendas();
                SyncCaixas();
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
    });
    TPDVCaixaBC caixa;
    for (int i = 0; i < 200; ++i) {
        sell(3);
        caixa.AddCredito(m_pov, m_eveId, Currency::fromCents(15000), QStringLiteral("VENDA"), 0, QString());
    }
    selling = false;
    background.join();
    // A final upload after the thread stops sends whatever was written after its last pass.
    SyncVendas();
    SyncCaixas();

    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM VENDA")), QStringList{"600"});
    EXPECT_EQ(m_sim.Vendas().size(), 600) << "each sale held exactly once";
    EXPECT_EQ(m_sim.Caixas().size(), 200) << "each cash movement held exactly once";
    EXPECT_TRUE(column(QStringLiteral("SELECT VEN_ID FROM VENDA WHERE VEN_ONLINE <> 'S'")).isEmpty());
    EXPECT_TRUE(column(QStringLiteral("SELECT CAX_ID FROM CAIXA WHERE CAX_ONLINE <> 'S'")).isEmpty());
}

} // namespace
