// A page damaged deep inside a file whose structure is whole: the file opens,
// and the read that meets the page fails with a message that names the file
// and says it is damaged, the engine's detail after it.
#include "framework/Tavo.Sql.h"
#include "support/LocalDatabaseFixture.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace tavo;

namespace {

class DamagedPage : public test::LocalDatabaseFixture {};

TEST_F(DamagedPage, TheReadThatMeetsItNamesTheDamagedFile)
{
    const QString path = filePath(QStringLiteral("historico.db"));
    sql::Connection::Options options;
    options.key = "chave";
    {
        sql::Connection db(path, options);
        db.exec(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, NOME TEXT NOT NULL)"));
        sql::Transaction transaction(db);
        for (int id = 1; id <= 3000; ++id)
            db.exec(QStringLiteral("INSERT INTO T (ID, NOME) VALUES (?, ?)"), {id, QString(200, QLatin1Char('n'))});
        transaction.commit();
    }
    // One page in the middle of the rows, far from the first and the last.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 pages = file.size() / 4096;
    ASSERT_GT(pages, 100);
    ASSERT_TRUE(file.seek((pages / 2) * 4096 + 100));
    file.write(QByteArray(1000, '\x5A'));
    file.close();

    sql::Connection db(path, options);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT NOME FROM T WHERE ID = 1")).toString().size(), 200)
        << "the pages around the damage still read";
    try {
        db.scalar(QStringLiteral("SELECT SUM(LENGTH(NOME)) FROM T"));
        FAIL() << "a damaged page must not read as data";
    } catch (const sql::SqlException& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("O arquivo de banco de dados \"%1\" está danificado")
                                               .arg(QDir::toNativeSeparators(path))))
            << e.message().toStdString();
        EXPECT_FALSE(e.message().section(QStringLiteral("Detalhe: "), 1).isEmpty()) << "the engine's detail follows";
    }
}

} // namespace
