/*
 * Tests delivery of ticket reprint records through TServerReimpressaoBC. Each test uses a route
 * built on a freshly seeded catalogue and closed before the fixture tears down. Every record
 * becomes a new INGRESSO_REIMPRESSAO row, keyed from the sequence and marked not yet sent, with no
 * deduplication. A record refused by the database stops the rest, keeps the rows already written
 * and closes the connection.
 */
#include "server/Tavo.Server.Reimpressao.BC.h"
#include "support/FirebirdFixture.h"

using namespace tavo;
using tavo::test::FirebirdFixture;

namespace {

// Fixes the point of sale to 5, so each test varies only the ticket type and the moment.
TIngressoReimpressaoDTO Reprint(qint64 ingressoId, const QDateTime& moment)
{
    TIngressoReimpressaoDTO record;
    record.ingressoId = ingressoId;
    record.pontoVendaId = 5;
    record.dataHora = moment;
    return record;
}

const QDateTime FirstReprint(QDate(2019, 12, 25), QTime(21, 10, 0));
const QDateTime SecondReprint(QDate(2019, 12, 25), QTime(21, 11, 30));

class ServerReimpressaoTest : public FirebirdFixture {
protected:
    void SetUp() override
    {
        FirebirdFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(SeedCatalogue());
        // Built after seeding, so the schema additions run against the seeded database.
        m_route = BuildRoute();
    }
    void TearDown() override
    {
        // Released before the fixture's own teardown, so the route's connection ends first.
        m_route.reset();
        FirebirdFixture::TearDown();
    }

    std::vector<QVariantMap> Reprints()
    {
        return Rows(QStringLiteral("SELECT IRE_ID, IRE_ING_ID, IRE_POV_ID, IRE_DATA_HORA, IRE_ONLINE "
                                   "FROM INGRESSO_REIMPRESSAO ORDER BY IRE_ID"));
    }

    void Deliver(const std::vector<TIngressoReimpressaoDTO>& records)
    {
        TServerReimpressaoBC::Deliver(records, m_route.get());
    }

    std::unique_ptr<TServerConnection> m_route;
};

} // namespace

TEST_F(ServerReimpressaoTest, EveryReprintIsInsertedWithTheSequenceKeyAndNotYetSent)
{
    Deliver({Reprint(100, FirstReprint), Reprint(101, SecondReprint)});

    const auto rows = Reprints();
    ASSERT_EQ(rows.size(), 2u);
    // Keys 1 and 2 follow delivery order from the table's sequence.
    EXPECT_EQ(rows[0]["IRE_ID"].toLongLong(), 1);
    EXPECT_EQ(rows[0]["IRE_ING_ID"].toLongLong(), 100);
    EXPECT_EQ(rows[0]["IRE_POV_ID"].toLongLong(), 5);
    EXPECT_EQ(rows[0]["IRE_DATA_HORA"].toDateTime(), FirstReprint);
    EXPECT_EQ(rows[0]["IRE_ONLINE"].toInt(), 0);
    EXPECT_EQ(rows[1]["IRE_ID"].toLongLong(), 2);
    EXPECT_EQ(rows[1]["IRE_ING_ID"].toLongLong(), 101);
    EXPECT_EQ(rows[1]["IRE_DATA_HORA"].toDateTime(), SecondReprint);
    EXPECT_EQ(rows[1]["IRE_ONLINE"].toInt(), 0);
}

TEST_F(ServerReimpressaoTest, RepeatedDeliveryInsertsAgain)
{
    const std::vector<TIngressoReimpressaoDTO> reprints{Reprint(100, FirstReprint)};
    Deliver(reprints);
    Deliver(reprints);

    const auto rows = Reprints();
    ASSERT_EQ(rows.size(), 2u);
    // A repeated delivery is not recognised as a duplicate: it gets a second key with the same
    // content.
    EXPECT_NE(rows[0]["IRE_ID"], rows[1]["IRE_ID"]);
    for (const QVariantMap& row : rows) {
        EXPECT_EQ(row["IRE_ING_ID"].toLongLong(), 100);
        EXPECT_EQ(row["IRE_DATA_HORA"].toDateTime(), FirstReprint);
    }
}

TEST_F(ServerReimpressaoTest, RefusedReprintStopsTheDeliveryAndClosesTheConnection)
{
    // Ticket type 999 is unknown on the server: the reference refuses it.
    try {
        Deliver({Reprint(100, FirstReprint), Reprint(999, SecondReprint), Reprint(101, SecondReprint)});
        FAIL() << "an unknown ticket type must be refused";
    } catch (const EServerReimpressaoBCException& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("FK_IRE_ING"))) << e.message().toStdString();
    }
    const auto rows = Reprints();
    // Only the record before the refused one remains. The third is never written, and the message
    // names the foreign key.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["IRE_ING_ID"].toLongLong(), 100);
    EXPECT_FALSE(m_route->Database().IsOpen());
}

TEST_F(ServerReimpressaoTest, ReprintWithoutMomentIsRefusedWithAClearMessage)
{
    try {
        Deliver({Reprint(100, QDateTime())});
        FAIL() << "a reprint without its moment must be refused";
    } catch (const EServerReimpressaoBCException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("A data e hora da reimpressão do ingresso 100 não foi informada."));
    }
    // The missing moment is caught before any insert, so the table stays empty.
    EXPECT_TRUE(Reprints().empty());
}
