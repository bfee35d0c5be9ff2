/*
 * Checks that uploads go through the outbox. Pending rows are cut into pages, each page carries an
 * Idempotency-Key of its own, and rows are marked sent only after a clear answer. The Outbox
 * fixture binds a web point of sale and filters the simulator's recorded requests by path. Tests
 * compare page counts, keys, bodies, the records the service holds and the local flags.
 * UnclearAnswer crosses four kinds of rows with five ways of losing the answer after the service
 * stored the page, and expects the retry to go under the same key with no duplicates. The last
 * test sets aside a row refused with 422 while the rows around it go up.
 */
#include "store/Tavo.PDV.Caixa.BC.h"
#include "store/Tavo.PDV.Reimpressao.BC.h"
#include "store/Tavo.PDV.Venda.BC.h"
#include "store/Tavo.PDV.Database.h"
#include "store/Tavo.PDV.Outbox.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "support/Purchase.h"
#include "support/TerminalFixture.h"
#include "sync/Tavo.PDV.Synchronize.h"
#include "UploadChecks.h"
#include "web/Tavo.Web.Resource.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

using namespace tavo;

namespace {

// Uploads of a web point of sale through the outbox, against the simulator.
class Outbox : public test::TerminalFixture {
protected:
    void SetUp() override
    {
        TerminalFixture::SetUp();
        // m_pov is the point of sale that every WritePurchase and cash call in these tests writes
        // against.
        m_pov = bindSeller(WebKey());
    }

    // Sales travel to a path ending in the bound web key, and requestsTo filters on this exact
    // string.
    std::string vendaPath() const { return "/rest/venda/" + WebKey().toStdString(); }

    // Keeps the order in which the simulator recorded the requests, so index 0 is the first page
    // sent.
    std::vector<centralsim::RecordedRequest> requestsTo(const std::string& path) const
    {
        std::vector<centralsim::RecordedRequest> found;
        for (const auto& request : m_sim.Requests())
            if (request.path == path)
                found.push_back(request);
        return found;
    }

    static QStringList eansOf(const centralsim::RecordedRequest& request)
    {
        // A page body is a JSON array of sales; Held returns its EANs sorted.
        return test::Held(QJsonDocument::fromJson(request.body).array(), "ean");
    }

