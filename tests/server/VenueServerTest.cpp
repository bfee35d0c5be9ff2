#include "server/Tavo.Server.Venda.BC.h"
#include "support/FirebirdServer.h"
#include "support/WaitUntil.h"
#include "VenueSale.h"
#include "web/Tavo.Web.DeliveryKey.h"

#include <atomic>
#include <latch>
#include <thread>

using namespace tavo;
using tavo::test::FirebirdServer;
using tavo::test::VenueQueries;

namespace {

using test::Sale;

std::vector<TVendaDTO> Sales(const QString& prefix, int count)
{
    std::vector<TVendaDTO> sales;
    for (int i = 0; i < count; ++i)
        sales.push_back(Sale(QStringLiteral("%1%2").arg(prefix).arg(i, 4, 10, QLatin1Char('0'))));
    return sales;
}

// One page of an upload, delivered under its key as the outbox does.
void DeliverPage(TServerConnection& route, const QString& key, const std::vector<TVendaDTO>& sales)
{
    TDeliveryKeyScope scope(key);
    TServerVendaBC::Deliver(sales, &route);
}

// The venue database on a Firebird server of the test's own, reached over the
// network as the box offices of a venue reach theirs.
class VenueServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_server = std::make_unique<FirebirdServer>();
        TAVO_REQUIRE_FIREBIRD_SERVER(*m_server);
        ASSERT_NO_THROW(venue().SeedCatalogue());
    }
    void TearDown() override
    {
        TServerConnection::SetLockWaitLimit(std::chrono::seconds(10));
        m_server.reset();
    }

    VenueQueries& venue() { return m_server->venue(); }
    qint64 Count(const QString& text, const QVariantList& values = {})
    {
        return venue().Scalar(text, values).toLongLong();
    }

    // `terminals` threads, each a terminal with its own route (its own
    // connection to the server), released together to run `work`; answers
    // the failures, one text per failed terminal.
    QStringList RunTerminals(int terminals, const std::function<void(int, TServerConnection&)>& work)
    {
        std::latch start(terminals);
        std::mutex mutex;
        QStringList failures;
        std::vector<std::thread> threads;
        for (int t = 0; t < terminals; ++t)
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                try {
                    auto route = m_server->BuildRoute();
                    work(t, *route);
                } catch (const std::exception& e) {
                    std::lock_guard lock(mutex);
                    failures << QStringLiteral("terminal %1: %2").arg(t).arg(messageOf(e));
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        return failures;
    }

    // The schema made beforehand, the delivery keys' table too: what runs
    // together is the deliveries alone.
    void PrepareSchema()
    {
        auto route = m_server->BuildRoute();
        route->EnsureDeliveryKeys();
        route->Close();
    }

    std::unique_ptr<FirebirdServer> m_server;
};

} // namespace

TEST_F(VenueServerTest, TerminalsStartingTogetherMakeEachSchemaAdditionOnce)
{
    const QStringList failures = RunTerminals(6, [](int t, TServerConnection& route) {
        // The first delivery of each also makes the delivery-key table.
        DeliverPage(route, QStringLiteral("start-%1").arg(t), {Sale(QStringLiteral("77%1").arg(t))});
    });

    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    for (const char* table : {"CAIXA", "INGRESSO_REIMPRESSAO", "FICHA_REIMPRESSAO", "FICHA_VIA", "PDV_ENTREGA"})
        EXPECT_TRUE(venue().TableExists(QString::fromLatin1(table))) << table;
    EXPECT_TRUE(venue().ColumnExists(QStringLiteral("ORGANIZADOR"), QStringLiteral("ORG_LOGO_CABECALHO")));
    for (const char* sequence : {"SEQ_CAX_ID", "SEQ_IRE_ID", "SEQ_FRE_ID", "SEQ_FIV_ID"})
        EXPECT_TRUE(venue().SequenceExists(QString::fromLatin1(sequence))) << sequence;
    // Every key and reference whole, each once.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME IN "
                                   "('CAIXA', 'INGRESSO_REIMPRESSAO', 'FICHA_REIMPRESSAO', 'FICHA_VIA', 'PDV_ENTREGA') "
                                   "AND RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'FOREIGN KEY')")),
              3 + 3 + 3 + 2 + 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM VENDA")), 6);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PDV_ENTREGA")), 6);
}

