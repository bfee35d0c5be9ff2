/*
 * Tests the event data-access object on a fresh local database, then the trace a download writes
 * to the program's log. The DAO tests seed rows with the seed helpers or raw SQL, run the
 * exclusion statements and read back which keys still hold 'N'. Another test checks the defaults
 * of new rows and the parent key each takes from the current row of its parent dataset.
 * EventoTraceTest runs a good and a failing download against the simulator and keeps only the log
 * lines naming TPDVEventoBC.
 */
#include "CatalogueFixture.h"

#include "store/Tavo.PDV.Database.h"
#include "store/Tavo.PDV.Evento.BC.h"
#include "store/Tavo.PDV.Evento.DAO.h"
#include "support/LocalSeed.h"

#include <QFile>
#include <gmock/gmock.h>

namespace tavo::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class EventoDAOTest : public LocalDatabaseFixture {
protected:
    // Live returns the first column of every row as an integer; here it names the keys whose flag
    // is still 'N'.
    static QList<qint64> Live(const QString& sql) { return CatalogueKeys(sql); }
    static QList<qint64> CatalogueKeys(const QString& sql)
    {
        QList<qint64> keys;
        for (const QVariantMap& row : TPDVDatabase::Connection().rows(sql))
            keys << row.first().toLongLong();
        return keys;
    }
};

TEST_F(EventoDAOTest, ExclusionStatementsMarkEveryRowNotListed)
{
    SeedOrganizador(1);
    for (qint64 e : {10, 20, 30})
        SeedEvento(e, 1);
    for (qint64 i : {100, 200, 300})
        SeedIngresso(i, 10);
    TPDVDatabase::Connection().exec(QStringLiteral(
        "INSERT INTO CAMAROTE (CAM_ID, CAM_EVE_ID, CAM_DESCRICAO, CAM_VALOR, CAM_SITUACAO, CAM_EXCLUIDO) "
        "VALUES (7, 10, 'A', 0, 'Ativo', 'N'), (8, 10, 'B', 0, 'Ativo', 'N')"));

    TPDVEventoDAO dao;
    // Events 10 and 30 are listed and stay 'N'; 20 is marked; 999 has no row and changes nothing.
    dao.UpdateEventosParaExluidoNotInIds({30, 10, 999});
    // An empty list marks every ticket type, 100, 200 and 300, rather than none.
    dao.UpdateIngressosParaExluidoNotInIds({});
    // Box 7 is marked and 8, listed, is kept.
    dao.UpdateCamarotesParaExluidoNotInIds({8});

    EXPECT_EQ(Live(QStringLiteral("SELECT EVE_ID FROM EVENTO WHERE EVE_EXCLUIDO = 'N' ORDER BY 1")),
              (QList<qint64>{10, 30}));
    EXPECT_THAT(Live(QStringLiteral("SELECT ING_ID FROM INGRESSO WHERE ING_EXCLUIDO = 'N'")), IsEmpty());
    EXPECT_EQ(Live(QStringLiteral("SELECT CAM_ID FROM CAMAROTE WHERE CAM_EXCLUIDO = 'N'")), (QList<qint64>{8}));
    // Committed at once outside a transaction.
    EXPECT_FALSE(TPDVDatabase::Connection().inTransaction());

    // Marks every event, ticket type and box, whatever their earlier flags.
    dao.UpdateTodosParaExcluido();
    EXPECT_THAT(Live(QStringLiteral("SELECT EVE_ID FROM EVENTO WHERE EVE_EXCLUIDO <> 'S'")), IsEmpty());
    EXPECT_THAT(Live(QStringLiteral("SELECT CAM_ID FROM CAMAROTE WHERE CAM_EXCLUIDO <> 'S'")), IsEmpty());
}

TEST_F(EventoDAOTest, IdListLongerThanTheEngineTakesInOneStatementStillMarksExactly)
{
    // Far more ids than one statement may bind one by one.
    SeedOrganizador(1);
    SeedEvento(1, 1);
    sql::Connection& connection = TPDVDatabase::Connection();
    {
        // One transaction holds the 2500 inserts, so seeding commits once.
        sql::Transaction transaction(connection);
        for (qint64 id = 1; id <= 2500; ++id)
            SeedIngresso(id, 1);
        transaction.commit();
    }
    QList<qint64> published;
    // Every thousandth id is left out: 2500 minus ids 1000 and 2000 leaves 2498 published ids.
    for (qint64 id = 1; id <= 2500; ++id)
        if (id % 1000 != 0)
            published << id;
    // An id near the top of the 64-bit range with no row; binding it must change nothing.
    published << 9'000'000'000'000'000'000LL; // widest ids travel intact

    TPDVEventoDAO dao;
    dao.UpdateIngressosParaExluidoNotInIds(published);

    EXPECT_EQ(Live(QStringLiteral("SELECT ING_ID FROM INGRESSO WHERE ING_EXCLUIDO = 'S' ORDER BY 1")),
              (QList<qint64>{1000, 2000}));
    // The 2500 rows less the two marked ones.
    EXPECT_EQ(connection.scalar(QStringLiteral("SELECT COUNT(*) FROM INGRESSO WHERE ING_EXCLUIDO = 'N'")).toInt(), 2498);
}

