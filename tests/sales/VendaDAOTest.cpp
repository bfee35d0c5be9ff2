/*
 * Tests the sale data access object against a database seeded with point 7, organizer 1, event 30
 * and type 45 at 120.00. The tests cover how ticket codes are built, the print form with one row
 * per copy, the printed mark, inclusive period bounds and the box print form. The sell helper
 * writes each VENDA row through the object's own record set, so every query is checked against
 * rows built the way the seller builds them.
 */
#include "framework/Tavo.Clock.h"
#include "store/Tavo.PDV.Venda.DAO.h"
#include "store/Tavo.PDV.Database.h"
#include "support/LocalDatabaseFixture.h"
#include "support/LocalSeed.h"

#include <QRegularExpression>

using namespace tavo;

namespace {

// This fixture also owns one TPDVVendaDAO; rows the helper posts are then read back through that
// object's queries.
class SaleRows : public test::LocalDatabaseFixture {
protected:
    void SetUp() override
    {
        // The base setup runs first because it prepares the fresh database the seeds write into.
        LocalDatabaseFixture::SetUp();
        test::SeedPontoVenda(7);
        test::SeedOrganizador(1);
        test::SeedEvento(30, 1);
        test::SeedIngresso(45, 30, QStringLiteral("Pista"), Currency::fromCents(12000));
    }

    // Records one ticket as the seller does: insert, assign, code, post.
    qint64 sell(Currency valor, const QString& tipo = QStringLiteral("Normal"), qint64 ingId = 45)
    {
        // The record set is opened empty only once, so later calls append to it. Insert fills
        // VEN_ID and VEN_DTHR, which are read back before Post to build the code.
        TTavoRecordSet& venda = m_dao.Venda();
        if (!venda.Active())
            m_dao.OpenEmpty(&venda);
        TTavoRow& row = venda.Insert();
        const qint64 id = row.AsInt64(QStringLiteral("VEN_ID"));
        row.Set(QStringLiteral("VEN_POV_ID"), 7);
        row.Set(QStringLiteral("VEN_ING_ID"), ingId);
        row.Set(QStringLiteral("VEN_EVE_ID"), 30);
        row.Set(QStringLiteral("VEN_VALOR"), QVariant::fromValue(valor));
        row.Set(QStringLiteral("VEN_TIPO"), tipo);
        // The code joins point, type, event and sale id with the row's own timestamp.
        row.Set(QStringLiteral("VEN_EAN"), BuildVendaEan(7, ingId, 30, id, row.AsDateTime(QStringLiteral("VEN_DTHR"))));
        venda.Post();
        return id;
    }

