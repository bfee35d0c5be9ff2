/*
 * Exercises the cash book component TPDVCaixaBC and its persistence object against a local
 * database seeded for each test. Opening, crediting, debiting and closing go through m_bc. The
 * effects are read back through the same component's TPDVCaixaDAO, either as movement rows (CAX_
 * columns) or as control records (CAC_ columns). A control is identified both by a numeric id and
 * by a 32-digit hexadecimal identifier, and each movement recorded under it carries both. The
 * tests depend on the seeded point of sale 1 and events 10 and 20.
 */
#include "store/Tavo.PDV.Caixa.BC.h"
#include "framework/Tavo.Clock.h"
#include "store/Tavo.PDV.Database.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "support/LocalDatabaseFixture.h"
#include "support/LocalSeed.h"

#include <QRegularExpression>

using namespace tavo;

namespace {

// Each test starts from point of sale 1, organizer 1 and two events of that organizer, 10 and 20,
// so the ids used below always exist.
class CashBook : public test::LocalDatabaseFixture {
protected:
    void SetUp() override
    {
        LocalDatabaseFixture::SetUp();
        test::SeedPontoVenda(1);
        test::SeedOrganizador(1);
        test::SeedEvento(10, 1, QStringLiteral("Festival"));
        test::SeedEvento(20, 1, QStringLiteral("Teatro"));
    }

    // Movement rows of one event, whatever control they belong to.
    std::vector<TTavoRow> movements(qint64 eveId) { return m_bc.GetPersistence().FindLancamentosByEveId(eveId); }

    TPDVCaixaBC m_bc;
};

TEST_F(CashBook, OpeningRecordsTheFloatAsTheFirstCreditOfTheControl)
{
    // An empty user leaves the opening description bare; a named user is appended after a colon.
    const struct {
        const char* user;
        const char* description;
    } cases[] = {{"", "ABERTURA CAIXA"}, {"Maria", "ABERTURA CAIXA: Maria"}};
    qint64 event = 10;
    for (const auto& c : cases) {
        m_bc.OpenControle(1, event, Currency::fromCents(5000), QString::fromUtf8(c.user));
        const auto rows = movements(event);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].AsString(QStringLiteral("CAX_HISTORICO")), QString::fromUtf8(c.description));
        EXPECT_EQ(rows[0].AsInteger(QStringLiteral("CAX_TIPO")), 1);
        EXPECT_EQ(rows[0].AsCurrency(QStringLiteral("CAX_VALOR")), Currency::fromCents(5000));
        // The row points at the control just opened, both by its numeric id and by its global
        // identifier.
        EXPECT_EQ(rows[0].AsInt64(QStringLiteral("CAX_CAC_ID")), m_bc.GetPersistence().FindControleId(1, event));
        EXPECT_EQ(rows[0].AsString(QStringLiteral("CAX_CONTROLE_ID")), m_bc.GetPersistence().FindControleUUID(1, event));
        // The second case moves to event 20, where no control is open yet, so each case sees
        // exactly one row of its own.
        event = 20;
    }
}

