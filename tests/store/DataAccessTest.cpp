/*
 * Tests the local store's data-access layer through SaleDAO, a small data module that registers
 * three record sets by name and table and inserts sales with the OpenEmpty, Insert, Set, Post
 * sequence. The tests check the keys and defaults a row gets at Post, how moments are stored as
 * text, the messages for bad record-set lookups, how RunInTransaction rolls back and rethrows,
 * whether a TPDVBaseBC component frees its data module, and that concurrent writers never
 * interleave. Keys start at 1 in several tests, so each test begins with no sales.
 */
#include "framework/Tavo.Base.BC.h"
#include "framework/Tavo.Clock.h"
#include "store/Tavo.PDV.Base.DAO.h"
#include "store/Tavo.PDV.Database.h"
#include "support/LocalDatabaseFixture.h"

#include <QRegularExpression>
#include <QSet>
#include <atomic>
#include <thread>

using namespace tavo;

namespace {

// A data module over sales, cash controls and one set without a key field.
class SaleDAO : public TPDVBaseDAO {
public:
    SaleDAO()
    {
        // Each field entry lists a column; the first flag is set only on the ID column, and the
        // set without it (SemChave) is the one the error tests reject for having no key.
        m_venda = &AddRecordSet(QStringLiteral("Venda"), QStringLiteral("VENDA"),
                                {{QStringLiteral("VEN_ID"), true, true},
                                 {QStringLiteral("VEN_POV_ID"), false, true},
                                 {QStringLiteral("VEN_ING_ID"), false, true},
                                 {QStringLiteral("VEN_EAN"), false, true},
                                 {QStringLiteral("VEN_EVE_ID"), false, true},
                                 {QStringLiteral("VEN_VALOR"), false, true},
                                 {QStringLiteral("VEN_TIPO"), false, true},
                                 {QStringLiteral("VEN_DTHR"), false, true},
                                 {QStringLiteral("VEN_ONLINE"), false, true},
                                 {QStringLiteral("VEN_IMPRESSA"), false, true},
                                 {QStringLiteral("VEN_RELATORIO"), false, false}});
        m_controle = &AddRecordSet(QStringLiteral("CaixaControle"), QStringLiteral("CAIXA_CONTROLE"),
                                   {{QStringLiteral("CAC_ID"), true, true},
                                    {QStringLiteral("CAC_POV_ID"), false, true},
                                    {QStringLiteral("CAC_EVE_ID"), false, true},
                                    {QStringLiteral("CAC_DTHR_ABERTURA"), false, true},
                                    {QStringLiteral("CAC_CONTROLE_ID"), false, false},
                                    {QStringLiteral("CAC_ONLINE"), false, false}});
        // Registered only for the error cases: its lone field leaves the set without a key, so
        // FilterById and OpenEmpty on it throw.
        AddRecordSet(QStringLiteral("SemChave"), QStringLiteral("CATEGORIA"), {{QStringLiteral("CAT_ID")}});
    }

    // Sets only the four required columns and leaves the rest to the defaults the layer fills in.
    // The key is read back after Post, so it is the assigned VEN_ID, for example 1 then 2 for the
    // first two sales.
    qint64 InsertSale(const QString& ean)
    {
        // Opens the set with no rows, so Insert starts a fresh row instead of appending to fetched
        // ones.
        OpenEmpty(m_venda);
        TTavoRow& row = m_venda->Insert();
        row.Set(QStringLiteral("VEN_POV_ID"), 1);
        row.Set(QStringLiteral("VEN_ING_ID"), 2);
        row.Set(QStringLiteral("VEN_EVE_ID"), 3);
        row.Set(QStringLiteral("VEN_EAN"), ean);
        m_venda->Post();
        return row.AsInt64(QStringLiteral("VEN_ID"));
    }

