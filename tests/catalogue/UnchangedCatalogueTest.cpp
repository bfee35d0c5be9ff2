#include "CatalogueFixture.h"

#include "framework/Tavo.Clock.h"
#include "store/Tavo.PDV.Database.h"
#include "store/Tavo.PDV.Evento.BC.h"
#include "store/Tavo.PDV.Schema.h"
#include "web/Tavo.Web.Resource.h"

#include <functional>

namespace tavo::test {
namespace {

// An unchanged event list is not merged again: the catalogue must still end
// exactly as a full merge of that list leaves it, whatever was written to it
// since the last merge, and a changed list is merged.
class UnchangedCatalogueTest : public CatalogueFixture {
protected:
    // The catalogue as a full merge of what the service publishes now leaves
    // it, starting from the stored one (a merge is repeatable: merging the
    // same list again changes nothing).
    QStringList FullMergeOfThePublishedList()
    {
        TPDVEventoBC().Merge(NewEventoResource()->FindAllByPontoVenda(ApiKey()));
        return DumpCatalogue();
    }

    static void Exec(const char* statement) { TPDVDatabase::Connection().exec(QString::fromUtf8(statement)); }

    // The event-list requests the service received, with the tag each named.
    QStringList ConditionsSent() const
    {
        QStringList conditions;
        for (const centralsim::RecordedRequest& r : m_sim.Requests())
            if (r.path == "/rest/eventos/" + ApiKey().toStdString())
                conditions << QString::fromStdString(r.header("If-None-Match"));
        return conditions;
    }
};

TEST_F(UnchangedCatalogueTest, UnchangedListEndsAsAFullMergeWhateverWasWrittenSince)
{
    struct Case {
        const char* name;
        std::function<void()> since;
    };
    const Case cases[] = {
        {"nothing written", [] {}},
        {"flags of an open event turned off",
         [] { Exec("UPDATE EVENTO SET EVE_RELATORIO = 0, EVE_CAIXA = 0 WHERE EVE_ID = 101"); }},
        {"ageing clean-up at a later start",
         [] {
             ScopedClock clock(QDateTime(QDate(2027, 9, 1), QTime(10, 0)));
             RunSchemaSteps(TPDVDatabase::Connection());
         }},
        {"a print copy deleted", [] { Exec("DELETE FROM INGRESSO_VIA WHERE IVI_ID = 5003"); }},
        {"a box copy added", [] {
             Exec("INSERT INTO CAMAROTE_VIA (CAI_ID, CAI_CAM_ID, CAI_NUMERO, CAI_DESCRICAO, CAI_VALOR) "
                  "SELECT 99001, CAM_ID, 9, 'Sobra', 0 FROM CAMAROTE ORDER BY CAM_ID LIMIT 1");
         }},
        {"a price, a category and an organizer changed by hand",
         [] {
             Exec("UPDATE INGRESSO SET ING_VLR_MEIA = 1 WHERE ING_ID = 1001");
             Exec("UPDATE CATEGORIA SET CAT_DESCRICAO = 'Outra' WHERE CAT_ID = 3");
             Exec("UPDATE ORGANIZADOR SET ORG_NOME = 'Outro' WHERE ORG_ID = 7");
         }},
        {"a box sold here, then excluded",
         [] {
             Exec("UPDATE CAMAROTE SET CAM_VENDA_NOME = 'Comprador', CAM_EXCLUIDO = 'S'");
         }},
        {"a download that failed half-way in between",
         [this] {
             EditEvento(102, [](QJsonObject& e) { e.insert(QStringLiteral("dtInicio"), QStringLiteral("31/02/2027")); });
             EXPECT_ANY_THROW(Download());
             RestoreSeed();
         }},
        {"a download that excluded everything in between",
         [this] {
             m_sim.SetEmptyEventListStatus(200);
             PublishOnly({});
             Download();
             RestoreSeed();
         }},
    };
    for (const bool tags : {true, false}) {
        m_sim.SetEntityTags(tags);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (tags ? ", service with tags" : ", service without tags"));
            Download(); // the published list, merged
            c.since();

            Download();
            const QStringList afterDownload = DumpCatalogue();
            EXPECT_EQ(afterDownload, FullMergeOfThePublishedList());
        }
    }
}

TEST_F(UnchangedCatalogueTest, UnchangedListIsNeitherSentAgainNorMerged)
{
    for (const bool tags : {true, false}) {
        SCOPED_TRACE(tags ? "service with tags" : "service without tags");
        m_sim.SetEntityTags(tags);
        Download();
        m_sim.ClearRequests();
        sql::Connection& db = TPDVDatabase::Connection();
        const qint64 before = db.totalChanges();

        Download();

        // A merge always stores the version it merged; nothing was written.
        EXPECT_EQ(db.totalChanges(), before);
        const QStringList conditions = ConditionsSent();
        ASSERT_EQ(conditions.size(), 1);
        EXPECT_EQ(conditions[0].isEmpty(), !tags) << "the tag of the stored list is named when the service gave one";
    }
}

TEST_F(UnchangedCatalogueTest, ChangedListIsMergedWithOrWithoutTags)
{
    for (const bool tags : {true, false}) {
        SCOPED_TRACE(tags ? "service with tags" : "service without tags");
        m_sim.SetEntityTags(tags);
        RestoreSeed();
        Download();

        EditEvento(101, [](QJsonObject& e) { e.insert(QStringLiteral("nome"), QStringLiteral("Festival remarcado")); });
        Download();
        EXPECT_EQ(Value(QStringLiteral("EVENTO"), QStringLiteral("EVE_ID"), 101, QStringLiteral("EVE_NOME")),
                  QStringLiteral("Festival remarcado"));
        EXPECT_EQ(DumpCatalogue(), FullMergeOfThePublishedList());

        // A list the service stops publishing is still noticed after skips.
        Download();
        RemoveIngresso(101, 1001);
        Download();
        EXPECT_EQ(Excluido(QStringLiteral("INGRESSO"), 1001), QStringLiteral("S"));
    }
}

TEST_F(UnchangedCatalogueTest, NotFoundAfterAnUnchangedListStillMarksEverything)
{
    Download();
    Download();
    m_sim.SetEmptyEventListStatus(404);
    PublishOnly({});

    EXPECT_THROW(Download(), EPDVEventoBCException);

    EXPECT_TRUE(Keys(QStringLiteral("SELECT EVE_ID FROM EVENTO WHERE EVE_EXCLUIDO = 'N'")).isEmpty());
}

} // namespace
} // namespace tavo::test
