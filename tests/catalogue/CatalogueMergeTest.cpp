#include "CatalogueFixture.h"

#include "CatalogueGenerator.h"
#include "store/Tavo.PDV.Database.h"
#include "support/Purchase.h"

#include <QThread>
#include <atomic>
#include <thread>

namespace tavo::test {
namespace {

using CatalogueMergeTest = CatalogueFixture;

// A merge that writes a catalogue row also replaces the stored version of the
// list it merged: the write deletes it, the merge's end stores it again.
constexpr int kVersionRewrite = 2;

TEST_F(CatalogueMergeTest, AnUnchangedCatalogueWritesNoRowAndAChangedPriceOneRow)
{
    Download();
    sql::Connection& db = TPDVDatabase::Connection();
    const QStringList stored = DumpCatalogue();

    const qint64 before = db.totalChanges();
    Download();
    EXPECT_EQ(db.totalChanges() - before, 0) << "nothing rewritten";
    EXPECT_EQ(DumpCatalogue(), stored);

    EditIngresso(101, 1001, [](QJsonObject& i) { i.insert(QStringLiteral("vlrMeia"), 45.5); });
    const qint64 beforeChange = db.totalChanges();
    Download();
    // The one ticket type whose price changed, and the stored version of the
    // list: deleted by that write, stored again by the merge.
    EXPECT_EQ(db.totalChanges() - beforeChange, 1 + kVersionRewrite) << "the one ticket type whose price changed";
    EXPECT_EQ(Currency::fromVariant(Value(QStringLiteral("INGRESSO"), QStringLiteral("ING_ID"), 1001,
                                          QStringLiteral("ING_VLR_MEIA"))),
              Currency::fromCents(4550));
}

TEST_F(CatalogueMergeTest, CopiesAreUpdatedByKeyNotDeletedAndInsertedAgain)
{
    Download();
    EditIngresso(101, 1002, [](QJsonObject& i) {
        QJsonArray vias = i.value(QStringLiteral("vias")).toArray();
        QJsonObject second = vias[1].toObject();
        second.insert(QStringLiteral("descricao"), QStringLiteral("Canhoto da portaria"));
        vias[1] = second;
        i.insert(QStringLiteral("vias"), vias);
    });
    sql::Connection& db = TPDVDatabase::Connection();
    const qint64 before = db.totalChanges();
    Download();
    EXPECT_EQ(db.totalChanges() - before, 1 + kVersionRewrite);
    EXPECT_EQ(Value(QStringLiteral("INGRESSO_VIA"), QStringLiteral("IVI_ID"), 5003, QStringLiteral("IVI_DESCRICAO")),
              QStringLiteral("Canhoto da portaria"));
    EXPECT_EQ(Keys(QStringLiteral("SELECT IVI_ID FROM INGRESSO_VIA WHERE IVI_ING_ID = 1002 ORDER BY 1")),
              (QList<qint64>{5002, 5003}));
}

TEST_F(CatalogueMergeTest, APurchaseWhileALargeMergeRunsOnAnotherThreadGoesThrough)
{
    // A large catalogue, stored once; the service then changes the price of
    // every ticket type, and the background merge of that download runs while
    // the cashier sells.
    centralsim::CatalogueSize size;
    size.eventos = 100;
    size.camarotesPorEvento = 10;
    m_sim.LoadSeed(centralsim::GenerateSeed(m_original, size, 0));
    Download();
    m_sim.LoadSeed(centralsim::GenerateSeed(m_original, size, 1));

    // A sale waits for a writer at most this long before it fails: far less
    // than the whole download and merge take.
    TPDVDatabase::Connection().exec(QStringLiteral("PRAGMA busy_timeout = 1000"));

    std::atomic<bool> merging{true};
    std::exception_ptr failure;
    std::thread background([&] {
        try {
            Download();
        } catch (...) {
            failure = std::current_exception();
        }
        merging = false;
    });
    int sales = 0;
    int whileMerging = 0;
    while (merging) {
        const bool before = merging;
        EXPECT_NO_THROW(WritePurchase(PontoVendaId, 100000, 1, 2)) << "purchase " << sales;
        ++sales;
        if (before && merging)
            ++whileMerging;
        QThread::msleep(20); // a cashier's pace, not a wait for an outcome
    }
    background.join();
    ASSERT_FALSE(failure);

    EXPECT_GT(whileMerging, 0) << "the purchases overlapped the merge";
    EXPECT_EQ(TPDVDatabase::Connection().scalar(QStringLiteral("SELECT COUNT(*) FROM VENDA")).toInt(), 2 * sales);
    EXPECT_EQ(Currency::fromVariant(Value(QStringLiteral("INGRESSO"), QStringLiteral("ING_ID"), 100000,
                                          QStringLiteral("ING_VLR_NORMAL"))),
              Currency::fromCents(5100))
        << "the merge went through as well";
}

} // namespace
} // namespace tavo::test