TEST_F(EventoDAOTest, MarkingEverythingIsAllOrNothing)
{
    SeedOrganizador(1);
    SeedEvento(1, 1);
    SeedIngresso(2, 1);
    sql::Connection& connection = TPDVDatabase::Connection();
    // A box table the statement cannot update makes the last of the three fail.
    connection.exec(QStringLiteral("ALTER TABLE CAMAROTE RENAME TO CAMAROTE_FORA"));

    TPDVEventoDAO dao;
    // With the box table renamed, the last of the three updates fails after events and ticket
    // types were updated; the checks below require those updates to be rolled back.
    EXPECT_THROW(dao.UpdateTodosParaExcluido(), sql::SqlException);

    EXPECT_EQ(connection.scalar(QStringLiteral("SELECT EVE_EXCLUIDO FROM EVENTO")).toString(), QStringLiteral("N"));
    EXPECT_EQ(connection.scalar(QStringLiteral("SELECT ING_EXCLUIDO FROM INGRESSO")).toString(), QStringLiteral("N"));
    // The failed call must not leave a transaction open on the shared connection.
    EXPECT_FALSE(connection.inTransaction());
}

TEST_F(EventoDAOTest, NewRowsGetTheirParentKeysAndDefaults)
{
    TPDVEventoDAO dao;
    // OpenEmpty opens a dataset with no rows, so Insert starts from the defaults alone.
    dao.OpenEmpty(&dao.Evento());
    TTavoRow& evento = dao.Evento().Insert();
    EXPECT_EQ(evento.AsString(QStringLiteral("EVE_EXCLUIDO")), QStringLiteral("N"));
    EXPECT_TRUE(evento.AsBoolean(QStringLiteral("EVE_RELATORIO")));
    EXPECT_TRUE(evento.AsBoolean(QStringLiteral("EVE_CAIXA")));
    EXPECT_TRUE(evento.IsNull(QStringLiteral("EVE_ID"))); // the server's id is set by the caller
    evento.Set(QStringLiteral("EVE_ID"), 41);

    dao.OpenEmpty(&dao.Ingresso());
    TTavoRow& ingresso = dao.Ingresso().Insert();
    // The ticket type takes its event key, 41, from the event row inserted above.
    EXPECT_EQ(ingresso.AsInt64(QStringLiteral("ING_EVE_ID")), 41);
    EXPECT_EQ(ingresso.AsString(QStringLiteral("ING_EXCLUIDO")), QStringLiteral("N"));
    ingresso.Set(QStringLiteral("ING_ID"), 42);

    dao.OpenEmpty(&dao.Via());
    TTavoRow& via = dao.Via().Insert();
    // The copy takes 42 from the ticket type row, and its value starts at zero, not null.
    EXPECT_EQ(via.AsInt64(QStringLiteral("IVI_ING_ID")), 42);
    EXPECT_EQ(via.AsCurrency(QStringLiteral("IVI_VALOR")), Currency());
    EXPECT_FALSE(via.IsNull(QStringLiteral("IVI_VALOR")));

    dao.OpenEmpty(&dao.Camarote());
    TTavoRow& camarote = dao.Camarote().Insert();
    // The box also takes event key 41, the same parent as the ticket type.
    EXPECT_EQ(camarote.AsInt64(QStringLiteral("CAM_EVE_ID")), 41);
    EXPECT_EQ(camarote.AsString(QStringLiteral("CAM_EXCLUIDO")), QStringLiteral("N"));
    EXPECT_FALSE(camarote.IsNull(QStringLiteral("CAM_VALOR")));
    camarote.Set(QStringLiteral("CAM_ID"), 43);

    dao.OpenEmpty(&dao.CamaroteVia());
    TTavoRow& camaroteVia = dao.CamaroteVia().Insert();
    EXPECT_EQ(camaroteVia.AsInt64(QStringLiteral("CAI_CAM_ID")), 43);
    EXPECT_FALSE(camaroteVia.IsNull(QStringLiteral("CAI_VALOR")));
}

class EventoTraceTest : public CatalogueFixture {
protected:
    // Reads Logs/Logs.txt under the program folder; a missing log gives an empty list. Each kept
    // line is cut after "Message:", 8 characters, so the expected strings start with the blank
    // that follows.
    QStringList TraceLines() const
    {
        QFile log(filePath(QStringLiteral("Logs/Logs.txt")));
        QStringList lines;
        if (log.open(QIODevice::ReadOnly))
            for (const QString& line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n')))
                if (line.contains(QStringLiteral("Classe: TPDVEventoBC")))
                    lines << line.mid(line.indexOf(QStringLiteral("Message:")) + 8);
        return lines;
    }
};

TEST_F(EventoTraceTest, DownloadIsTracedOnEntryExitAndFailure)
{
    Download();
    // "*" makes every request answer 404, so the second download throws the no-events message and
    // its trace ends in an Exceção line carrying it.
    m_sim.FailWithStatus("*", 404);
    EXPECT_THROW(Download(), EPDVEventoBCException);

    // Four lines in order: entry and exit of the good download, entry and failure of the failing
    // one; Params and Result are empty for Download.
    EXPECT_THAT(TraceLines(),
                ElementsAre(" Entrou > Classe: TPDVEventoBC > Método: Download > Params: ",
                            " Saiu > Classe: TPDVEventoBC > Método: Download > Params:  > Result: ",
                            " Entrou > Classe: TPDVEventoBC > Método: Download > Params: ",
                            " Exceção > Classe: TPDVEventoBC > Método: Download > Params:  > Result:  > "
                            "Exception: Nenhum evento foi localizado para sincronizar com este ponto de venda!"));
}

} // namespace
} // namespace tavo::test
