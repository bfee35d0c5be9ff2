// The period searches of the reprint dialogs read the rows of the period
// through the moment's index, not the whole history of the terminal.
#include "store/Tavo.PDV.Database.h"
#include "support/LocalDatabaseFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tavo;
using ::testing::HasSubstr;

namespace {

class ReprintQueryPlan : public test::LocalDatabaseFixture {};

TEST_F(ReprintQueryPlan, PeriodSearchesUseTheMomentIndexAndTheCopyJoinsTheirs)
{
    const struct {
        const char* query;
        const char* index;
    } cases[] = {
        {"SELECT VEN_ID FROM VENDA LEFT JOIN INGRESSO_VIA ON VEN_ING_ID = IVI_ING_ID "
         "WHERE VEN_DTHR BETWEEN ? AND ?",
         "IX_VEN_DTHR"},
        {"SELECT VEN_ID FROM VENDA LEFT JOIN INGRESSO_VIA ON VEN_ING_ID = IVI_ING_ID "
         "WHERE VEN_DTHR BETWEEN ? AND ?",
         "IX_IVI_ING_ID"},
        {"SELECT CAM_ID FROM CAMAROTE LEFT JOIN CAMAROTE_VIA ON CAM_ID = CAI_CAM_ID "
         "WHERE CAM_VENDA_DATAHORA BETWEEN ? AND ?",
         "IX_CAM_VENDA_DATAHORA"},
        {"SELECT CAM_ID FROM CAMAROTE LEFT JOIN CAMAROTE_VIA ON CAM_ID = CAI_CAM_ID "
         "WHERE CAM_VENDA_DATAHORA BETWEEN ? AND ?",
         "IX_CAI_CAM_ID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        QStringList plan;
        for (const auto& row : TPDVDatabase::Connection().rows(
                 QStringLiteral("EXPLAIN QUERY PLAN ") + QString::fromLatin1(c.query),
                 {QStringLiteral("2026-12-10 00:00:00.000"), QStringLiteral("2026-12-10 23:59:59.999")}))
            plan << row.value(QStringLiteral("detail")).toString();
        EXPECT_THAT(plan.join(u'\n').toStdString(), HasSubstr(c.index));
    }
}

} // namespace
