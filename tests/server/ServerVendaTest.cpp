/*
 * Tests sale delivery through TServerVendaBC and its DAO against a freshly seeded catalogue,
 * treating the barcode (VEN_EAN) as the key of a sale. A new barcode is inserted with a sequence
 * key and marked not yet sent. A known barcode not checked in is updated in place and marked
 * unsent again. A checked-in row is left untouched without failing the delivery. An empty barcode
 * or a sale the database refuses stops the delivery after the sales before it, and the connection
 * is closed on failure too. Sale and SoldAt come from VenueSale.h and supply the default field
 * values the expectations compare with.
 */
#include "framework/Tavo.Clock.h"
#include "server/Tavo.Server.Venda.BC.h"
#include "support/FirebirdFixture.h"
#include "VenueSale.h"

#include <thread>

using namespace tavo;
using tavo::test::FirebirdFixture;

namespace {

using test::Sale;
using test::SoldAt;

class ServerVendaTest : public FirebirdFixture {
protected:
    void SetUp() override
    {
        FirebirdFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(SeedCatalogue());
        m_route = BuildRoute();
    }
    void TearDown() override
    {
        m_route.reset();
        FirebirdFixture::TearDown();
    }

    // A row the collecting application already holds.
    void ServerHasSale(int id, const QString& ean, int checkin, int online = 1)
    {
        // With checkin 1, the row also gets a check-in moment and a read count of 1; otherwise
        // these are null and 0. Its ticket type 101, value 250.00 and type Meia differ from Sale's
        // defaults, so an update shows in those columns.
        Exec(QStringLiteral("INSERT INTO VENDA (VEN_ID, VEN_POV_ID, VEN_ING_ID, VEN_EVE_ID, VEN_EAN, VEN_VALOR, "
                            "VEN_TIPO, VEN_DTHR, VEN_ONLINE, VEN_ORIGEM, VEN_CHECKIN, VEN_CHECKIN_DTHR, VEN_QTDE_LIDA) "
                            "VALUES (?, 5, 101, 10, ?, 250.00, 'Meia', '2019-12-20 10:00:00', ?, 'Antecipado', ?, ?, ?)"),
             {id, ean, online, checkin,
              checkin == 1 ? QVariant(QDateTime(QDate(2019, 12, 26), QTime(22, 0, 0))) : QVariant(),
              checkin == 1 ? 1 : 0});
    }

    std::vector<QVariantMap> SalesOf(const QString& ean)
    {
        // VEN_VALOR is cast to text so the stored decimal is compared exactly, for example
        // "19.99", with no floating-point conversion.
        return Rows(QStringLiteral("SELECT VEN_ID, VEN_POV_ID, VEN_ING_ID, VEN_EVE_ID, VEN_EAN, "
                                   "CAST(VEN_VALOR AS VARCHAR(20)) AS VALOR, VEN_TIPO, VEN_DTHR, VEN_ONLINE, "
                                   "VEN_ORIGEM, VEN_CHECKIN, VEN_CHECKIN_DTHR, VEN_QTDE_LIDA "
                                   "FROM VENDA WHERE VEN_EAN = ? ORDER BY VEN_ID"),
                    {ean});
    }

    void Deliver(const std::vector<TVendaDTO>& records) { TServerVendaBC::Deliver(records, m_route.get()); }

    std::unique_ptr<TServerConnection> m_route;
};

} // namespace

TEST_F(ServerVendaTest, NewBarcodeIsInsertedWithTheSequenceKeyAndNotYetSent)
{
    // The test expects the next key after restarting at 41 to be 42, which shows that VEN_ID comes
    // from SEQ_VEN_ID rather than from counting rows.
    Exec(QStringLiteral("ALTER SEQUENCE SEQ_VEN_ID RESTART WITH 41"));
    // 1999 cents must be stored as 19.99. qtdeEntrada 2 must land in VEN_QTDE_LIDA.
    TVendaDTO record = Sale(QStringLiteral("5100101000012345678"), 100, Currency::fromCents(1999));
    record.tipo = QStringLiteral("Cortesia");
    record.qtdeEntrada = 2;

    Deliver({record});

    const auto rows = SalesOf(record.ean);
    ASSERT_EQ(rows.size(), 1u);
    const QVariantMap& row = rows.front();
    EXPECT_EQ(row["VEN_ID"].toLongLong(), 42);
    EXPECT_EQ(row["VEN_POV_ID"].toLongLong(), 5);
    EXPECT_EQ(row["VEN_ING_ID"].toLongLong(), 100);
    EXPECT_EQ(row["VEN_EVE_ID"].toLongLong(), 10);
    EXPECT_EQ(row["VALOR"].toString(), "19.99");
    EXPECT_EQ(row["VEN_TIPO"].toString(), "Cortesia");
    EXPECT_EQ(row["VEN_DTHR"].toDateTime(), SoldAt);
    EXPECT_EQ(row["VEN_ORIGEM"].toString(), "Hora");
    EXPECT_EQ(row["VEN_ONLINE"].toInt(), 0);
    EXPECT_EQ(row["VEN_CHECKIN"].toInt(), 0);
    EXPECT_EQ(row["VEN_QTDE_LIDA"].toInt(), 2);
}