TEST_F(VenueServerTest, SamePageFromSeveralTerminalsAtOnceIsWrittenOnce)
{
    // A page delivered again by a restarted copy while the first is still
    // writing it: every copy succeeds, the page is in once.
    PrepareSchema();
    const std::vector<TVendaDTO> page = Sales(QStringLiteral("51"), 20);
    const QStringList failures =
        RunTerminals(4, [&](int, TServerConnection& route) { DeliverPage(route, QStringLiteral("page-1"), page); });

    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM VENDA")), 20);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(DISTINCT VEN_EAN) FROM VENDA")), 20);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PDV_ENTREGA")), 1);
}

TEST_F(VenueServerTest, DifferentPagesFromSeveralTerminalsAtOnceAreEachWrittenOnce)
{
    // Four box offices, each delivering its own pages, and each page twice
    // (a lost answer), all at the same time.
    PrepareSchema();
    const QStringList failures = RunTerminals(4, [](int t, TServerConnection& route) {
        for (int p = 0; p < 5; ++p) {
            const QString key = QStringLiteral("t%1-p%2").arg(t).arg(p);
            const auto page = Sales(QStringLiteral("6%1%2").arg(t).arg(p), 5);
            DeliverPage(route, key, page);
            DeliverPage(route, key, page);
        }
    });

    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM VENDA")), 4 * 5 * 5);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(DISTINCT VEN_EAN) FROM VENDA")), 4 * 5 * 5);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(DISTINCT VEN_ID) FROM VENDA")), 4 * 5 * 5);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PDV_ENTREGA")), 4 * 5);
}

TEST_F(VenueServerTest, SalesAtTheVenueUpdatedByTerminalsAtOnceAreUpdatedInPlace)
{
    // The same sales, already at the venue, delivered again by four terminal
    // processes at the same time under keys of their own: their updates of
    // the same rows collide, and each is run again until it goes in.
    PrepareSchema();
    const std::vector<TVendaDTO> sales = Sales(QStringLiteral("52"), 10);
    {
        auto route = m_server->BuildRoute();
        DeliverPage(*route, QStringLiteral("first"), sales);
    }
    const QStringList failures = RunTerminals(
        4, [&](int t, TServerConnection& route) { DeliverPage(route, QStringLiteral("again-%1").arg(t), sales); });

    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM VENDA")), 10);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PDV_ENTREGA")), 5);
}

TEST_F(VenueServerTest, RowHeldByTheCollectingApplicationIsWrittenOnceItLetsGo)
{
    const TVendaDTO sale = Sale(QStringLiteral("5100101000000000042"));
    auto route = m_server->BuildRoute();
    TServerVendaBC::Deliver({sale}, route.get());

    std::atomic<int> updates{0};
    auto observed = m_server->BuildRoute([&](const QString& text) {
        if (text.startsWith(QLatin1String("UPDATE VENDA")))
            ++updates;
    });
    // The collecting application marks the sale sent and has not committed.
    venue().Begin();
    venue().Exec(QStringLiteral("UPDATE VENDA SET VEN_ONLINE = 1 WHERE VEN_EAN = ?"), {sale.ean});
    std::exception_ptr failure;
    std::thread terminal([&] {
        try {
            TServerVendaBC::Deliver({sale}, observed.get());
        } catch (...) {
            failure = std::current_exception();
        }
    });
    // The terminal's update waits for that row; then the application commits.
    VenueQueries monitor(m_server->databasePath(), QStringLiteral("127.0.0.1"), m_server->port(), m_server->user(),
                         m_server->password());
    EXPECT_TRUE(test::waitUntil([&] {
        return monitor
                   .Scalar(QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 AND "
                                          "MON$SQL_TEXT STARTING WITH 'UPDATE VENDA'"))
                   .toLongLong() > 0;
    }));
    venue().Commit();
    terminal.join();

    EXPECT_FALSE(failure);
    EXPECT_GE(updates.load(), 2) << "the conflicting update was run again";
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM VENDA")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT VEN_ONLINE FROM VENDA")), 0) << "the terminal's delivery went in";
}

