/*
 * Tests the process-wide logger against a temporary program folder. With no properties file it
 * writes a default one that points at an absolute Logs/Logs.txt, and an existing file is read and
 * left unchanged. Each record is one line with timestamp, level, logger name, thread id and
 * message. The tests also check rolling by size with a fixed number of backups, whole lines from
 * concurrent writers, and that an unwritable or removed log never throws into the caller.
 * ResetLogger makes the logger read its configuration again.
 */
#include "framework/Tavo.Logger.h"
#include "support/QtPrinting.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <unistd.h>

namespace tavo {
namespace {

class LoggerTest : public ::testing::Test {
protected:
    // A fresh folder for each test; the configuration and log files are expected inside it.
    test::TempProgramFolder folder;

    // Splits on newlines and drops the empty piece after the final newline, so the count equals
    // the number of records.
    QStringList logLines(const QString& name = QStringLiteral("Logs/Logs.txt")) const
    {
        QString text = QString::fromUtf8(folder.read(name));
        QStringList lines = text.split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
};

TEST_F(LoggerTest, MissingConfigurationIsWrittenWithTheAbsoluteLogPath)
{
    Logger().Info(QStringLiteral("primeira linha"));

    const QString logFile = folder.file(QStringLiteral("Logs/Logs.txt"));
    ASSERT_TRUE(QFileInfo(logFile).isAbsolute());
    EXPECT_TRUE(QFileInfo(folder.file(QStringLiteral("Logs"))).isDir());
    // The default sets level ALL, a rolling file at the absolute path, 2 MB files with nine
    // backups, and the one-line pattern that the other tests parse.
    EXPECT_EQ(QString::fromUtf8(folder.read(QStringLiteral("Logs.properties"))),
              QStringLiteral("log4d.debug=TRUE\n"
                             "log4d.loggerFactory=TLogDefaultLoggerFactory\n"
                             "log4d.rootLogger=ALL,ROOT\n"
                             "log4d.appender.ROOT=TLogRollingFileAppender\n"
                             "log4d.appender.ROOT.append=TRUE\n"
                             "log4d.appender.ROOT.fileName=")
                  + logFile
                  + QStringLiteral("\n"
                                   "log4d.appender.ROOT.errorHandler=TLogOnlyOnceErrorHandler\n"
                                   "log4d.appender.ROOT.layout=TLogPatternLayout\n"
                                   "log4d.appender.ROOT.layout.dateFormat=yyyy-mm-dd hh:MM:ss,zzz\n"
                                   "log4d.appender.ROOT.layout.pattern=%d [%p] %c (%t) - %m%n\n"
                                   "log4d.appender.ROOT.maxBackupIndex=9\n"
                                   "log4d.appender.ROOT.maxFileSize=2MB\n"));
    EXPECT_EQ(LoggerFileName(), logFile);
}

TEST_F(LoggerTest, EachRecordIsOneLineWithDateLevelLoggerThreadAndMessage)
{
    Logger().Info(QStringLiteral("TPDVPrincipalView.Synchronize: sem rede"));
    Logger().Error(QStringLiteral("Falha de impressão"));
    Logger().Debug(QStringLiteral("detalhe"));

    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 3);
    // The logger name is fixed and every message gets a "Log | Message:" prefix; the thread id is
    // the digits in parentheses.
    const QRegularExpression pattern(
        QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} \[(INFO|ERROR|DEBUG)\] Log4D \(\d+\) - (.*)$)"));
    const QStringList levels = {"INFO", "ERROR", "DEBUG"};
    const QStringList messages = {"Log | Message:TPDVPrincipalView.Synchronize: sem rede",
                                  "Log | Message:Falha de impressão", "Log | Message:detalhe"};
    for (int i = 0; i < 3; ++i) {
        const auto m = pattern.match(lines.at(i));
        ASSERT_TRUE(m.hasMatch()) << lines.at(i).toStdString();
        EXPECT_EQ(m.captured(1), levels.at(i));
        EXPECT_EQ(m.captured(2), messages.at(i));
    }
}

TEST_F(LoggerTest, ExistingConfigurationIsHonoured)
{
    // A partial configuration: ERROR threshold, a relative file in another folder, and 8 KB files
    // with two backups.
    folder.write(QStringLiteral("Logs.properties"),
                 "log4d.rootLogger=ERROR,ROOT\n"
                 "log4d.appender.ROOT.fileName=suporte/terminal.log\n"
                 "log4d.appender.ROOT.maxFileSize=8KB\n"
                 "log4d.appender.ROOT.maxBackupIndex=2\n");
    const QByteArray configuration = folder.read(QStringLiteral("Logs.properties"));

    Logger().Info(QStringLiteral("informação não registrada"));
    Logger().Error(QStringLiteral("erro registrado"));

    EXPECT_EQ(folder.read(QStringLiteral("Logs.properties")), configuration);
    // Nothing goes to the default path, and the INFO record falls below the threshold.
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("Logs/Logs.txt"))));
    const QStringList lines = logLines(QStringLiteral("suporte/terminal.log"));
    ASSERT_EQ(lines.size(), 1);
    // The thread id is taken from the line itself, so only the fixed text around it is checked.
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("[ERROR] Log4D (") + lines.first().section('(', 1).section(')', 0, 0)
                                       + QStringLiteral(") - Log | Message:erro registrado")));

    // 400 records of about 260 bytes come to roughly 100 KB, far beyond three 8 KB files, so
    // rolling must happen and older backups beyond index 2 are dropped.
    const QString line(200, QLatin1Char('x'));
    for (int i = 0; i < 400; ++i)
        Logger().Error(line);
    const QStringList files = QDir(folder.file(QStringLiteral("suporte"))).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{"terminal.1.log", "terminal.2.log", "terminal.log"}));
    for (const QString& name : files)
        EXPECT_LE(QFileInfo(folder.file("suporte/" + name)).size(), 8 * 1024);
}

