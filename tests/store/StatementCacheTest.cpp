/*
 * Tests the statement cache of sql::Connection, where cached(text) lends out a prepared statement
 * that returns to the cache when the CachedStatement goes out of scope. The checks are that the
 * same text gets the same statement back, reset and unbound; that a text still lent out gets a
 * separate statement; that a failed run leaves the cached one usable; and that more texts than
 * StatementCacheSize still run while a held statement stays valid.
 */
#include "framework/Tavo.Sql.h"
#include "support/LocalDatabaseFixture.h"

using namespace tavo;

namespace {

// The statement cache of a connection: a text is compiled once and lent out
// again; a text already lent out, a failed statement and a full cache never
// change what a statement reads or writes.
class StatementCache : public test::LocalDatabaseFixture {
protected:
    void SetUp() override
    {
        LocalDatabaseFixture::SetUp();
        // A fresh file with no key, holding rows 1 to 3 named n1 to n3.
        m_db = std::make_unique<sql::Connection>(filePath(QStringLiteral("cache.db")), sql::Connection::Options{});
        m_db->exec(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, NOME TEXT NOT NULL)"));
        for (int id = 1; id <= 3; ++id)
            m_db->exec(QStringLiteral("INSERT INTO T (ID, NOME) VALUES (?, ?)"), {id, QStringLiteral("n%1").arg(id)});
    }
    void TearDown() override
    {
        // The connection is closed before the base teardown runs.
        m_db.reset();
        LocalDatabaseFixture::TearDown();
    }

    std::unique_ptr<sql::Connection> m_db;
};

TEST_F(StatementCache, ATextIsCompiledOnceAndLentOutAgainUnbound)
{
    const QString text = QStringLiteral("SELECT NOME FROM T WHERE ID = ?");
    const sql::Statement* first = nullptr;
    {
        sql::CachedStatement statement = m_db->cached(text);
        // The address is kept to check that the next loan returns the same object.
        first = &*statement;
        statement->bind(1, 2);
        ASSERT_TRUE(statement->step());
        EXPECT_EQ(statement->value(0).toString(), QStringLiteral("n2"));
    } // returned half-read: reset and unbound
    sql::CachedStatement again = m_db->cached(text);
    EXPECT_EQ(&*again, first) << "the same prepared statement";
    // With the parameter unbound it reads as NULL, and ID = NULL matches no row.
    EXPECT_FALSE(again->step()) << "no value left bound from the last use";
}

TEST_F(StatementCache, ATextInUseFurtherUpGetsAStatementOfItsOwn)
{
    const QString text = QStringLiteral("SELECT ID FROM T WHERE ID >= ? ORDER BY ID");
    QStringList pairs;
    sql::CachedStatement outer = m_db->cached(text);
    outer->bind(1, 2);
    while (outer->step()) {
        // The same text while the outer statement is still reading.
        for (const auto& row : m_db->rows(text, {outer->value(0)}))
            pairs << QStringLiteral("%1:%2").arg(outer->value(0).toInt()).arg(row.value(QStringLiteral("ID")).toInt());
    }
    // Each outer row is paired with the inner rows, and the outer reading carries on undisturbed:
    // 2 finds 2 and 3, then 3 finds 3.
    EXPECT_EQ(pairs, (QStringList{"2:2", "2:3", "3:3"}));
}

TEST_F(StatementCache, AFailedStatementLeavesTheCachedOneUsable)
{
    const QString insert = QStringLiteral("INSERT INTO T (ID, NOME) VALUES (?, ?)");
    // A duplicate key, then a NULL in the NOT NULL column; the next run of the same text still
    // inserts one row.
    EXPECT_THROW(m_db->exec(insert, {1, QStringLiteral("repetido")}), sql::SqlException);
    EXPECT_THROW(m_db->exec(insert, {4, QVariant()}), sql::SqlException);
    EXPECT_EQ(m_db->exec(insert, {4, QStringLiteral("n4")}), 1);
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT GROUP_CONCAT(NOME) FROM T")).toString(), QStringLiteral("n1,n2,n3,n4"));
}

TEST_F(StatementCache, MoreTextsThanTheCacheHoldsStillRunAndHeldOnesStay)
{
    // Held across twice the cache's capacity of distinct texts; it must still count the three
    // rows.
    sql::CachedStatement held = m_db->cached(QStringLiteral("SELECT COUNT(*) FROM T"));
    for (int i = 0; i < sql::Connection::StatementCacheSize * 2; ++i)
        EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT ID + %1 FROM T WHERE ID = 1").arg(i)).toInt(), 1 + i);
    ASSERT_TRUE(held->step());
    EXPECT_EQ(held->value(0).toInt(), 3);
}

} // namespace