TEST_F(VenueServerTest, RowHeldWithoutEndIsGivenUpWithAClearMessageAndWrittenLater)
{
    const TVendaDTO sale = Sale(QStringLiteral("5100101000000000043"));
    auto route = m_server->BuildRoute();
    DeliverPage(*route, QStringLiteral("first"), {sale});

    // The collecting application changed the sale's row and does not commit.
    TServerConnection::SetLockWaitLimit(std::chrono::milliseconds(1500));
    venue().Begin();
    venue().Exec(QStringLiteral("UPDATE VENDA SET VEN_ONLINE = 1 WHERE VEN_EAN = ?"), {sale.ean});
    try {
        DeliverPage(*route, QStringLiteral("second"), {sale, Sale(QStringLiteral("5100101000000000044"))});
        FAIL() << "the delivery succeeded";
    } catch (const EServerVendaBCException& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("por mais de 1.5 s"))) << e.what();
    }
    venue().Commit();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM VENDA")), 1) << "nothing of the page";
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PDV_ENTREGA WHERE PEN_CHAVE = 'second'")), 0);

    DeliverPage(*route, QStringLiteral("second"), {sale, Sale(QStringLiteral("5100101000000000044"))});
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM VENDA")), 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT VEN_ONLINE FROM VENDA WHERE VEN_EAN = ?"), {sale.ean}), 0);
}

TEST_F(VenueServerTest, ConflictThatPersistsIsReportedAndWritesNothing)
{
    auto route = m_server->BuildRoute([](const QString& text) {
        if (text.startsWith(QLatin1String("INSERT INTO VENDA")))
            throw EServerConflictException(QStringLiteral("deadlock - update conflicts with concurrent update"));
    });
    try {
        DeliverPage(*route, QStringLiteral("busy"), Sales(QStringLiteral("88"), 3));
        FAIL() << "the delivery succeeded";
    } catch (const EServerVendaBCException& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("continuou ocupado"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("%1 tentativas").arg(ServerConflictAttempts))) << e.what();
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM VENDA")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PDV_ENTREGA")), 0);
}

TEST_F(VenueServerTest, ServerStoppedInTheMiddleOfAPageLosesNothingAndTheNextDeliveryWritesItOnce)
{
    const std::vector<TVendaDTO> page = Sales(QStringLiteral("99"), 3);
    int inserts = 0;
    bool stopped = false;
    auto route = m_server->BuildRoute([&](const QString& text) {
        if (text.startsWith(QLatin1String("INSERT INTO VENDA")) && ++inserts == 2 && !stopped) {
            stopped = true;
            ASSERT_TRUE(m_server->stop()) << m_server->problem().toStdString();
        }
    });
    try {
        DeliverPage(*route, QStringLiteral("page-stopped"), page);
        FAIL() << "the delivery succeeded";
    } catch (const EServerVendaBCException& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("127.0.0.1/%1").arg(m_server->port()))) << e.what();
    }
    // While it is down, the next delivery says where it could not go.
    try {
        DeliverPage(*route, QStringLiteral("page-stopped"), page);
        FAIL() << "the delivery succeeded";
    } catch (const EServerDatabaseException& e) {
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("Não foi possível abrir o banco de dados do servidor local em 127.0.0.1/%1")
                .arg(m_server->port())))
            << e.what();
    }

    ASSERT_TRUE(m_server->start()) << m_server->problem().toStdString();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM VENDA")), 0) << "nothing of the broken page";
    DeliverPage(*route, QStringLiteral("page-stopped"), page);
    DeliverPage(*route, QStringLiteral("page-stopped"), page);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM VENDA")), 3);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PDV_ENTREGA")), 1);
}