TEST_F(LoggerTest, RollsOverAtTwoMegabytesByDefaultKeepingNineBackups)
{
    // Each record is about 1060 bytes, so 22500 records make roughly 23 MB against ten 2 MB files.
    const QString line(1000, QLatin1Char('r'));
    // Somewhat more than ten full files.
    for (int i = 0; i < 22500; ++i)
        Logger().Info(line);

    const QStringList files = QDir(folder.file(QStringLiteral("Logs"))).entryList(QDir::Files, QDir::Name);
    QStringList expected = {"Logs.txt"};
    for (int i = 1; i <= 9; ++i)
        expected.append(QStringLiteral("Logs.%1.txt").arg(i));
    expected.sort();
    EXPECT_EQ(files, expected);
    const qint64 limit = 2 * 1024 * 1024;
    for (int i = 1; i <= 9; ++i) {
        const qint64 size = QFileInfo(folder.file(QStringLiteral("Logs/Logs.%1.txt").arg(i))).size();
        EXPECT_LE(size, limit);
        // Every backup must be nearly full; the 1200 bytes of slack allow for about one record
        // left out at each roll.
        EXPECT_GT(size, limit - 1200);
    }
}

TEST_F(LoggerTest, ThreeThreadsWriteWholeLines)
{
    constexpr int perThread = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < perThread; ++i)
                Logger().Info(QStringLiteral("thread %1 linha %2 ").arg(t).arg(i) + QString(100, QLatin1Char('a' + t)));
        });
    }
    for (auto& thread : threads)
        thread.join();

    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 3 * perThread);
    const QRegularExpression pattern(QStringLiteral(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} \[INFO\] Log4D \(\d+\) - Log \| Message:thread (\d) linha \d+ ([abc])+$)"));
    int counts[3] = {0, 0, 0};
    for (const QString& line : lines) {
        const auto m = pattern.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        const int t = m.captured(1).toInt();
        // The filler letter must belong to the thread named earlier in the same line.
        EXPECT_EQ(m.captured(2), QString(QLatin1Char('a' + t)));
        ++counts[t];
    }
    EXPECT_EQ(counts[0], perThread);
    EXPECT_EQ(counts[1], perThread);
    EXPECT_EQ(counts[2], perThread);
}

TEST_F(LoggerTest, LineFromAWorkerThreadCarriesThatThreadsId)
{
    // On Linux the main thread's id equals the process id; only a line
    // written by another thread tells the two apart.
    pid_t workerId = 0;
    std::thread worker([&workerId] {
        // gettid gives the kernel id of this thread, which its log line is expected to show.
        workerId = ::gettid();
        Logger().Error(QStringLiteral("TSynchronizeThread.Execute: sem conexão"));
    });
    worker.join();
    Logger().Info(QStringLiteral("principal"));

    ASSERT_NE(workerId, ::getpid());
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2);
    const QRegularExpression thread(QStringLiteral(R"(\] Log4D \((\d+)\) - )"));
    EXPECT_EQ(thread.match(lines.at(0)).captured(1).toLongLong(), workerId) << lines.at(0).toStdString();
    // The main thread's line must show its own id.
    EXPECT_EQ(thread.match(lines.at(1)).captured(1).toLongLong(), ::gettid()) << lines.at(1).toStdString();
}

TEST_F(LoggerTest, UnwritableLogNeverBreaksTheCaller)
{
    // A plain file where the configured path needs a folder makes the log impossible to create.
    folder.write(QStringLiteral("bloqueio"), "um arquivo, não uma pasta");
    folder.write(QStringLiteral("Logs.properties"), "log4d.appender.ROOT.fileName=bloqueio/Logs.txt\n");

    EXPECT_NO_THROW(Logger().Error(QStringLiteral("sem onde gravar")));
    EXPECT_NO_THROW(Logger().Info(QStringLiteral("de novo")));
    // When the log cannot be opened, LoggerFileName gives an empty name.
    EXPECT_EQ(LoggerFileName(), QString());

    // Once support fixes the configuration, the next start logs again.
    folder.write(QStringLiteral("Logs.properties"), "log4d.appender.ROOT.fileName=Logs/Logs.txt\n");
    // ResetLogger stands in for a restart, so the next Logger call reads the corrected properties.
    ResetLogger();
    Logger().Info(QStringLiteral("voltou"));
    ASSERT_EQ(logLines().size(), 1);
    EXPECT_TRUE(logLines().first().endsWith(QStringLiteral("Log | Message:voltou")));
}

TEST_F(LoggerTest, FileRemovedWhileRunningDoesNotBreakTheCaller)
{
    Logger().Info(QStringLiteral("antes"));
    // The folder is deleted under an open log, and the next write must not throw.
    QDir(folder.file(QStringLiteral("Logs"))).removeRecursively();
    EXPECT_NO_THROW(Logger().Info(QStringLiteral("depois")));
}

} // namespace
} // namespace tavo
