#include "server/Tavo.Server.Venda.BC.h"
#include "support/FirebirdServer.h"

using namespace tavo;
using tavo::test::FirebirdServer;

namespace {

TVendaDTO Sale(const QString& ean)
{
    TVendaDTO record;
    record.eventoId = 10;
    record.ingressoId = 100;
    record.pontoVendaId = 5;
    record.ean = ean;
    record.valor = Currency::fromCents(8000);
    record.tipo = QStringLiteral("Normal");
    record.dtHr = QDateTime(QDate(2019, 12, 25), QTime(21, 5, 7));
    record.origem = QStringLiteral("Hora");
    return record;
}

// The venue database on a Firebird server of the test's own, reached over the
// network as the box offices of a venue reach theirs.
class VenueServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_server = std::make_unique<FirebirdServer>();
        TAVO_REQUIRE_FIREBIRD_SERVER(*m_server);
        ASSERT_NO_THROW(m_server->venue().SeedCatalogue());
    }
    void TearDown() override { m_server.reset(); }

    qint64 SalesOf(const QString& ean)
    {
        return m_server->venue()
            .Scalar(QStringLiteral("SELECT COUNT(*) FROM VENDA WHERE VEN_EAN = ?"), {ean})
            .toLongLong();
    }

    std::unique_ptr<FirebirdServer> m_server;
};

} // namespace

TEST_F(VenueServerTest, RouteThroughTheServerAddsTheSchemaAndDeliversASale)
{
    auto route = m_server->BuildRoute();
    EXPECT_TRUE(m_server->venue().TableExists(QStringLiteral("INGRESSO_REIMPRESSAO")));

    TServerVendaBC::Deliver({Sale(QStringLiteral("5100101000000000001"))}, route.get());
    EXPECT_EQ(SalesOf(QStringLiteral("5100101000000000001")), 1);

    // The server stops for a while and comes back with its database.
    ASSERT_TRUE(m_server->stop()) << m_server->problem().toStdString();
    ASSERT_TRUE(m_server->start()) << m_server->problem().toStdString();
    EXPECT_EQ(SalesOf(QStringLiteral("5100101000000000001")), 1);
}