    // Both point into sets owned by the DAO through AddRecordSet; they stay valid for as long as
    // the DAO lives.
    TTavoRecordSet* m_venda;
    TTavoRecordSet* m_controle;
};

class SaleBC : public TPDVBaseBC<SaleDAO> {
public:
    using TPDVBaseBC<SaleDAO>::TPDVBaseBC;
};

using DataAccess = test::LocalDatabaseFixture;

TEST_F(DataAccess, NewSalesGetConsecutiveKeysAndTheirDefaults)
{
    // Fixes the clock the layer reads, so the VEN_DTHR default can be compared exactly, down to
    // the millisecond.
    ScopedClock clock(QDateTime(QDate(2026, 12, 12), QTime(21, 5, 7, 123)));
    SaleDAO dao;
    EXPECT_EQ(dao.InsertSale(QStringLiteral("A")), 1);
    EXPECT_EQ(dao.InsertSale(QStringLiteral("B")), 2);

    // The set was registered as "Venda", so this lowercase lookup finding it shows that record-set
    // names match regardless of case.
    dao.FilterById(QStringLiteral("venda"), 1);
    ASSERT_EQ(dao.m_venda->RecordCount(), 1);
    const TTavoRow& row = dao.m_venda->Current();
    EXPECT_EQ(row.AsString(QStringLiteral("VEN_EAN")), QStringLiteral("A"));
    EXPECT_EQ(row.AsString(QStringLiteral("VEN_ONLINE")), QStringLiteral("N"));
    EXPECT_EQ(row.AsString(QStringLiteral("VEN_IMPRESSA")), QStringLiteral("N"));
    EXPECT_EQ(row.AsString(QStringLiteral("VEN_TIPO")), QStringLiteral("N/D"));
    EXPECT_TRUE(row.AsBoolean(QStringLiteral("VEN_RELATORIO")));
    EXPECT_TRUE(row.AsCurrency(QStringLiteral("VEN_VALOR")).isZero());
    // The default moment is stored as local-clock text with milliseconds: the fixed 21:05:07.123
    // comes back as "2026-12-12 21:05:07.123".
    EXPECT_EQ(row.AsString(QStringLiteral("VEN_DTHR")), QStringLiteral("2026-12-12 21:05:07.123"));
}

TEST_F(DataAccess, MomentGivenInUniversalTimeIsStoredOnTheLocalClock)
{
    const QDateTime soldAt(QDate(2026, 12, 12), QTime(21, 5, 7, 123));
    // A UTC QDateTime bound as a parameter is converted back to local time before it becomes text,
    // so it reads the same as the local value it came from.
    EXPECT_EQ(TPDVDatabase::Connection().scalar(QStringLiteral("SELECT ?"), {soldAt.toUTC()}).toString(),
              QStringLiteral("2026-12-12 21:05:07.123"));
}

TEST_F(DataAccess, CashControlsGetDistinctGlobalIdentifiers)
{
    SaleDAO dao;
    QSet<QString> ids;
    for (int i = 0; i < 2; ++i) {
        dao.OpenEmpty(dao.m_controle);
        TTavoRow& row = dao.m_controle->Insert();
        row.Set(QStringLiteral("CAC_POV_ID"), 1);
        row.Set(QStringLiteral("CAC_EVE_ID"), 1);
        dao.m_controle->Post();
        const QString id = row.AsString(QStringLiteral("CAC_CONTROLE_ID"));
        // The control ID is generated at Post as 32 lowercase hex digits; the second loop and the
        // set size of 2 show that two posts never share one.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(id).hasMatch()) << id.toStdString();
        EXPECT_EQ(row.AsString(QStringLiteral("CAC_ONLINE")), QStringLiteral("N"));
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 2);
}

TEST_F(DataAccess, RecordSetErrorsNameTheProblem)
{
    SaleDAO dao;
    struct Case { std::function<void()> call; const char* message; };
    // Both an unknown name and a null name give the same message as an unregistered set; a set
    // that exists but has no key gives the other message.
    const Case cases[] = {
        {[&] { dao.FilterById(QStringLiteral("NaoExiste"), 1); }, "Nenhum DataSet foi informado para filtragem!"},
        {[&] { dao.FilterById(nullptr, 1); }, "Nenhum DataSet foi informado para filtragem!"},
        {[&] { dao.FilterById(QStringLiteral("SemChave"), 1); },
         "Nenhum campo foi definido como chave em seu DataSet!"},
        {[&] { dao.OpenEmpty(QStringLiteral("SemChave")); }, "Nenhum campo foi definido como chave em seu DataSet!"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "expected: " << c.message;
        } catch (const ETavoBaseDAOException& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

TEST_F(DataAccess, RolledBackTransactionLeavesNothing)
{
    SaleDAO dao;
    // Any exception inside the lambda rolls back both inserts and is rethrown as the given class.
    EXPECT_THROW(RunInTransaction<EPDVBaseBCException>(dao.Connection(),
                                                       [&] {
                                                           dao.InsertSale(QStringLiteral("A"));
                                                           dao.InsertSale(QStringLiteral("B"));
                                                           throw std::runtime_error("falha no meio");
                                                       }),
                 EPDVBaseBCException);
    dao.FetchAll(dao.m_venda);
    EXPECT_TRUE(dao.m_venda->IsEmpty());
    // The rolled-back inserts did not use up keys 1 and 2, so the next sale gets 1 again.
    EXPECT_EQ(dao.InsertSale(QStringLiteral("C")), 1);
}

TEST_F(DataAccess, FailureInsideTransactionIsRaisedAsTheLayersClassWithTheDriverMessage)
{
    SaleDAO dao;
    dao.InsertSale(QStringLiteral("A"));
    try {
        RunInTransaction<EPDVEventoBCException>(dao.Connection(), [&] {
            dao.InsertSale(QStringLiteral("B"));
            // VEN_ID 1 already belongs to sale A, and the other NOT NULL columns are missing; the
            // driver's NOT NULL message is carried into the EPDVEventoBCException, and sale B is
            // rolled back with it.
            dao.Connection().exec(QStringLiteral("INSERT INTO VENDA (VEN_ID) VALUES (1)"));
        });
        FAIL();
    } catch (const EPDVEventoBCException& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("NOT NULL"))) << e.message().toStdString();
    }
    dao.FetchAll(dao.m_venda);
    EXPECT_EQ(dao.m_venda->RecordCount(), 1);
}

TEST_F(DataAccess, ComponentFreesOnlyTheDataModuleItOwns)
{
    auto* shared = new SaleDAO;
    {
        // The false flag means the component borrows the module, so leaving this scope must not
        // delete shared, which the insert after it confirms.
        SaleBC borrowed(shared, false);
        EXPECT_EQ(&borrowed.GetPersistence(), shared);
    }
    EXPECT_NO_THROW(shared->InsertSale(QStringLiteral("ainda vivo")));
    SaleBC owner(shared, true); // freed with the component (checked by the sanitizer build)

    // A component with no data module throws only when its persistence is asked for, not when it
    // is built.
    SaleBC none(nullptr, false);
    try {
        none.GetPersistence();
        FAIL();
    } catch (const ETavoBaseBCException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Persistence does not exist!"));
    }
}

TEST_F(DataAccess, TwoThreadsWritingAtOnceLoseNothingAndShareNoKey)
{
    TPDVDatabase::Connection(); // schema in place before the writers start
    constexpr int PerThread = 60;
    std::atomic<int> failures{0};
    auto writer = [&](QChar prefix) {
        try {
            SaleDAO dao;
            for (int i = 0; i < PerThread; ++i) {
                // Each transaction inserts two rows; if writers interleaved, keys or pairs would
                // split across threads.
                RunInTransaction<EPDVBaseBCException>(dao.Connection(), [&] {
                    dao.InsertSale(QStringLiteral("%1-%2-a").arg(prefix).arg(i));
                    dao.InsertSale(QStringLiteral("%1-%2-b").arg(prefix).arg(i));
                });
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            ++failures;
        }
    };
    std::thread first(writer, QLatin1Char('x'));
    std::thread second(writer, QLatin1Char('y'));
    first.join();
    second.join();
    ASSERT_EQ(failures.load(), 0);

    SaleDAO dao;
    const auto rows = dao.Connection().rows(QStringLiteral("SELECT VEN_ID, VEN_EAN FROM VENDA ORDER BY VEN_ID"));
    ASSERT_EQ(rows.size(), size_t(4 * PerThread));
    // Two threads with 60 transactions of two rows each give 240 rows, keyed 1 to 240 with no gaps
    // and no repeats.
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].value(QStringLiteral("VEN_ID")).toLongLong(), qint64(i + 1));
    // Each transaction's two rows are adjacent: no interleaving.
    for (size_t i = 0; i < rows.size(); i += 2) {
        const QString a = rows[i].value(QStringLiteral("VEN_EAN")).toString();
        const QString b = rows[i + 1].value(QStringLiteral("VEN_EAN")).toString();
        // Dropping the last character turns "x-7-a" and "x-7-b" both into "x-7-", so adjacent rows
        // must come from the same transaction.
        EXPECT_EQ(a.chopped(1), b.chopped(1)) << a.toStdString() << " / " << b.toStdString();
    }
}

} // namespace