TEST_F(ServerVendaTest, BarcodeNotCheckedInIsUpdatedInPlaceAndMarkedNotSentAgain)
{
    ServerHasSale(7, QStringLiteral("777"), 0, /*online*/ 1);

    // The server row holds ticket 101, 250.00, Meia and online 1. After delivery it keeps VEN_ID 7
    // but takes Sale's values, with VEN_ONLINE back at 0 so it is sent again.
    Deliver({Sale(QStringLiteral("777"))});

    const auto rows = SalesOf(QStringLiteral("777"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["VEN_ID"].toLongLong(), 7);
    EXPECT_EQ(rows[0]["VEN_ING_ID"].toLongLong(), 100);
    EXPECT_EQ(rows[0]["VALOR"].toString(), "80.00");
    EXPECT_EQ(rows[0]["VEN_TIPO"].toString(), "Normal");
    EXPECT_EQ(rows[0]["VEN_ORIGEM"].toString(), "Hora");
    EXPECT_EQ(rows[0]["VEN_DTHR"].toDateTime(), SoldAt);
    EXPECT_EQ(rows[0]["VEN_ONLINE"].toInt(), 0);
}

TEST_F(ServerVendaTest, BarcodeCheckedInIsLeftUntouchedAndTheDeliveryStillSucceeds)
{
    ServerHasSale(7, QStringLiteral("777"), 1, /*online*/ 1);
    const auto before = SalesOf(QStringLiteral("777"));

    // The delivery returns normally, so the terminal marks its own row sent;
    // the sale after it in the list is still written.
    ASSERT_NO_THROW(Deliver({Sale(QStringLiteral("777")), Sale(QStringLiteral("888"))}));

    // The whole row is compared, so no column, including VEN_ONLINE, may change for a checked-in
    // barcode.
    EXPECT_EQ(SalesOf(QStringLiteral("777")), before);
    EXPECT_EQ(before[0]["VEN_ONLINE"].toInt(), 1);
    EXPECT_EQ(SalesOf(QStringLiteral("888")).size(), 1u);
}

TEST_F(ServerVendaTest, RepeatedDeliveryKeepsOneRowPerBarcode)
{
    const std::vector<TVendaDTO> sales{Sale(QStringLiteral("111")), Sale(QStringLiteral("222"))};
    Deliver(sales);
    Deliver(sales);

    // The second delivery updates the two rows instead of adding new ones.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM VENDA")).toLongLong(), 2);
    EXPECT_EQ(SalesOf(QStringLiteral("111")).size(), 1u);
    EXPECT_EQ(SalesOf(QStringLiteral("222")).size(), 1u);
}

TEST_F(ServerVendaTest, SaleWithoutMomentIsStoredWithTheMomentOfDelivery)
{
    const QDateTime deliveredAt(QDate(2020, 1, 2), QTime(3, 4, 5));
    // The clock is fixed for this scope, so an invalid dtHr is replaced with exactly this moment.
    ScopedClock clock(deliveredAt);
    TVendaDTO record = Sale(QStringLiteral("333"));
    record.dtHr = QDateTime();

    Deliver({record});

    const auto rows = SalesOf(QStringLiteral("333"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["VEN_DTHR"].toDateTime(), deliveredAt);
}

TEST_F(ServerVendaTest, EmptyBarcodeStopsTheDeliveryAfterTheSalesBeforeIt)
{
    const std::vector<TVendaDTO> sales{Sale(QStringLiteral("111")), Sale(QString()),
                                                Sale(QStringLiteral("222"))};
    try {
        Deliver(sales);
        FAIL() << "an empty barcode must stop the delivery";
    } catch (const EServerVendaBCException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nenhum código de barra foi informado para filtragem!"));
    }
    // The sale before the empty barcode stays written, and the one after it is never attempted.
    EXPECT_EQ(SalesOf(QStringLiteral("111")).size(), 1u);
    EXPECT_TRUE(SalesOf(QStringLiteral("222")).empty());
    EXPECT_FALSE(m_route->Database().IsOpen()) << "the connection is closed also when the delivery fails";
}

TEST_F(ServerVendaTest, FilterRefusesAnEmptyBarcode)
{
    TServerVendaDAO dao(m_route.get());
    // Both a null string and a blank-only string are refused with the same message.
    for (const QString& barCode : {QString(), QStringLiteral("   ")}) {
        try {
            dao.FilterVendaByBarCode(barCode);
            FAIL() << "accepted " << barCode.toStdString();
        } catch (const EServerVendaDAOException& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Nenhum código de barra foi informado para filtragem!"));
        }
    }
}

TEST_F(ServerVendaTest, FilterReadsTheTicketTypeColumns)
{
    ServerHasSale(7, QStringLiteral("777"), 0);
    TServerVendaDAO dao(m_route.get());
    // The filter also reads the ticket type columns of the seeded ticket 101 alongside the sale.
    dao.FilterVendaByBarCode(QStringLiteral("777"));

    ASSERT_TRUE(dao.Venda().HasCurrent());
    const TTavoRow& row = dao.Venda().Current();
    EXPECT_EQ(row.AsInt64("VEN_ID"), 7);
    EXPECT_EQ(row.AsString("ING_DESCRICAO"), "Camarote Open Bar");
    EXPECT_EQ(row.AsString("ING_TIPO"), "Inteira");
    EXPECT_EQ(row.AsInt64("ING_PASSAPORTE"), 1);
    EXPECT_EQ(row.AsInt64("ING_VIAS"), 2);
    EXPECT_EQ(row.AsCurrency("VEN_VALOR"), Currency::fromCents(25000));
    // The DAO opened the route's connection for the read, so it is closed explicitly here.
    m_route->Close();
}

TEST_F(ServerVendaTest, RowCheckedInWhileBeingEditedIsNotOverwritten)
{
    ServerHasSale(7, QStringLiteral("777"), 0);
    TServerVendaDAO dao(m_route.get());
    dao.FilterVendaByBarCode(QStringLiteral("777"));
    // The entrance reads the ticket between the look-up and the write.
    Exec(QStringLiteral("UPDATE VENDA SET VEN_CHECKIN = 1 WHERE VEN_ID = 7"));

    dao.Venda().Edit();
    dao.Venda().Current().Set(QStringLiteral("VEN_TIPO"), QStringLiteral("Normal"));
    dao.Venda().Current().Set(QStringLiteral("VEN_ONLINE"), 0);
    // Post returns false instead of writing, so the check-in state is tested at write time, not
    // just when the row was read.
    EXPECT_FALSE(dao.Venda().Post());
    m_route->Close();

    const auto rows = SalesOf(QStringLiteral("777"));
    EXPECT_EQ(rows[0]["VEN_TIPO"].toString(), "Meia");
    // The row keeps its earlier type and online flag.
    EXPECT_EQ(rows[0]["VEN_ONLINE"].toInt(), 1);
}

TEST_F(ServerVendaTest, RefusedSaleRaisesTheDatabaseMessageAndKeepsTheEarlierOnes)
{
    // Ticket type 999 does not exist on the server.
    try {
        Deliver({Sale(QStringLiteral("111")), Sale(QStringLiteral("222"), 999), Sale(QStringLiteral("333"))});
        FAIL() << "the sale of an unknown ticket type must fail";
    } catch (const EServerVendaBCException& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("FK_VEN_ING"))) << e.message().toStdString();
    }
    // The database refuses 222 through FK_VEN_ING. 111, written before it, stays, and 333 is never
    // attempted.
    EXPECT_EQ(SalesOf(QStringLiteral("111")).size(), 1u);
    EXPECT_TRUE(SalesOf(QStringLiteral("222")).empty());
    EXPECT_TRUE(SalesOf(QStringLiteral("333")).empty());

    // The next delivery of the same list, once the server knows the ticket
    // type, completes it without duplicating the first sale.
    Exec(QStringLiteral("INSERT INTO INGRESSO (ING_ID, ING_DESCRICAO) VALUES (999, 'Extra')"));
    Deliver({Sale(QStringLiteral("111")), Sale(QStringLiteral("222"), 999), Sale(QStringLiteral("333"))});
    // Repeating the same list updates 111 instead of duplicating it, giving three rows in total.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM VENDA")).toLongLong(), 3);
}