TEST_F(CashBook, EachControlHasItsOwnGlobalIdentifierCarriedByItsMovements)
{
    m_bc.OpenControle(1, 10, Currency::fromCents(100), QStringLiteral("Ana"));
    const qint64 firstId = m_bc.GetPersistence().FindControleId(1, 10);
    const QString firstUuid = m_bc.GetPersistence().FindControleUUID(1, 10);
    m_bc.AddDebito(1, 10, Currency::fromCents(30), QStringLiteral("SANGRIA"), firstId, firstUuid);
    m_bc.CloseControle(1, 10);
    // Once the control is closed, the lookups for that point of sale and event answer 0 and an
    // empty string, as if no control existed.
    EXPECT_EQ(m_bc.GetPersistence().FindControleId(1, 10), 0);
    EXPECT_EQ(m_bc.GetPersistence().FindControleUUID(1, 10), QString());

    m_bc.OpenControle(1, 10, Currency::fromCents(200), QStringLiteral("Ana"));
    const qint64 secondId = m_bc.GetPersistence().FindControleId(1, 10);
    const QString secondUuid = m_bc.GetPersistence().FindControleUUID(1, 10);

    // Identifiers are exactly 32 lowercase hexadecimal digits, with no dashes.
    const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
    EXPECT_TRUE(hex.match(firstUuid).hasMatch());
    EXPECT_TRUE(hex.match(secondUuid).hasMatch());
    EXPECT_NE(firstUuid, secondUuid);
    EXPECT_NE(firstId, secondId);

    for (const auto& row : m_bc.GetPersistence().FindLancamentosByCacId(firstId))
        EXPECT_EQ(row.AsString(QStringLiteral("CAX_CONTROLE_ID")), firstUuid);
    // The first control holds its opening and the SANGRIA debit; the second holds only its
    // opening.
    EXPECT_EQ(m_bc.GetPersistence().FindLancamentosByCacId(firstId).size(), 2u);
    const auto second = m_bc.GetPersistence().FindLancamentosByCacId(secondId);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].AsString(QStringLiteral("CAX_CONTROLE_ID")), secondUuid);

    // The balance of the first control: 1,00 in, 0,30 out.
    Currency balance;
    for (const auto& row : m_bc.GetPersistence().FindLancamentosByCacId(firstId))
        balance += row.AsCurrency(QStringLiteral("CAX_VALOR")) * row.AsInteger(QStringLiteral("CAX_TIPO"));
    EXPECT_EQ(balance, Currency::fromCents(70));
}

TEST_F(CashBook, MovementWithoutControlHasNullControlColumns)
{
    // Control id 0 with an empty identifier records a movement outside any control.
    m_bc.AddCredito(1, 10, Currency::fromCents(1250), QStringLiteral("VENDA"), 0, QString());
    const auto rows = movements(10);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].IsNull(QStringLiteral("CAX_CAC_ID")));
    EXPECT_TRUE(rows[0].IsNull(QStringLiteral("CAX_CONTROLE_ID")));
    EXPECT_EQ(rows[0].AsString(QStringLiteral("CAX_ONLINE")), QStringLiteral("N"));
    EXPECT_TRUE(rows[0].AsBoolean(QStringLiteral("CAX_RELATORIO")));
}

TEST_F(CashBook, OpenRegisterQuestionsFollowTheStoredPointOfSale)
{
    EXPECT_FALSE(m_bc.IsOpenCash());
    EXPECT_EQ(m_bc.GetFirstEventoIdWithOpenCash(), 0);
    // Event 20 is opened before event 10, so the first open event below is 20 even though 10 is
    // the lower id.
    m_bc.OpenControle(1, 20, Currency(), QString());
    m_bc.OpenControle(1, 10, Currency(), QString());
    EXPECT_TRUE(m_bc.IsOpenCash());
    EXPECT_TRUE(m_bc.IsOpenCash(10));
    EXPECT_EQ(m_bc.NumberOfEventosWithOpenCash(), 2);
    EXPECT_EQ(m_bc.GetFirstEventoIdWithOpenCash(), 20);
    m_bc.CloseControle(1, 10);
    EXPECT_FALSE(m_bc.IsOpenCash(10));
    EXPECT_EQ(m_bc.NumberOfEventosWithOpenCash(), 1);
    m_bc.CloseControle(1, 10); // nothing open: nothing happens
}

TEST_F(CashBook, LastControlAndLastClosedControlDiffer)
{
    TPDVCaixaDAO& dao = m_bc.GetPersistence();
    m_bc.OpenControle(1, 10, Currency(), QStringLiteral("primeiro"));
    m_bc.CloseControle(1, 10);
    m_bc.OpenControle(1, 10, Currency(), QStringLiteral("segundo"));

    // The last control is the open second one, while the last closed control is still the first
    // one.
    dao.FilterLastControle(1, 10);
    EXPECT_EQ(dao.Controle().Current().AsString(QStringLiteral("CAC_USUARIO")), QStringLiteral("segundo"));
    dao.FilterLastControleFechadoByPovIdAndEveId(1, 10);
    EXPECT_EQ(dao.Controle().Current().AsString(QStringLiteral("CAC_USUARIO")), QStringLiteral("primeiro"));

    dao.FilterControlesOffline();
    EXPECT_EQ(dao.Controle().RecordCount(), 1) << "open controls are never offered for upload";
}

