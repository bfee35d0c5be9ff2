/*
 * Drives each upload against the simulator from a web point of sale, and from a box-office point
 * through a subclass that binds the box-office key instead. The fixture's sell writes one sale row
 * directly through the DAO and returns its id, and flags reads the first column of a query in the
 * query's own order. The tests cover an upload with nothing pending, marking of sent rows, a
 * conflict answer counted as delivered, failures that mark nothing, and a sale written while a
 * delivery is in flight. They also cover open versus closed cash controls, reprints sent in one
 * request, and the box office refusing cash and never calling the web service.
 */
#include "store/Tavo.PDV.Caixa.BC.h"
#include "framework/Tavo.Clock.h"
#include "store/Tavo.PDV.Reimpressao.BC.h"
#include "store/Tavo.PDV.Venda.BC.h"
#include "store/Tavo.PDV.Database.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "support/LocalSeed.h"
#include "support/TerminalFixture.h"
#include "support/WaitUntil.h"
#include "UploadChecks.h"

#include <QJsonObject>
#include <functional>
#include <thread>

using namespace tavo;

namespace {

// Uploads of a web point of sale against the simulator over real HTTP.
class WebUpload : public test::TerminalFixture {
protected:
    void SetUp() override
    {
        TerminalFixture::SetUp();
        m_pov = bindSeller(WebKey());
    }

    // Inserts one sale of 45.50 (4550 cents) for ingresso 100 of evento 10 and returns its id.
    // VEN_ID and VEN_DTHR are read from the row that Insert created.
    qint64 sell(const QString& tipo = QStringLiteral("Normal"))
    {
        TPDVVendaDAO dao;
        dao.OpenEmpty(&dao.Venda());
        TTavoRow& row = dao.Venda().Insert();
        const qint64 id = row.AsInt64(QStringLiteral("VEN_ID"));
        row.Set(QStringLiteral("VEN_POV_ID"), m_pov);
        row.Set(QStringLiteral("VEN_ING_ID"), 100);
        row.Set(QStringLiteral("VEN_EVE_ID"), 10);
        row.Set(QStringLiteral("VEN_VALOR"), QVariant::fromValue(Currency::fromCents(4550)));
        row.Set(QStringLiteral("VEN_TIPO"), tipo);
        // The EAN is built from the id and date-time the row already carries, so it is set last,
        // before Post.
        row.Set(QStringLiteral("VEN_EAN"), BuildVendaEan(m_pov, 100, 10, id, row.AsDateTime(QStringLiteral("VEN_DTHR"))));
        dao.Venda().Post();
        return id;
    }

    // Unlike SortedColumn, keeps the rows in the order the query returns them.
    static QStringList flags(const QString& text)
    {
        QStringList values;
        for (const auto& row : TPDVDatabase::Connection().rows(text))
            values << row.first().toString();
        return values;
    }

