/*
 * Runs kill-and-recover rounds for three uploads: sales, cash movements with their controls, and
 * the merge of the event catalogue. Each upload is a test::KillMode with prepare, start, step and
 * recoverAndCheck callbacks. The parameterised test takes one mode by index from Modes(this) and
 * passes it to test::RunKillRounds with the name of the disabled worker test. That worker runs
 * only when test::IsKillWorker() holds and builds its modes from Modes(nullptr), so start and step
 * capture no fixture pointer. prepare and recoverAndCheck use the fixture's simulator, its bound
 * point of sale and m_catalogue, which each eventos check replaces for the next round.
 */
#include "CatalogueGenerator.h"
#include "store/Tavo.PDV.Caixa.BC.h"
#include "store/Tavo.PDV.Database.h"
#include "store/Tavo.PDV.Outbox.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "support/CentralSimFixture.h"
#include "support/KillHarness.h"
#include "support/Purchase.h"
#include "support/TerminalFixture.h"
#include "UploadChecks.h"
#include "sync/Tavo.PDV.Synchronize.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

using namespace tavo;

namespace {

// Rows per page in the workers: small pages, many transactions to land in.
constexpr int kWorkerPageSize = 25;

// Takes a snapshot of the catalogue as one text line per row across seven tables. Each line is the
// table name followed by column=value cells joined by '|', so two snapshots compare equal only
// when every cell matches.
QStringList CatalogueRows()
{
    QStringList rows;
    for (const char* table : {"CATEGORIA", "ORGANIZADOR", "EVENTO", "INGRESSO", "INGRESSO_VIA", "CAMAROTE", "CAMAROTE_VIA"}) {
        // ORDER BY 1 lets snapshots taken before and after a merge be compared line by line,
        // whatever order the rows were inserted in.
        for (const auto& row : TPDVDatabase::Connection().rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table)))) {
            QStringList cells;
            for (auto it = row.cbegin(); it != row.cend(); ++it)
                cells << it.key() + QLatin1Char('=') + it.value().toString();
            rows << QLatin1String(table) + QLatin1Char(' ') + cells.join(QLatin1Char('|'));
        }
    }
    return rows;
}

// Checks both the ENVIO entries and the ENVIO_ITEM rows, so the recovery must leave no pending
// entry and no item row behind.
void ExpectOutboxEmpty()
{
    EXPECT_EQ(test::OutboxEntries(), 0);
    EXPECT_EQ(TPDVDatabase::Connection().scalar(QStringLiteral("SELECT COUNT(*) FROM ENVIO_ITEM")).toInt(), 0);
}

// A web terminal whose uploads and catalogue merges are killed at random
// moments, against the simulator of this test process.
class KillHarness : public test::TerminalFixture {
public:
    // The modes; the test process passes itself, a worker passes nothing
    // (workers only run `start` and `step`).
    static std::vector<test::KillMode> Modes(KillHarness* t);

protected:
    void SetUp() override
    {
        TerminalFixture::SetUp();
        // Keeps the point-of-sale id bound to the web key; the vendas and caixas prepare callbacks
        // write their rows against it in the test process.
        m_pov = bindSeller(WebKey());
    }

    qint64 m_pov = 0;
    QStringList m_catalogue; // the catalogue as the last complete merge left it
};

// Kept small, so that a merge takes a fraction of a second and kills land in
// its every part.
centralsim::CatalogueSize KillCatalogue()
{
    centralsim::CatalogueSize size;
    size.eventos = 30;
    size.camarotesPorEvento = 4;
    return size;
}