TEST_F(CashBook, FiltersRefuseMissingIdentifiers)
{
    TPDVCaixaDAO& dao = m_bc.GetPersistence();
    // With both ids zero, the point of sale is checked first, so its message wins over the
    // event's.
    const struct {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[&] { dao.FilterControleAbertoByPovId(0); }, "Nenhum identificador do ponto de venda foi informado!"},
        {[&] { dao.FilterControleAbertoByPovIdAndEveId(0, 0); }, "Nenhum identificador do ponto de venda foi informado!"},
        {[&] { dao.FilterControleAbertoByPovIdAndEveId(1, 0); }, "Nenhum identificador de evento foi informado!"},
        {[&] { dao.FilterLastControle(1, 0); }, "Nenhum identificador de evento foi informado!"},
        {[&] { dao.FilterLastControleFechadoByPovIdAndEveId(0, 5); }, "Nenhum identificador do ponto de venda foi informado!"},
    };
    // Every call must throw. If a call returns, its expected message becomes the failure text;
    // otherwise the exception's message must match it exactly.
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.message;
        } catch (const EPDVCaixaDAOException& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

TEST_F(CashBook, PrintedMovementsQueryFollowsReportFlagsEventAndPeriod)
{
    {
        // The clock is fixed only inside this block, so the opening and the loose credit share the
        // first day and the sale below falls on the next day.
        ScopedClock clock(QDateTime(QDate(2026, 12, 10), QTime(20, 0)));
        m_bc.OpenControle(1, 10, Currency::fromCents(1000), QStringLiteral("Ana"));
        m_bc.AddCredito(1, 20, Currency::fromCents(500), QStringLiteral("AVULSO"), 0, QString());
    }
    {
        ScopedClock clock(QDateTime(QDate(2026, 12, 11), QTime(20, 0)));
        m_bc.AddCredito(1, 10, Currency::fromCents(700), QStringLiteral("VENDA"), m_bc.GetPersistence().FindControleId(1, 10),
                        m_bc.GetPersistence().FindControleUUID(1, 10));
    }
    TPDVCaixaDAO& dao = m_bc.GetPersistence();
    // Event 0 and null date bounds apply no filter, so all three movements come back.
    auto all = dao.FindCaixasImpressasByEvento(0, {}, {});
    ASSERT_EQ(all.size(), 3u);
    // Rows come ordered by event, 10 before 20.
    EXPECT_EQ(all[0].AsInt64(QStringLiteral("EVE_ID")), 10);
    EXPECT_EQ(all[2].AsInt64(QStringLiteral("EVE_ID")), 20);
    EXPECT_TRUE(all[2].IsNull(QStringLiteral("CAC_ID"))) << "a movement without control keeps empty control columns";
    EXPECT_EQ(all[0].AsString(QStringLiteral("ORG_NOME")), QStringLiteral("Tavo Produções"));

    EXPECT_EQ(dao.FindCaixasImpressasByEvento(10, {}, {}).size(), 2u);
    // The bounds cover the whole first day, so the opening and the loose credit are counted and
    // the next day's sale is not.
    const auto dayOne = dao.FindCaixasImpressasByEvento(0, QDateTime(QDate(2026, 12, 10), QTime(0, 0)),
                                                        QDateTime(QDate(2026, 12, 10), QTime(23, 59, 59, 999)));
    EXPECT_EQ(dayOne.size(), 2u);

    // Clearing the report flag of event 20 removes its movement from the printed query.
    TPDVDatabase::Connection().exec(QStringLiteral("UPDATE EVENTO SET EVE_RELATORIO = 0 WHERE EVE_ID = 20"));
    EXPECT_EQ(dao.FindCaixasImpressasByEvento(0, {}, {}).size(), 2u);
}

} // namespace