    qint64 m_pov = 0;
};

TEST_F(Outbox, PendingSalesGoUpInPagesEachWithAKeyOfItsOwnAndAreAllMarked)
{
    // With the expectations below, 2500 sales go up as pages of 1000, 1000 and 500.
    test::WritePurchase(m_pov, 100, 10, 2500);
    // Drops the requests made while binding and writing, so only the upload's pages are counted.
    m_sim.ClearRequests();

    TPDVVendaBC().Upload();

    const auto pages = requestsTo(vendaPath());
    ASSERT_EQ(pages.size(), 3u);
    QSet<std::string> keys;
    QStringList sent;
    for (const auto& page : pages) {
        keys.insert(page.header("Idempotency-Key"));
        // 36 characters is the length of a UUID written with hyphens.
        EXPECT_EQ(page.header("Idempotency-Key").size(), 36u);
        sent += eansOf(page);
    }
    // Three distinct keys mean no page reuses another page's key.
    EXPECT_EQ(keys.size(), 3);
    EXPECT_EQ(eansOf(pages[0]).size(), 1000);
    EXPECT_EQ(eansOf(pages[1]).size(), 1000);
    EXPECT_EQ(eansOf(pages[2]).size(), 500);
    sent.sort();
    QStringList local = test::SortedColumn(QStringLiteral("SELECT VEN_EAN FROM VENDA"));
    local.sort();
    // A sale repeated across pages or missing from all of them would make the two sorted lists
    // differ.
    EXPECT_EQ(sent, local) << "every sale in exactly one page";
    EXPECT_EQ(m_sim.Vendas().size(), 2500);
    EXPECT_TRUE(test::SortedColumn(QStringLiteral("SELECT VEN_ID FROM VENDA WHERE VEN_ONLINE <> 'S'")).isEmpty());
    EXPECT_EQ(test::OutboxEntries(), 0);
}

TEST_F(Outbox, AFailureOnTheSecondPageLeavesTheSecondAndThirdPagesPendingAndTheSecondGoesFirstNextTime)
{
    const QList<qint64> ids = test::WritePurchase(m_pov, 100, 10, 2500);
    m_sim.ClearRequests();
    // The first request passes and the ones after it answer 500, so page 1 is delivered and page 2
    // fails.
    m_sim.PassBeforeFailing(vendaPath(), 1);
    m_sim.FailWithStatus(vendaPath(), 500, "{\"erro\":\"indisponível\"}");

    // The 500 surfaces as ETavoWebInternalError; the failure of page 2 stops the upload, so the
    // third page is never requested.
    EXPECT_THROW(TPDVVendaBC().Upload(), ETavoWebInternalError);

    const auto failed = requestsTo(vendaPath());
    ASSERT_EQ(failed.size(), 2u);
    // ids[999] is the last sale of the first page, so exactly the 1000 rows up to it are marked
    // and the other 1500 stay 'N'.
    EXPECT_EQ(test::SortedColumn(QStringLiteral("SELECT COUNT(*) FROM VENDA WHERE VEN_ONLINE = 'S' AND VEN_ID <= %1").arg(ids[999])),
              QStringList{"1000"});
    EXPECT_EQ(test::SortedColumn(QStringLiteral("SELECT COUNT(*) FROM VENDA WHERE VEN_ONLINE = 'N'")), QStringList{"1500"});
    EXPECT_EQ(test::OutboxEntries(), 1) << "the second page waits in the outbox";

    m_sim.ClearFailures();
    m_sim.ClearRequests();
    TPDVVendaBC().Upload();

    const auto retried = requestsTo(vendaPath());
    ASSERT_EQ(retried.size(), 2u);
    // The retry sends the recorded second page first, under the same key and with a byte-identical
    // body, then the last 500 as a new page.
    EXPECT_EQ(retried[0].header("Idempotency-Key"), failed[1].header("Idempotency-Key"));
    EXPECT_EQ(retried[0].body, failed[1].body) << "the same rows, as they were";
    EXPECT_EQ(eansOf(retried[1]).size(), 500);
    EXPECT_EQ(m_sim.Vendas().size(), 2500);
    EXPECT_TRUE(test::SortedColumn(QStringLiteral("SELECT VEN_ID FROM VENDA WHERE VEN_ONLINE <> 'S'")).isEmpty());
    EXPECT_EQ(test::OutboxEntries(), 0);
}

TEST_F(Outbox, APageRecordedBeforeACrashIsDeliveredFirstWithItsKeyAndItsRowsOnly)
{
    test::WritePurchase(m_pov, 100, 10, 3);
    // The terminal recorded a page and died before delivering it.
    const auto entry = TPDVOutbox(TPDVDatabase::Connection()).RecordPage(PendingVendas(), 1000000);
    ASSERT_TRUE(entry);
    // Taken before the two later sales are written, this is exactly the set of EANs the recorded
    // entry holds.
    const QStringList recorded = test::SortedColumn(QStringLiteral("SELECT VEN_EAN FROM VENDA ORDER BY VEN_EAN"));
    test::WritePurchase(m_pov, 100, 10, 2); // sold after the restart
    m_sim.ClearRequests();

    TPDVVendaBC().Upload();

    const auto pages = requestsTo(vendaPath());
    ASSERT_EQ(pages.size(), 2u);
    // The recorded entry goes first, under its stored key and with only its three rows; the sales
    // written after it form a second page with a fresh key.
    EXPECT_EQ(QString::fromStdString(pages[0].header("Idempotency-Key")), entry->key);
    EXPECT_EQ(eansOf(pages[0]), recorded);
    EXPECT_EQ(eansOf(pages[1]).size(), 2);
    EXPECT_NE(pages[1].header("Idempotency-Key"), pages[0].header("Idempotency-Key"));
    // 5 = 3 from the recorded page + 2 from the new one, with none stored twice.
    EXPECT_EQ(m_sim.Vendas().size(), 5);
}

// One kind of uploaded row: how to record three of them, the resource path
// they travel to, and what identifies each one at the service.
struct Kind {
    // Prefix of the test instance name.
    const char* name;
    // Writes three rows of this kind on the given point of sale.
    std::function<void(qint64 pov)> record;
    // Runs the upload of this kind; it throws when the answer is not clear.
    std::function<void()> upload;
    std::string path; // empty: the sales path of the bound key
    // The identities the service holds for this kind, sorted.
    std::function<QStringList(const centralsim::CentralSim&)> held;
    const char* local;   // the identities of the rows, locally
    const char* pending; // rows not marked sent
};

// One way the answer gets lost after the service stored the page.
struct Loss {
    const char* name;
    // Arms the simulator so that the page sent to path is stored but its answer is lost in this
    // way.
    std::function<void(centralsim::CentralSim&, const std::string& path)> apply;
};

std::vector<Kind> Kinds()
{
    // The suite's Range(0, 4) selects these four by position, so their order fixes the test names.
    return {
        {"Vendas", [](qint64 pov) { test::WritePurchase(pov, 100, 10, 3); }, [] { TPDVVendaBC().Upload(); }, "",
         [](const centralsim::CentralSim& sim) { return test::Held(sim.Vendas(), "ean"); },
         "SELECT VEN_EAN FROM VENDA ORDER BY 1", "SELECT VEN_ID FROM VENDA WHERE VEN_ONLINE <> 'S'"},
        {"Movimentos",
         [](qint64 pov) {
             TPDVCaixaBC caixa;
             // Movements outside any control: control id 0 and an empty UUID.
             for (int i = 1; i <= 3; ++i)
                 caixa.AddCredito(pov, 10, Currency::fromCents(100 * i), QStringLiteral("SUPRIMENTO %1").arg(i), 0, {});
         },
         [] { TPDVCaixaBC().Upload(); }, "/rest/caixa/add",
         [](const centralsim::CentralSim& sim) { return test::Held(sim.Caixas(), "historico"); },
         "SELECT CAX_HISTORICO FROM CAIXA ORDER BY 1", "SELECT CAX_ID FROM CAIXA WHERE CAX_ONLINE <> 'S'"},
        {"Controles",
         [](qint64 pov) {
             TPDVCaixaBC caixa;
             for (int i = 1; i <= 3; ++i) {
                 // Each control is closed straight after it is opened, so all three are eligible
                 // for upload.
                 caixa.OpenControle(pov, 10, Currency::fromCents(10000), QStringLiteral("Operador %1").arg(i));
                 caixa.CloseControle(pov, 10);
             }
         },
         [] { TPDVCaixaBC().Upload(); }, "/rest/caixa/controle/add",
         [](const centralsim::CentralSim& sim) { return test::Held(sim.CaixaControles(), "controleId"); },
         "SELECT CAC_CONTROLE_ID FROM CAIXA_CONTROLE ORDER BY 1",
         "SELECT CAC_ID FROM CAIXA_CONTROLE WHERE CAC_ONLINE <> 'S'"},
        {"Reimpressoes",
         [](qint64 pov) {
             TPDVReimpressaoDAO log;
             // Ingresso ids 100, 101 and 102 are distinct, so the ingressoId values the service
             // holds identify each row.
             for (int i = 0; i < 3; ++i)
                 log.InsertIngressoReimpressao(100 + i, pov);
         },
         [] { TPDVReimpressaoBC().Upload(); }, "/rest/ingresso-reimpressao",
         [](const centralsim::CentralSim& sim) { return test::Held(sim.IngressoReimpressoes(), "ingressoId"); },
         "SELECT IRE_ING_ID FROM INGRESSO_REIMPRESSAO ORDER BY 1",
         "SELECT IRE_ID FROM INGRESSO_REIMPRESSAO WHERE IRE_ONLINE <> 1"},
    };
}

// The test below expects the upload to throw even for the 201 and 204 cases, because an answer
// armed this way does not confirm delivery.
std::vector<Loss> Losses()
{
    return {
        {"Status500", [](centralsim::CentralSim& sim, const std::string& path) { sim.FailAfterStoring(path, 500); }},
        {"Status201", [](centralsim::CentralSim& sim, const std::string& path) { sim.FailAfterStoring(path, 201); }},
        {"Status204", [](centralsim::CentralSim& sim, const std::string& path) { sim.FailAfterStoring(path, 204); }},
        {"Dropped", [](centralsim::CentralSim& sim, const std::string& path) { sim.DropAfterStoring(path); }},
        {"HalfAnswer", [](centralsim::CentralSim& sim, const std::string& path) { sim.CutAnswerAfterStoring(path); }},
    };
}

// The parameter is (index into Kinds, index into Losses).
class UnclearAnswer : public Outbox, public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(UnclearAnswer, TheRecoveryLeavesEveryRowAtTheServiceOnceAndMarked)
{
    const Kind kind = Kinds()[static_cast<size_t>(std::get<0>(GetParam()))];
    const Loss loss = Losses()[static_cast<size_t>(std::get<1>(GetParam()))];
    // Vendas leaves path empty, and it resolves to the sales path of the bound key.
    const std::string path = kind.path.empty() ? vendaPath() : kind.path;
    kind.record(m_pov);
    m_sim.ClearRequests();
    loss.apply(m_sim, path);

