// Whether the configured printer is installed, as the sale guards ask at
// every tap: a printer found is taken as found for a while, a removed one is
// noticed by a later guard, a missing one is asked for every time.
#include "ui/Tavo.Platform.h"

#include "support/CupsPdfQueue.h"
#include "support/WaitUntil.h"

#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

using namespace tavo;

namespace {

class InstalledPrinter : public ::testing::Test {
protected:
    void SetUp() override { TPlatform::ResetOverrides(); }
    void TearDown() override
    {
        QThreadPool::globalInstance()->waitForDone();
        TPlatform::ResetOverrides();
    }
};

TEST_F(InstalledPrinter, FoundPrinterIsKeptARemovedOneIsNoticedAMissingOneIsAskedEveryTime)
{
    test::CupsPdfQueue queue;
    TAVO_REQUIRE_PRINT_QUEUE(queue);
    const QString name = queue.name();

    EXPECT_TRUE(TPlatform::IsPrinterInstalled(name.toUpper())) << "case does not matter";
    queue.remove();
    EXPECT_TRUE(TPlatform::IsPrinterInstalled(name)) << "found a moment ago: not asked again";

    // Once the answer is old enough, a guard still passes but asks again
    // behind it; the following guards know the printer is gone.
    QThread::sleep(static_cast<unsigned long>(TPlatform::InstalledPrinterRecheck.count()));
    EXPECT_TRUE(TPlatform::IsPrinterInstalled(name));
    EXPECT_TRUE(test::waitUntil([&] { return !TPlatform::IsPrinterInstalled(name); }, 30000));
    EXPECT_FALSE(TPlatform::IsPrinterInstalled(name)) << "a missing printer is not kept as missing...";

    queue.setUpAgain();
    EXPECT_TRUE(TPlatform::IsPrinterInstalled(name)) << "...it is found as soon as it is there";
}

TEST_F(InstalledPrinter, PrinterAskedAheadIsKnownToTheFirstGuard)
{
    test::CupsPdfQueue queue;
    TAVO_REQUIRE_PRINT_QUEUE(queue);
    TPlatform::AskPrinterAhead(queue.name());
    QThreadPool::globalInstance()->waitForDone();
    queue.remove();
    EXPECT_TRUE(TPlatform::IsPrinterInstalled(queue.name()));

    TPlatform::AskPrinterAhead(QStringLiteral("FilaQueNaoExiste"));
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_FALSE(TPlatform::IsPrinterInstalled(QStringLiteral("FilaQueNaoExiste")));
}

TEST_F(InstalledPrinter, ReplacedAnswersAreNeverKept)
{
    test::CupsPdfQueue queue;
    TAVO_REQUIRE_PRINT_QUEUE(queue);
    EXPECT_TRUE(TPlatform::IsPrinterInstalled(queue.name()));
    TPlatform::SetOverrides({[] { return QStringList{QStringLiteral("Termica68")}; }, {}, {}, {}, {}});
    EXPECT_FALSE(TPlatform::IsPrinterInstalled(queue.name()));
    EXPECT_TRUE(TPlatform::IsPrinterInstalled(QStringLiteral("termica68")));
    TPlatform::ResetOverrides();
    EXPECT_FALSE(TPlatform::IsPrinterInstalled(QStringLiteral("termica68")));
    EXPECT_TRUE(TPlatform::IsPrinterInstalled(queue.name()));
    EXPECT_FALSE(TPlatform::IsPrinterInstalled(QString()));
}

} // namespace
