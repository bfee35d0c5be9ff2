// Purchases killed at random moments: a purchase is stored whole (every sale
// row and every cash credit) or not at all, and the restarted terminal sells
// on from there. Purchases killed while their copies print on a CUPS-PDF
// queue: after the restart every copy that came out is recorded printed,
// none comes out twice, and every other one is offered and printed once.
#include "SaleFixture.h"

#include "framework/Tavo.Clock.h"
#include "reportengine/PdfProbe.h"
#include "sales/Tavo.PDV.Venda.CTR.h"
#include "store/Tavo.PDV.Database.h"
#include "support/CupsPdfQueue.h"
#include "support/KillHarness.h"
#include "support/LocalSeed.h"
#include "ui/Tavo.Report.PrintService.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>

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

// Printing mode: each purchase is one "Pista" (two copies) and one
// "Camarote Norte" (one copy), printed at once, with no receipt.
const std::vector<std::pair<qint64, int>> kPrintedLines = {{45, 1}, {46, 1}};
// Copies each ticket type prints (0: a type without copy definitions).
const std::map<qint64, QList<int>> kCopies = {{45, {1, 2}}, {46, {0}}};

// Sale and copy of every ticket the queue printed, read from the PDFs whose
// job CUPS completed (a job cancelled while it printed may leave a file that
// no printer would have finished), each with the number of times it came out.
std::map<std::pair<qint64, int>, int> CopiesOutOf(const test::CupsPdfQueue& queue)
{
    static const QRegularExpression id(QStringLiteral("\\|ID:(\\d+)\\|"));
    const QList<int> completed = queue.completedJobs();
    std::map<std::pair<qint64, int>, int> out;
    for (const QString& pdf : queue.pdfs()) {
        if (!completed.contains(test::CupsPdfQueue::jobOf(pdf)))
            continue;
        const QString text = test::PdfProbe::ofFile(pdf).text.remove(u'\n').remove(u'\f');
        const auto match = id.match(text);
        EXPECT_TRUE(match.hasMatch()) << text.toStdString();
        const int copy = text.contains(QStringLiteral("VIA PORTARIA")) ? 2
                         : text.contains(QStringLiteral("VIA CLIENTE")) ? 1
                                                                         : 0;
        ++out[{match.captured(1).toLongLong(), copy}];
    }
    return out;
}

// Sale and copy of every copy the store records as printed.
std::map<std::pair<qint64, int>, int> CopiesRecordedPrinted()
{
    std::map<std::pair<qint64, int>, int> printed;
    for (const QVariantMap& row : TPDVDatabase::Connection().rows(
             QStringLiteral("SELECT VEN_ID, VEN_ING_ID, VEN_IMPRESSA FROM VENDA ORDER BY VEN_ID"))) {
        const qint64 venId = row.value(QStringLiteral("VEN_ID")).toLongLong();
        for (int copy : kCopies.at(row.value(QStringLiteral("VEN_ING_ID")).toLongLong())) {
            const bool whole = row.value(QStringLiteral("VEN_IMPRESSA")).toString() == u"S";
            if (whole || Count(QStringLiteral("SELECT COUNT(*) FROM VENDA_VIA WHERE VVI_VEN_ID = ? AND VVI_NUMERO = ? "
                                              "AND VVI_IMPRESSA = 'S'"),
                               {venId, copy}) == 1)
                printed[{venId, copy}] = 1;
        }
    }
    return printed;
}

class PurchaseKill : public test::SaleFixture {
public:
    static std::vector<test::KillMode> Modes(PurchaseKill* t)
    {
        test::KillMode impressao;
        impressao.name = QStringLiteral("impressao");
        impressao.start = [] {
            static ReportPrintService service;
            ReportOutput::install(&service);
        };
        impressao.step = [](QRandomGenerator&) {
            TPDVVendaCTR ctr;
            test::Choose(ctr, kPrintedLines, 30);
            ctr.Imprimir(ctr.Finalizar());
        };
        impressao.killWithinMs = 4000;
        impressao.recoverAndCheck = [t](int) {
            ReportPrintService service;
            ReportOutput* previous = ReportOutput::install(&service);
            // The restarted terminal settles what was waiting on the printer.
            EXPECT_EQ(TPDVVendaCTR::AcertarImpressoes(), 0);
            const auto out = CopiesOutOf(*t->m_queue);
            for (const auto& [copy, times] : out)
                EXPECT_EQ(times, 1) << "sale " << copy.first << " copy " << copy.second << " came out twice";
            EXPECT_EQ(CopiesRecordedPrinted(), out) << "recorded printed exactly what came out";
            // The rest is offered: what Imprimir() prints, once each.
            const int sales = Count(QStringLiteral("SELECT COUNT(*) FROM VENDA"));
            int owed = 0;
            for (const QVariantMap& row : TPDVDatabase::Connection().rows(
                     QStringLiteral("SELECT VEN_ID, VEN_ING_ID FROM VENDA"))) {
                for (int copy : kCopies.at(row.value(QStringLiteral("VEN_ING_ID")).toLongLong()))
                    if (!out.count({row.value(QStringLiteral("VEN_ID")).toLongLong(), copy})) {
                        ++owed;
                        break;
                    }
            }
            EXPECT_EQ(TPDVVendaCTR::CountVendasNaoImpressas(), owed);
            if (owed > 0)
                TPDVVendaCTR().Imprimir();
            const auto all = CopiesOutOf(*t->m_queue);
            std::map<std::pair<qint64, int>, int> expected;
            for (const QVariantMap& row :
                 TPDVDatabase::Connection().rows(QStringLiteral("SELECT VEN_ID, VEN_ING_ID FROM VENDA")))
                for (int copy : kCopies.at(row.value(QStringLiteral("VEN_ING_ID")).toLongLong()))
                    expected[{row.value(QStringLiteral("VEN_ID")).toLongLong(), copy}] = 1;
            EXPECT_EQ(all, expected) << "every copy of the " << sales << " sales came out once";
            EXPECT_EQ(TPDVVendaCTR::CountVendasNaoImpressas(), 0);
            t->m_printedSales = sales;
            ReportOutput::install(previous);
        };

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
        return {compras, impressao};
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
    test::CupsPdfQueue* m_queue = nullptr;  // printing mode
    int m_printedSales = 0;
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

namespace {

TEST_F(PurchaseKill, KilledAtRandomMomentsWhileCopiesPrintEveryCopyComesOutOnceAndIsRecorded)
{
    test::CupsPdfQueue queue;
    TAVO_REQUIRE_PRINT_QUEUE(queue);
    m_queue = &queue;
    test::SeedIngressoVia(1, 45, 1, QStringLiteral("VIA CLIENTE"), QVariant());
    test::SeedIngressoVia(2, 45, 2, QStringLiteral("VIA PORTARIA"), QVariant(0));
    Settings(QStringLiteral("PDV.Printer=%1\nPDV.Comprovante=Nao\n").arg(queue.name()));
    // A few rounds here (each prints a few copies through CUPS); scripts/fault runs more.
    test::RunKillRounds(Modes(this)[1], "PurchaseKillWorker.DISABLED_Run", test::KillRounds(4));
    EXPECT_GT(m_printedSales, 0) << "the workers sold before they were killed";
}

} // namespace