TEST_F(ServerVendaTest, MissingRecordIsIgnored)
{
    TServerVendaBC bc(new TServerVendaDAO(m_route.get()));
    // A null record is a no-op: nothing is written and no exception is raised.
    EXPECT_NO_THROW(bc.Save(static_cast<const TVendaDTO*>(nullptr)));
    m_route->Close();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM VENDA")).toLongLong(), 0);
}

TEST_F(ServerVendaTest, DeliveriesFromTwoThreadsWriteOneRowPerBarcode)
{
    // The user-interface thread and the synchronizer deliver the same pending
    // sales at the same time.
    std::vector<TVendaDTO> sales;
    for (int i = 0; i < 40; ++i)
        sales.push_back(Sale(QStringLiteral("90%1").arg(i)));
    // One slot per thread. An exception escaping a std::thread function would call std::terminate,
    // so failures are captured and checked after the join.
    std::exception_ptr failure[2];
    auto deliver = [&](int index) {
        try {
            Deliver(sales);
        } catch (...) {
            failure[index] = std::current_exception();
        }
    };
    std::thread first(deliver, 0);
    std::thread second(deliver, 1);
    first.join();
    second.join();

    EXPECT_FALSE(failure[0]);
    EXPECT_FALSE(failure[1]);
    // Forty rows and forty distinct barcodes: neither thread inserted a barcode the other had
    // already written.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM VENDA")).toLongLong(), 40);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(DISTINCT VEN_EAN) FROM VENDA")).toLongLong(), 40);
}