    EXPECT_ANY_THROW(kind.upload()) << "an answer that does not say delivered is a failure";
    // All three rows are still unmarked locally.
    EXPECT_EQ(test::SortedColumn(QString::fromLatin1(kind.pending)).size(), 3) << "nothing marked";
    EXPECT_EQ(kind.held(m_sim).size(), 3) << "although the service stored the page";

    m_sim.ClearFailures();
    // Retries the same upload with the failures cleared; the service must not end up holding the
    // rows twice.
    kind.upload();

    QStringList local = test::SortedColumn(QString::fromLatin1(kind.local));
    local.sort();
    EXPECT_EQ(kind.held(m_sim), local) << "every row at the service exactly once";
    EXPECT_TRUE(test::SortedColumn(QString::fromLatin1(kind.pending)).isEmpty()) << "every row marked";
    EXPECT_EQ(test::OutboxEntries(), 0);
    std::vector<std::string> keys;
    for (const auto& request : m_sim.Requests())
        if (request.path == path)
            keys.push_back(request.header("Idempotency-Key"));
    // Exactly two requests, the lost one and the retry, both under one key, while the held check
    // above shows each row once.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], keys[1]) << "the page went again under its key";
}

// 4 kinds × 5 losses = 20 instances, named kind then loss, for example VendasStatus500.
INSTANTIATE_TEST_SUITE_P(KindsAndLosses, UnclearAnswer,
                         ::testing::Combine(::testing::Range(0, 4), ::testing::Range(0, 5)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& param) {
                             return std::string(Kinds()[static_cast<size_t>(std::get<0>(param.param))].name) +
                                    Losses()[static_cast<size_t>(std::get<1>(param.param))].name;
                         });

} // namespace