// Reads the simulator's seed file as JSON on every call. If the file cannot be read, readAll
// yields nothing and the result is an empty object.
QJsonObject RepositorySeed()
{
    QFile file(test::CentralSimFixture::SeedFile());
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Builds the modes in the fixed order vendas, caixas, eventos. The suite below instantiates and
// names them by index 0, 1 and 2, so reordering them changes which mode each test name runs.
std::vector<test::KillMode> KillHarness::Modes(KillHarness* t)
{
    test::KillMode vendas;
    vendas.name = QStringLiteral("vendas");
    // Writes 120 pending sales before the round, which at kWorkerPageSize of 25 make five pages (4
    // × 25 + 20) for kills to land between.
    vendas.prepare = [t](int, QRandomGenerator&) { test::WritePurchase(t->m_pov, 100, 10, 120); };
    vendas.start = [] { TPDVOutbox::SetPageSize(kWorkerPageSize); };
    vendas.step = [](QRandomGenerator& random) {
        // The worker finds its point of sale through PontoVendaBC because it has no fixture. Each
        // step adds one to three sales (bounded(3) gives 0..2) and synchronizes at once.
        test::WritePurchase(PontoVendaBC().Id(), 100, 10, 1 + random.bounded(3));
        SyncVendas();
    };
    vendas.recoverAndCheck = [t](int) {
        SyncVendas(); // the restarted terminal's next synchronization
        const QStringList local = test::SortedColumn(QStringLiteral("SELECT VEN_EAN FROM VENDA"));
        // Both lists are sorted EANs, so a sale stored twice by a repeated page, or a page that
        // never arrived, shows up as a mismatch.
        EXPECT_EQ(test::Held(t->m_sim.Vendas(), "ean"), local) << "every sale at the service exactly once";
        EXPECT_TRUE(test::SortedColumn(QStringLiteral("SELECT VEN_ID FROM VENDA WHERE VEN_ONLINE <> 'S'")).isEmpty());
        ExpectOutboxEmpty();
    };

    test::KillMode caixas;
    caixas.name = QStringLiteral("caixas");
    // Every movement carries a description of its own, so that the service's
    // copy of each one can be counted.
    const auto cashPeriod = [](qint64 pov, QRandomGenerator& random, int credits) {
        TPDVCaixaBC caixa;
        // A random 64-bit tag written in hex keeps the descriptions distinct across periods and
        // rounds, for example "VENDA <tag>-2" for the third credit.
        const QString tag = QString::number(random.generate64(), 16);
        caixa.OpenControle(pov, 10, Currency::fromCents(10000), QStringLiteral("Operador ") + tag);
        const qint64 cacId = caixa.GetPersistence().FindControleId(pov, 10);
        const QString controleId = caixa.GetPersistence().FindControleUUID(pov, 10);
        for (int i = 0; i < credits; ++i)
            caixa.AddCredito(pov, 10, Currency::fromCents(500 + i), QStringLiteral("VENDA %1-%2").arg(tag).arg(i), cacId,
                             controleId);
        caixa.CloseControle(pov, 10);
    };
    // Three periods of 30 credits give 90 pending movements and three closed controls, which is
    // four pages of movements at 25 per page.
    caixas.prepare = [t, cashPeriod](int, QRandomGenerator& random) {
        for (int i = 0; i < 3; ++i)
            cashPeriod(t->m_pov, random, 30);
    };
    caixas.start = [] { TPDVOutbox::SetPageSize(kWorkerPageSize); };
    caixas.step = [cashPeriod](QRandomGenerator& random) {
        // Each step records one period with one to four credits (bounded(4) gives 0..3).
        cashPeriod(PontoVendaBC().Id(), random, 1 + random.bounded(4));
        SyncCaixas();
    };
    caixas.recoverAndCheck = [t](int) {
        SyncCaixas();
        // Because every description is unique, comparing the historico values the service holds
        // with the local ones counts each movement.
        EXPECT_EQ(test::Held(t->m_sim.Caixas(), "historico"), test::SortedColumn(QStringLiteral("SELECT CAX_HISTORICO FROM CAIXA")))
            << "every movement at the service exactly once";
        // Only closed controls are expected at the service, since an open control is never
        // uploaded.
        EXPECT_EQ(test::Held(t->m_sim.CaixaControles(), "controleId"),
                  test::SortedColumn(QStringLiteral("SELECT CAC_CONTROLE_ID FROM CAIXA_CONTROLE WHERE CAC_DTHR_FECHAMENTO IS NOT NULL")))
            << "every closed control at the service exactly once";
        EXPECT_TRUE(test::SortedColumn(QStringLiteral("SELECT CAX_ID FROM CAIXA WHERE CAX_ONLINE <> 'S'")).isEmpty());
        EXPECT_TRUE(test::SortedColumn(QStringLiteral("SELECT CAC_ID FROM CAIXA_CONTROLE WHERE CAC_ONLINE <> 'S' AND "
                                          "CAC_DTHR_FECHAMENTO IS NOT NULL"))
                        .isEmpty());
        ExpectOutboxEmpty();
    };

    test::KillMode eventos;
    eventos.name = QStringLiteral("eventos");
    // Only the eventos mode sets a kill window, here 1500 ms for the merge.
    eventos.killWithinMs = 1500;
    eventos.prepare = [t](int round, QRandomGenerator&) {
        // Round 0 loads and merges a first catalogue, so m_catalogue holds a complete starting
        // point before any kill.
        if (round == 0) {
            t->m_sim.LoadSeed(centralsim::GenerateSeed(RepositorySeed(), KillCatalogue(), 0));
            SyncEventos();
            t->m_catalogue = CatalogueRows();
        }
        // Every round the service publishes new prices of every ticket type.
        t->m_sim.LoadSeed(centralsim::GenerateSeed(RepositorySeed(), KillCatalogue(), round + 1));
    };
    // The worker's step is only the merge; it writes no rows of its own.
    eventos.step = [](QRandomGenerator&) { SyncEventos(); };
    eventos.recoverAndCheck = [t](int) {
        // The snapshot is taken before the recovery sync, so it shows exactly what the killed
        // merge left behind.
        const QStringList afterKill = CatalogueRows();
        SyncEventos();
        const QStringList merged = CatalogueRows();
        // A merge that was applied only in part would match neither snapshot.
        EXPECT_TRUE(afterKill == t->m_catalogue || afterKill == merged)
            << "the catalogue is all the old one or all the new one";
        // Requires the completed merge to change the rows, which relies on each round's seed
        // publishing new prices.
        EXPECT_NE(merged, t->m_catalogue);
        // The merged catalogue becomes the starting point for the next round's check.
        t->m_catalogue = merged;
    };

    return {vendas, caixas, eventos};
}

// Entry point of the worker processes. DISABLED_ keeps ordinary runs from selecting it, and the
// skip below guards a run that includes disabled tests.
TEST(UploadKillWorker, DISABLED_Run)
{
    if (!test::IsKillWorker())
        GTEST_SKIP() << "started by the kill harness only";
    test::RunKillWorker(KillHarness::Modes(nullptr));
}

class KillHarnessRounds : public KillHarness, public ::testing::WithParamInterface<int> {};

TEST_P(KillHarnessRounds, KilledAtRandomMomentsTheTerminalRecoversWithEveryRowOnceAtTheService)
{
    // GetParam is 0, 1 or 2, an index into Modes. The worker test name passed here must match the
    // disabled TEST above.
    const test::KillMode mode = Modes(this)[static_cast<size_t>(GetParam())];
    test::RunKillRounds(mode, "UploadKillWorker.DISABLED_Run", test::KillRounds());
}

INSTANTIATE_TEST_SUITE_P(Modes, KillHarnessRounds, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& param) {
                             // Names each instance after its mode, for example
                             // Modes/KillHarnessRounds.KilledAt…/vendas; nullptr is enough because
                             // only the name is read.
                             return KillHarness::Modes(nullptr)[static_cast<size_t>(param.param)].name.toStdString();
                         });

} // namespace
