// A disk that fills up while the terminal writes: the statement fails with a
// message that says the disk is full, where the database lives and that
// nothing stored was lost; what was committed before is whole and the failed
// transaction left nothing behind. The engine's page limit stands in for
// the full disk.
#include "framework/Tavo.Sql.h"
#include "framework/Tavo.Storage.h"
#include "support/LocalDatabaseFixture.h"

#include <QDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tavo;
using ::testing::HasSubstr;

namespace {

class DiskFull : public test::LocalDatabaseFixture {};

TEST_F(DiskFull, IsReportedWithItsPlaceAndNothingStoredIsLost)
{
    const QString path = filePath(QStringLiteral("TavoPDV.db"));
    sql::Connection::Options options;
    options.key = "chave";
    sql::Connection db(path, options);
    db.exec(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, NOME TEXT NOT NULL)"));
    db.exec(QStringLiteral("INSERT INTO T (ID, NOME) VALUES (1, 'guardado')"));
    // No page beyond those the file has: the next growth finds the disk full.
    const int pages = db.scalar(QStringLiteral("PRAGMA page_count")).toInt();
    db.scalar(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));

    QString message;
    try {
        sql::Transaction transaction(db);
        for (int id = 2; id <= 500; ++id)
            db.exec(QStringLiteral("INSERT INTO T (ID, NOME) VALUES (?, ?)"), {id, QString(500, QLatin1Char('n'))});
        transaction.commit();
        FAIL() << "the rows fitted";
    } catch (const sql::SqlException& e) {
        message = e.message();
        EXPECT_EQ(e.code(), 13); // SQLITE_FULL
    }
    const std::string text = message.toStdString();
    EXPECT_TRUE(IsDiskFullText(message)) << text;
    EXPECT_THAT(text, HasSubstr(QStringLiteral("O disco onde fica o banco de dados \"%1\" (pasta \"%2\") está cheio")
                                    .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(folder()))
                                    .toStdString()));
    EXPECT_THAT(text, HasSubstr("nada do que já estava gravado foi perdido"));
    EXPECT_THAT(text, HasSubstr("Detalhe: database or disk is full"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) || '|' || MIN(NOME) FROM T")).toString(),
              QStringLiteral("1|guardado"));
}

} // namespace