namespace {

// The service refuses one sale for what it carries (422): that sale is set
// aside with the reason, the pending line shows it, and the sales after it
// go up, each once.
TEST_F(Outbox, ARowRefusedForItsContentIsSetAsideAndTheOthersGoUp)
{
    const QList<qint64> ids = test::WritePurchase(m_pov, 100, 10, 5);
    const QString refusedEan =
        TPDVDatabase::Connection().scalar(QStringLiteral("SELECT VEN_EAN FROM VENDA WHERE VEN_ID = ?"), {ids[2]}).toString();
    // The simulator answers 422 to any body on the sales path that contains the third sale's EAN.
    m_sim.RefuseBodyContaining(vendaPath(), refusedEan.toUtf8(), 422, R"({"mensagem":"código do ingresso inválido"})");
    // Pages of two put the refused third sale in the second page together with the fourth: [1,2],
    // [3,4], [5].
    TPDVOutbox::SetPageSize(2);
    m_sim.ClearRequests();

    TPDVVendaBC().Upload();
    // The page size is a static setting, so it is set back to 0 right after the upload.
    TPDVOutbox::SetPageSize(0);

    QStringList expected = test::SortedColumn(QStringLiteral("SELECT VEN_EAN FROM VENDA"));
    expected.removeAll(refusedEan);
    EXPECT_EQ(test::Held(m_sim.Vendas(), "ean"), expected) << "every other sale once";
    // Only the refused sale stays 'N'.
    EXPECT_EQ(test::SortedColumn(QStringLiteral("SELECT VEN_ID FROM VENDA WHERE VEN_ONLINE = 'N'")),
              QStringList{QString::number(ids[2])});
    EXPECT_EQ(test::OutboxEntries(), 0);
    const TPendingUploads pending = PendingUploads();
    EXPECT_EQ(pending.vendas, 0) << "a row set aside no longer waits";
    // PendingUploads counts the refused sale under recusados, not vendas, and carries the
    // service's message.
    EXPECT_EQ(pending.recusados, 1);
    EXPECT_TRUE(pending.motivoRecusa.contains(QStringLiteral("código do ingresso inválido")))
        << pending.motivoRecusa.toStdString();
    QSet<std::string> keys;
    for (const auto& request : requestsTo(vendaPath()))
        keys.insert(request.header("Idempotency-Key"));
    // As many distinct keys as requests.
    EXPECT_EQ(keys.size(), requestsTo(vendaPath()).size()) << "a split page goes under keys of its own";

    m_sim.ClearRequests();
    // The second upload sends no request: the set-aside sale is not retried and the other sales
    // are already marked.
    TPDVVendaBC().Upload();
    EXPECT_TRUE(requestsTo(vendaPath()).empty()) << "nothing goes up twice";
}

} // namespace