    qint64 m_pov = 0;
};

TEST_F(WebUpload, NothingPendingSendsNothing)
{
    m_sim.ClearRequests();
    TPDVVendaBC().Upload();
    TPDVCaixaBC().Upload();
    TPDVReimpressaoBC().Upload();
    EXPECT_TRUE(m_sim.Requests().empty());
}

TEST_F(WebUpload, SalesGoUpOnceWithTheirOriginAndAreMarked)
{
    // A fixed clock makes the dtHr field predictable; it is sent as day/month/year followed by the
    // time.
    ScopedClock clock(QDateTime(QDate(2019, 12, 25), QTime(21, 5, 7)));
    sell();
    sell(QStringLiteral("Meia"));
    TPDVVendaBC().Upload();
    const QJsonArray held = m_sim.Vendas();
    ASSERT_EQ(held.size(), 2);
    // A web sale reaches the service with origem "Antecipado".
    EXPECT_EQ(held[0].toObject()[QStringLiteral("origem")].toString(), QStringLiteral("Antecipado"));
    EXPECT_EQ(held[0].toObject()[QStringLiteral("dtHr")].toString(), QStringLiteral("25/12/2019 21:05:07"));
    EXPECT_EQ(held[1].toObject()[QStringLiteral("tipo")].toString(), QStringLiteral("Meia"));
    EXPECT_EQ(flags(QStringLiteral("SELECT VEN_ONLINE FROM VENDA")), (QStringList{"S", "S"}));

    m_sim.ClearRequests();
    TPDVVendaBC().Upload();
    EXPECT_EQ(requestsTo("venda"), 0) << "sent rows are not sent again";
}

TEST_F(WebUpload, WebPointNeverOpensTheVenueDatabase)
{
    // Points the venue database setting at a path that does not exist; the web point must still
    // upload because it never opens that database.
    programFolder().write(QStringLiteral("TavoServer.properties"), "Server.Database=/nao/existe/venue.fdb\n");
    sell();
    TPDVVendaBC().Upload(); // would fail if it tried the venue database
    EXPECT_EQ(m_sim.Vendas().size(), 1);
}

TEST_F(WebUpload, RepeatedSaleAnsweredConflictCountsAsDelivered)
{
    sell();
    // "*" applies the 409 to every path; the sale is still marked sent, as a repeat the service
    // already holds.
    m_sim.FailWithStatus("*", 409);
    TPDVVendaBC().Upload();
    EXPECT_EQ(flags(QStringLiteral("SELECT VEN_ONLINE FROM VENDA")), QStringList{"S"});
}

TEST_F(WebUpload, FailedDeliveryMarksNothingAndTheNextUploadSendsTheSameRows)
{
    sell();
    sell();
    m_sim.FailWithStatus("*", 500, "{\"erro\":\"indisponível\"}");
    EXPECT_ANY_THROW(TPDVVendaBC().Upload());
    // Both sales stay 'N' after the 500, and the next upload sends both of them.
    EXPECT_EQ(flags(QStringLiteral("SELECT VEN_ONLINE FROM VENDA")), (QStringList{"N", "N"}));
    m_sim.ClearFailures();
    TPDVVendaBC().Upload();
    EXPECT_EQ(m_sim.Vendas().size(), 2);
    EXPECT_EQ(flags(QStringLiteral("SELECT VEN_ONLINE FROM VENDA")), (QStringList{"S", "S"}));
}

TEST_F(WebUpload, SaleRecordedDuringADeliveryStaysPending)
{
    sell();
    m_sim.ClearRequests();
    // The simulator holds its answer back 500 ms, which leaves time to sell while the delivery is
    // in flight.
    m_sim.DelayAnswer("*", std::chrono::milliseconds(500));
    std::thread background([] { TPDVVendaBC().Upload(); });
    // The delivery reached the service (which holds its answer back) before the next sale.
    EXPECT_TRUE(test::waitUntil([&] { return !m_sim.Requests().empty(); }));
    // This sale is written after the request was recorded, so it is not in the delivered page and
    // must stay 'N' although the delivery then succeeds.
    const qint64 late = sell();
    // Joins the thread before reading the flags, so the delivery has finished marking its rows.
    background.join();
    const auto rows = TPDVDatabase::Connection().rows(QStringLiteral("SELECT VEN_ID, VEN_ONLINE FROM VENDA ORDER BY VEN_ID"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].value(QStringLiteral("VEN_ONLINE")).toString(), QStringLiteral("S"));
    EXPECT_EQ(rows[1].value(QStringLiteral("VEN_ID")).toLongLong(), late);
    EXPECT_EQ(rows[1].value(QStringLiteral("VEN_ONLINE")).toString(), QStringLiteral("N"));
    EXPECT_EQ(m_sim.Vendas().size(), 1);
}

TEST_F(WebUpload, OpenControlWaitsForItsClosing)
{
    TPDVCaixaBC caixa;
    caixa.OpenControle(m_pov, 10, Currency::fromCents(10000), QStringLiteral("Ana"));
    // A debit linked to the open control by its id and UUID.
    caixa.AddDebito(m_pov, 10, Currency::fromCents(2500), QStringLiteral("SANGRIA"),
                    caixa.GetPersistence().FindControleId(m_pov, 10), caixa.GetPersistence().FindControleUUID(m_pov, 10));
    TPDVCaixaBC().Upload();
    // Only one debit was added, yet two movements arrive: opening the control also records a
    // movement, so the debit is the second.
    ASSERT_EQ(m_sim.Caixas().size(), 2);
    EXPECT_EQ(m_sim.CaixaControles().size(), 0) << "an open control is never uploaded";
    const QJsonObject debit = m_sim.Caixas()[1].toObject();
    // tipo -1 marks a debit, and valor is in currency units: 2500 cents arrive as 25.0.
    EXPECT_EQ(debit[QStringLiteral("tipo")].toInt(), -1);
    EXPECT_EQ(debit[QStringLiteral("valor")].toDouble(), 25.0);
    EXPECT_EQ(debit[QStringLiteral("controleId")].toString().size(), 32);

    caixa.CloseControle(m_pov, 10);
    // Once closed, the control is eligible; this upload sends only the control, not the movements
    // already sent.
    TPDVCaixaBC().Upload();
    ASSERT_EQ(m_sim.CaixaControles().size(), 1);
    EXPECT_EQ(m_sim.CaixaControles()[0].toObject()[QStringLiteral("usuario")].toString(), QStringLiteral("Ana"));
    EXPECT_EQ(m_sim.Caixas().size(), 2) << "movements already sent are not sent again";
    EXPECT_EQ(flags(QStringLiteral("SELECT CAC_ONLINE FROM CAIXA_CONTROLE")), QStringList{"S"});
}

TEST_F(WebUpload, ReprintsGoUpInOneRequest)
{
    TPDVReimpressaoDAO log;
    log.InsertIngressoReimpressao(100, m_pov);
    log.InsertIngressoReimpressao(100, m_pov);
    m_sim.ClearRequests();
    TPDVReimpressaoBC().Upload();
    EXPECT_EQ(m_sim.IngressoReimpressoes().size(), 2);
    // Two reprints go in a single request.
    EXPECT_EQ(m_sim.Requests().size(), 1u);
    // Reprints are marked with the numeric 1, not 'S'.
    EXPECT_EQ(flags(QStringLiteral("SELECT IRE_ONLINE FROM INGRESSO_REIMPRESSAO")), (QStringList{"1", "1"}));
}

// A box-office point: cash stays on the terminal; sales and reprints go to the
// venue's server database, never to the web service.
class BoxOfficeUpload : public WebUpload {
protected:
    void SetUp() override
    {
        // Calls TerminalFixture::SetUp directly rather than WebUpload::SetUp, so the seller is
        // bound only to the box-office key.
        TerminalFixture::SetUp();
        m_pov = bindSeller(BilheteriaKey());
    }
};

TEST_F(BoxOfficeUpload, PendingCashIsRefusedAndStaysPendingWithNothingLeftInTheOutbox)
{
    struct Case {
        const char* waiting;
        std::function<void(qint64 pov)> write;
        QString message;
        QString flagsQuery; // the sent flags of what waits: stay all "N"
    };
    const Case cases[] = {
        {"a credit",
         [](qint64 pov) {
             TPDVCaixaBC().AddCredito(pov, 10, Currency::fromCents(100), QStringLiteral("VENDA"), 0, QString());
         },
         QStringLiteral("Não é possível enviar os dados de movimentos de caixa no modo bilheteria."),
         QStringLiteral("SELECT CAX_ONLINE FROM CAIXA")},
        {"a closed control whose movements are all sent",
         [](qint64 pov) {
             TPDVCaixaBC caixa;
             caixa.OpenControle(pov, 10, Currency::fromCents(0), QStringLiteral("Operador"));
             caixa.CloseControle(pov, 10);
             // Marks every movement sent, including the one made by opening the control, so only
             // the closed control waits and the controls message is the one expected.
             TPDVDatabase::Connection().exec(QStringLiteral("UPDATE CAIXA SET CAX_ONLINE = 'S'"));
         },
         QStringLiteral("Não é possível enviar os dados de movimentos de controles de caixa no modo bilheteria."),
         QStringLiteral("SELECT CAC_ONLINE FROM CAIXA_CONTROLE")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waiting);
        // Each case starts from empty cash tables, where an upload with nothing waiting must not
        // throw.
        TPDVDatabase::Connection().exec(QStringLiteral("DELETE FROM CAIXA"));
        TPDVDatabase::Connection().exec(QStringLiteral("DELETE FROM CAIXA_CONTROLE"));
        TPDVCaixaBC().Upload(); // nothing waits: silent
        c.write(m_pov);
        // Two attempts: the refusal repeats the same message, and the first refusal records
        // nothing in between.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                TPDVCaixaBC().Upload();
                ADD_FAILURE() << "a box office sent its cash";
            } catch (const Exception& e) {
                EXPECT_EQ(e.message(), c.message);
            }
        }
        EXPECT_EQ(test::OutboxEntries(), 0) << "a refused upload records no page";
        EXPECT_EQ(flags(c.flagsQuery), QStringList{"N"}) << "still waiting";
        EXPECT_TRUE(m_sim.Caixas().isEmpty());
        EXPECT_TRUE(m_sim.CaixaControles().isEmpty());
    }
}

TEST_F(BoxOfficeUpload, SalesNeverCallTheWebService)
{
    sell();
    m_sim.ClearRequests();
    // No venue database configured: the delivery fails, nothing is marked, nothing went to the web.
    EXPECT_ANY_THROW(TPDVVendaBC().Upload());
    EXPECT_TRUE(m_sim.Requests().empty());
    EXPECT_EQ(flags(QStringLiteral("SELECT VEN_ONLINE FROM VENDA")), QStringList{"N"});
}

} // namespace
