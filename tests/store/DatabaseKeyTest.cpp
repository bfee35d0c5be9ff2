// The local database's key: derived from the built-in password once per
// process and file, given to the connections of every thread; the file stays
// the one the password opens.
#include "store/Tavo.PDV.Database.h"
#include "support/LocalDatabaseFixture.h"

#include <QFile>
#include <QThreadPool>
#include <thread>
#include <vector>

using namespace tavo;

namespace {

class DatabaseKey : public test::LocalDatabaseFixture {
protected:
    void TearDown() override
    {
        TPDVDatabase::Reset();
        LocalDatabaseFixture::TearDown();
    }

    // A file keyed with `key`, as a release before this one (or another
    // program) left it: one table with one row, closed.
    static void writeFile(const QByteArray& key, const QString& nota)
    {
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(TPDVDatabase::DatabasePath() + QLatin1String(suffix));
        sql::Connection::Options options;
        options.key = key;
        sql::Connection db(TPDVDatabase::DatabasePath(), options);
        db.exec(QStringLiteral("CREATE TABLE NOTAS (NOTA TEXT NOT NULL)"));
        db.exec(QStringLiteral("INSERT INTO NOTAS VALUES (?)"), {nota});
    }

    static QStringList notas(sql::Connection& db)
    {
        QStringList texts;
        for (const auto& row : db.rows(QStringLiteral("SELECT NOTA FROM NOTAS ORDER BY NOTA")))
            texts << row.value(QStringLiteral("NOTA")).toString();
        return texts;
    }

    // What each of `count` threads reads through its own connection, in
    // thread order; a failure is read as its message.
    static std::vector<QStringList> readOnThreads(int count)
    {
        std::vector<QStringList> read(static_cast<size_t>(count));
        std::vector<std::thread> threads;
        for (int t = 0; t < count; ++t)
            threads.emplace_back([&read, t] {
                try {
                    read[static_cast<size_t>(t)] = notas(TPDVDatabase::Connection());
                } catch (const std::exception& e) {
                    read[static_cast<size_t>(t)] = {QString::fromUtf8(e.what())};
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        return read;
    }
};

TEST_F(DatabaseKey, FileOfAnEarlierReleaseOpensOnEveryThreadAndStaysThePasswordsFile)
{
    writeFile(TPDVDatabase::Password(), QStringLiteral("antes"));
    // Written on one thread while others read and write through their own connections.
    TPDVDatabase::Connection().exec(QStringLiteral("INSERT INTO NOTAS VALUES ('principal')"));
    std::thread writer([] { TPDVDatabase::Connection().exec(QStringLiteral("INSERT INTO NOTAS VALUES ('fundo')")); });
    writer.join();
    for (const QStringList& read : readOnThreads(4))
        EXPECT_EQ(read, (QStringList{QStringLiteral("antes"), QStringLiteral("fundo"), QStringLiteral("principal")}));

    // Closed, the file still opens with the password alone, and holds everything.
    TPDVDatabase::Reset();
    sql::Connection::Options options;
    options.key = TPDVDatabase::Password();
    sql::Connection direct(TPDVDatabase::DatabasePath(), options);
    EXPECT_EQ(notas(direct), (QStringList{QStringLiteral("antes"), QStringLiteral("fundo"), QStringLiteral("principal")}));
    EXPECT_EQ(direct.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
}

TEST_F(DatabaseKey, NewFileIsThePasswordsFileAndOpensOnOtherThreads)
{
    // The first connection makes the file (the schema steps write it).
    TPDVDatabase::Connection().exec(QStringLiteral("CREATE TABLE NOTAS (NOTA TEXT NOT NULL)"));
    TPDVDatabase::Connection().exec(QStringLiteral("INSERT INTO NOTAS VALUES ('nova')"));
    for (const QStringList& read : readOnThreads(3))
        EXPECT_EQ(read, QStringList{QStringLiteral("nova")});

    TPDVDatabase::Reset();
    sql::Connection::Options options;
    options.key = TPDVDatabase::Password();
    sql::Connection direct(TPDVDatabase::DatabasePath(), options);
    EXPECT_EQ(notas(direct), QStringList{QStringLiteral("nova")});
    sql::Connection::Options wrong;
    wrong.key = "outra senha";
    EXPECT_THROW(sql::Connection(TPDVDatabase::DatabasePath(), wrong), sql::SqlException);
}

TEST_F(DatabaseKey, FilePutInPlaceOfAnotherOpensWithItsOwnSalt)
{
    writeFile(TPDVDatabase::Password(), QStringLiteral("primeiro"));
    EXPECT_EQ(notas(TPDVDatabase::Connection()), QStringList{QStringLiteral("primeiro")});
    TPDVDatabase::Reset();
    // A copy kept elsewhere (another salt) put back in place of the file.
    writeFile(TPDVDatabase::Password(), QStringLiteral("segundo"));
    EXPECT_EQ(notas(TPDVDatabase::Connection()), QStringList{QStringLiteral("segundo")});
    for (const QStringList& read : readOnThreads(2))
        EXPECT_EQ(read, QStringList{QStringLiteral("segundo")});
}

TEST_F(DatabaseKey, FileOfAnotherKeyIsRefusedEveryTimeOnEveryThread)
{
    const struct {
        const char* kind;
        QByteArray key;
    } cases[] = {{"another password", "outra senha"}, {"no key (plaintext)", QByteArray()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        TPDVDatabase::Reset();
        writeFile(c.key, QStringLiteral("alheia"));
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                TPDVDatabase::Connection();
                ADD_FAILURE() << "a file of another key must not open (attempt " << attempt << ")";
            } catch (const EPDVDatabaseException& e) {
                EXPECT_TRUE(e.message().contains(TPDVDatabase::DatabasePath())) << e.message().toStdString();
                EXPECT_TRUE(e.message().contains(QStringLiteral("file is encrypted or is not a database")))
                    << e.message().toStdString();
            }
        }
        for (const QStringList& read : readOnThreads(2))
            EXPECT_TRUE(read.value(0).contains(QStringLiteral("is not a database"))) << read.join(u' ').toStdString();
    }
    // The program's own file opens again afterwards.
    TPDVDatabase::Reset();
    writeFile(TPDVDatabase::Password(), QStringLiteral("nossa"));
    EXPECT_EQ(notas(TPDVDatabase::Connection()), QStringList{QStringLiteral("nossa")});
}

TEST_F(DatabaseKey, KeyPreparedAheadOpensTheFile)
{
    // Nothing to prepare for a missing file; the file made afterwards opens.
    TPDVDatabase::PrepareKey();
    QThreadPool::globalInstance()->waitForDone();
    writeFile(TPDVDatabase::Password(), QStringLiteral("preparada"));
    TPDVDatabase::PrepareKey();
    EXPECT_EQ(notas(TPDVDatabase::Connection()), QStringList{QStringLiteral("preparada")});
    QThreadPool::globalInstance()->waitForDone();
}

} // namespace