    TPDVVendaDAO m_dao;
};

TEST_F(SaleRows, TicketCodeJoinsTheNumbersAndTheSecondsOfTheWallClock)
{
    // ScopedClock fixes the time that Insert stamps. Points 7, 45, 30 and sale 1 join to "745301",
    // followed by the Unix seconds of that wall time read as universal time.
    ScopedClock clock(QDateTime(QDate(2019, 12, 25), QTime(21, 5, 7)));
    const qint64 first = sell(Currency::fromCents(12000));
    const qint64 second = sell(Currency::fromCents(12000));
    EXPECT_EQ(first, 1);
    // FetchAll reloads the rows, so the codes compared are the stored ones.
    m_dao.FetchAll(&m_dao.Venda());
    const QString firstCode = m_dao.Venda().Rows()[0].AsString(QStringLiteral("VEN_EAN"));
    const QString secondCode = m_dao.Venda().Rows()[1].AsString(QStringLiteral("VEN_EAN"));
    // 25/12/2019 21:05:07 read as universal time is 1577307907 seconds.
    EXPECT_EQ(firstCode, QStringLiteral("745301") + QStringLiteral("1577307907"));
    EXPECT_EQ(secondCode, QStringLiteral("745302") + QStringLiteral("1577307907"));
    EXPECT_NE(firstCode, secondCode) << "same second, different sale ids";
    const QDateTime soldAt(QDate(2019, 12, 25), QTime(21, 5, 7));
    EXPECT_EQ(BuildVendaEan(7, 45, 30, 1, soldAt.toUTC()), firstCode) << "the same moment given in universal time";
    EXPECT_EQ(second, 2);
}

// A sale with copies expands into one row per copy. A copy value above zero replaces the price, 0
// prints as 0.00, and -1 keeps the sale price. A blank copy text falls back to the type's
// description, and a type without copies gives a single row with no copy number.
TEST_F(SaleRows, PrintFormHasOneRowPerCopyWithTheCopyValueRule)
{
    test::SeedIngressoVia(1, 45, 1, QStringLiteral("VIA CLIENTE"), QVariant(5));
    test::SeedIngressoVia(2, 45, 2, QStringLiteral("   "), QVariant(-1));
    test::SeedIngresso(46, 30, QStringLiteral("Cortesia VIP"), Currency());
    test::SeedIngressoVia(3, 46, 1, QStringLiteral("VIA ÚNICA"), QVariant(0));
    test::SeedIngresso(47, 30, QStringLiteral("Camarote"), Currency::fromCents(5000));

    const qint64 withCopies = sell(Currency::fromCents(12000));
    const qint64 freeCopy = sell(Currency::fromCents(3000), QStringLiteral("Normal"), 46);
    const qint64 noCopies = sell(Currency::fromCents(5000), QStringLiteral("Meia"), 47);

    // Three sales give four rows, because type 45 has two copies.
    const auto rows = m_dao.FindUltimasVendasByIds({withCopies, freeCopy, noCopies});
    ASSERT_EQ(rows.size(), 4u);
    struct Expected {
        qint64 venId;
        QVariant numero;
        const char* valor;
        const char* original;
        const char* descricao;
    };
    // Order: VEN_ID descending, copy number ascending.
    const Expected expected[] = {
        {noCopies, QVariant(), "50.00", "50.00", "Camarote"},
        {freeCopy, 1, "0.00", "30.00", "VIA ÚNICA"},
        {withCopies, 1, "5.00", "120.00", "VIA CLIENTE"},
        {withCopies, 2, "120.00", "120.00", "Pista"},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].AsInt64(QStringLiteral("VEN_ID")), expected[i].venId);
        EXPECT_EQ(rows[i].IsNull(QStringLiteral("IVI_NUMERO")), expected[i].numero.isNull());
        if (!expected[i].numero.isNull())
            EXPECT_EQ(rows[i].AsInt64(QStringLiteral("IVI_NUMERO")), expected[i].numero.toLongLong());
        EXPECT_EQ(rows[i].AsCurrency(QStringLiteral("VEN_VALOR")).toPlainText(), QString::fromUtf8(expected[i].valor));
        EXPECT_EQ(rows[i].AsCurrency(QStringLiteral("VEN_VALOR_ORIGINAL")).toPlainText(),
                  QString::fromUtf8(expected[i].original));
        EXPECT_EQ(rows[i].AsString(QStringLiteral("ING_DESCRICAO_IMPRESSAO")), QString::fromUtf8(expected[i].descricao));
        EXPECT_TRUE(rows[i].Has(QStringLiteral("VEN_PROMOTER_CPF")));
    }
    EXPECT_FALSE(m_dao.FindVendasByPeriodo(QDateTime(QDate(2000, 1, 1), QTime(0, 0)),
                                           QDateTime(QDate(2100, 1, 1), QTime(0, 0)))
                     .front()
                     .Has(QStringLiteral("VEN_PROMOTER_CPF")))
        << "the reprint search form carries no promoter columns";
}

