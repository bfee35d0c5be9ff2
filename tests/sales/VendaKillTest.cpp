// Purchases killed at random moments: a purchase is stored whole (every sale
// row and every cash credit) or not at all, and the restarted terminal sells
// on from there.
#include "SaleFixture.h"

#include "framework/Tavo.Clock.h"
#include "sales/Tavo.PDV.Venda.CTR.h"
#include "store/Tavo.PDV.Database.h"
#include "support/KillHarness.h"
#include "support/LocalSeed.h"

#include <gtest/gtest.h>

using namespace tavo;
using test::Count;
using test::Reais;

namespace {

// Every purchase has the same shape, so that a torn one shows: three
// "Pista" (45) and two "Camarote Norte" (46) of event 30, in that order.
const std::vector<std::pair<qint64, int>> kLines = {{45, 3}, {46, 2}};
const QList<qint64> kShape = {45, 45, 45, 46, 46};

void FinishOnePurchase()
{
    TPDVVendaCTR ctr;
    test::Choose(ctr, kLines, 30);
    ctr.Finalizar();
}

// The sales in purchases of consecutive keys: each must be the whole shape,
// with one credit per ticket beside it.
void ExpectWholePurchases()
{
    const auto rows =
        TPDVDatabase::Connection().rows(QStringLiteral("SELECT VEN_ID, VEN_ING_ID FROM VENDA ORDER BY VEN_ID"));
    ASSERT_EQ(rows.size() % static_cast<size_t>(kShape.size()), 0u) << rows.size() << " sale rows";
    for (size_t first = 0; first < rows.size(); first += static_cast<size_t>(kShape.size())) {
        for (qsizetype i = 0; i < kShape.size(); ++i) {
            const QVariantMap& row = rows[first + static_cast<size_t>(i)];
            EXPECT_EQ(row.value(QStringLiteral("VEN_ID")).toLongLong(), static_cast<qint64>(first) + i + 1);
            EXPECT_EQ(row.value(QStringLiteral("VEN_ING_ID")).toLongLong(), kShape[i]) << "sale " << first + i + 1;
        }
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CAIXA WHERE CAX_TIPO = 1")), static_cast<int>(rows.size()))
        << "one credit per ticket";
    EXPECT_EQ(TPDVDatabase::Connection().scalar(QStringLiteral("SELECT TOTAL(CAX_VALOR) FROM CAIXA")).toDouble(),
              TPDVDatabase::Connection().scalar(QStringLiteral("SELECT TOTAL(VEN_VALOR) FROM VENDA")).toDouble());
}

class PurchaseKill : public test::SaleFixture {
public:
    static std::vector<test::KillMode> Modes(PurchaseKill* t)
    {
        test::KillMode compras;
        compras.name = QStringLiteral("compras");
        compras.step = [](QRandomGenerator&) { FinishOnePurchase(); };
        compras.killWithinMs = 1000;
        compras.recoverAndCheck = [t](int round) {
            ExpectWholePurchases();
            const int before = Count(QStringLiteral("SELECT COUNT(*) FROM VENDA"));
            // Every round before this one added one purchase of its own.
            t->m_workerPurchases = before / static_cast<int>(kShape.size()) - round;
            // The restarted terminal's next purchase follows the last whole one.
            FinishOnePurchase();
            EXPECT_EQ(Count(QStringLiteral("SELECT MIN(VEN_ID) FROM VENDA WHERE VEN_ID > ?"), {before}), before + 1);
            ExpectWholePurchases();
        };
        return {compras};
    }

protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        // The workers sell on the real clock: the types are always on sale.
        Clock::reset();
        test::SeedTipo(45, 30, QStringLiteral("Pista"), Reais(120), Reais(60), Reais(60));
        test::SeedTipo(46, 30, QStringLiteral("Camarote Norte"), Reais(50), Reais(25), Reais(25));
    }

    int m_workerPurchases = 0; // stored by the workers, all rounds
};

TEST(PurchaseKillWorker, DISABLED_Run)
{
    if (!test::IsKillWorker())
        GTEST_SKIP() << "started by the kill harness only";
    test::RunKillWorker(PurchaseKill::Modes(nullptr));
}

TEST_F(PurchaseKill, KilledAtRandomMomentsDuringFinalizarEveryPurchaseIsWholeOrAbsent)
{
    test::RunKillRounds(Modes(this)[0], "PurchaseKillWorker.DISABLED_Run", test::KillRounds());
    EXPECT_GT(m_workerPurchases, 0) << "the workers stored purchases before they were killed";
}

} // namespace