// VEN_IMPRESSA decides what is still pending printing, while the event report counts printed and
// pending sales alike.
TEST_F(SaleRows, PrintedMarksDecideWhatIsPendingAndWhatIsReported)
{
    const qint64 a = sell(Currency::fromCents(100));
    const qint64 b = sell(Currency::fromCents(200));
    EXPECT_EQ(m_dao.FindVendasNaoImpressas().size(), 2u);
    // A sale not yet printed is reported: its cash credit counts too.
    EXPECT_EQ(m_dao.FindVendasImpressasByEvento(0, {}, {}).size(), 2u);

    m_dao.UpdateVendaToImpressa(a);
    m_dao.UpdateVendaToImpressa(a); // harmless twice
    const auto pending = m_dao.FindVendasNaoImpressas();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].AsInt64(QStringLiteral("VEN_ID")), b);

    const auto report = m_dao.FindVendasImpressasByEvento(0, {}, {});
    ASSERT_EQ(report.size(), 2u);
    // 1.00 + 2.00 = 3.00; the sale marked printed is still reported.
    EXPECT_EQ(report[0].AsCurrency(QStringLiteral("VEN_VALOR")) + report[1].AsCurrency(QStringLiteral("VEN_VALOR")),
              Currency::fromCents(300));
    EXPECT_EQ(m_dao.FindVendasImpressasByEvento(31, {}, {}).size(), 0u);
}

// Period bounds are compared as timestamp text to the millisecond, and both are included. An end
// of 22:30:00.500 catches the second sale, while .499 misses it.
TEST_F(SaleRows, PeriodBoundsAreInclusiveTimestampTexts)
{
    {
        ScopedClock clock(QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0, 0)));
        sell(Currency::fromCents(100));
    }
    {
        ScopedClock clock(QDateTime(QDate(2026, 12, 12), QTime(22, 30, 0, 500)));
        sell(Currency::fromCents(100));
    }
    const QDateTime from(QDate(2026, 12, 12), QTime(10, 0, 0, 0));
    EXPECT_EQ(m_dao.FindVendasByPeriodo(from, QDateTime(QDate(2026, 12, 12), QTime(22, 30, 0, 500))).size(), 2u);
    EXPECT_EQ(m_dao.FindVendasByPeriodo(from, QDateTime(QDate(2026, 12, 12), QTime(22, 30, 0, 499))).size(), 1u);
    // The newest sale comes first, so sale 2 heads the list.
    const auto latestFirst = m_dao.FindVendasByPeriodo(from, QDateTime(QDate(2026, 12, 13), QTime(0, 0)));
    EXPECT_EQ(latestFirst.front().AsInt64(QStringLiteral("VEN_ID")), 2);
}

// A box copy's value replaces CAM_VALOR only when it is above zero. Copy 2 with 150 reports
// 150.00, and copy 1 with 0 reports the box's 800.00. An empty copy text falls back to
// CAM_DESCRICAO, and here copy 2 comes first.
TEST_F(SaleRows, BoxPrintFormReplacesTheBoxValueOnlyByAPositiveCopyValue)
{
    sql::Connection& db = TPDVDatabase::Connection();
    db.exec(QStringLiteral("INSERT INTO CAMAROTE (CAM_ID, CAM_EVE_ID, CAM_NUMERO, CAM_DESCRICAO, CAM_VALOR, "
                           "CAM_SITUACAO, CAM_EXCLUIDO) VALUES (5, 30, 12, 'Camarote 12', 800, 'Vendido', 'N')"));
    db.exec(QStringLiteral("INSERT INTO CAMAROTE_VIA VALUES (1, 5, 1, 'PULSEIRA 1', 0)"));
    db.exec(QStringLiteral("INSERT INTO CAMAROTE_VIA VALUES (2, 5, 2, '', 150)"));
    const auto rows = m_dao.FindVendasCamarotesByIds({5});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].AsInt64(QStringLiteral("CAI_ID")), 2);
    EXPECT_EQ(rows[0].AsCurrency(QStringLiteral("VENDA_VALOR")), Currency::fromCents(15000));
    EXPECT_EQ(rows[0].AsString(QStringLiteral("VENDA_DESCRICAO")), QStringLiteral("Camarote 12"));
    EXPECT_EQ(rows[1].AsCurrency(QStringLiteral("VENDA_VALOR")), Currency::fromCents(80000));
    EXPECT_EQ(rows[1].AsString(QStringLiteral("VENDA_DESCRICAO")), QStringLiteral("PULSEIRA 1"));

    // Filtering by a known box id passes, and an unknown id raises with a fixed message.
    EXPECT_NO_THROW(m_dao.FilterCamarotePorId(5));
    try {
        m_dao.FilterCamarotePorId(99);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Não foi possível localizar o camarote na base de dados do sistema."));
    }
}

} // namespace
