/*
 * Checks that TSingleInstance lets only one process at a time hold the lock file for a name in a
 * folder. A second process is refused while the first holds it. It gets the lock after Release, or
 * after the holder's process ends without releasing. A lock file that cannot be opened is reported
 * with its system error, never as a running instance. Separate processes are made with fork, so
 * each child opens the lock file itself, and the child's exit code is the only answer the parent
 * reads.
 */
#include "framework/platform/Tavo.SingleInstance.h"

#include <QDir>
#include <cerrno>
#include <cstring>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/QtPrinting.h"

using tavo::TSingleInstance;

namespace {

// Whether a separate process can take the lock: the child opens the lock file
// itself, as a second start of the program would.
bool secondProcessAcquires(const QString& folder)
{
    // The child leaves through _exit, which skips atexit handlers, so the copied gtest and Qt
    // state is never torn down twice; exit code 0 means acquired and 1 means refused.
    const pid_t pid = ::fork();
    if (pid == 0) {
        TSingleInstance other(QStringLiteral("TavoPDV"), folder);
        ::_exit(other.TryAcquire() ? 0 : 1);
    }
    // Only a normal exit with code 0 counts as acquired; a child ended by a signal reads as
    // refused.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(SingleInstance, SecondProcessIsRefusedWhileTheFirstRuns)
{
    // Each test has its own temporary folder, so its lock file never meets a real instance or
    // another test's lock; the folder is removed when it goes out of scope.
    QTemporaryDir folder;
    TSingleInstance first(QStringLiteral("TavoPDV"), folder.path());
    ASSERT_TRUE(first.TryAcquire());
    EXPECT_FALSE(secondProcessAcquires(folder.path()));

    // Release must free the lock for other processes while the object still lives: the next child
    // acquires it with first still in scope.
    first.Release();
    EXPECT_TRUE(secondProcessAcquires(folder.path())) << "after the first ends, a new start succeeds";
}

TEST(SingleInstance, LockOfAProcessThatDiedIsFree)
{
    QTemporaryDir folder;
    const pid_t pid = ::fork();
    if (pid == 0) {
        TSingleInstance crashed(QStringLiteral("TavoPDV"), folder.path());
        // The result is ignored: the child exits holding the lock, as a crash would, and the lock
        // must go with the process.
        crashed.TryAcquire();
        ::_exit(0); // ends without releasing
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // waitpid has returned, so the holder has ended before the new instance tries.
    TSingleInstance next(QStringLiteral("TavoPDV"), folder.path());
    EXPECT_TRUE(next.TryAcquire());
}

TEST(SingleInstance, OnlyALockHeldByARunningInstanceReadsAsAlreadyRunning)
{
    QTemporaryDir folder;
    TSingleInstance first(QStringLiteral("TavoPDV"), folder.path());
    ASSERT_TRUE(first.TryAcquire());
    TSingleInstance second(QStringLiteral("TavoPDV"), folder.path());
    EXPECT_FALSE(second.TryAcquire());
    // A lock held by another instance is the only refusal that reads as HeldByAnother and gives
    // the already-running text.
    EXPECT_TRUE(second.HeldByAnother());
    EXPECT_EQ(second.RefusalText(),
              QStringLiteral("ATENÇÃO! O sistema já se encontra em execução! Impossível abrir outra instância."));

    // A lock file that cannot be opened is no running instance: the real reason is told.
    const QString missing = folder.filePath(QStringLiteral("sem-pasta"));
    // The folder does not exist, so opening the lock file fails with ENOENT; the expected text
    // embeds strerror for that errno, read in the local 8-bit encoding.
    TSingleInstance unopenable(QStringLiteral("TavoPDV"), missing);
    EXPECT_FALSE(unopenable.TryAcquire());
    EXPECT_FALSE(unopenable.HeldByAnother());
    EXPECT_EQ(unopenable.RefusalText(),
              QStringLiteral("ATENÇÃO! Não foi possível verificar se o sistema já se encontra em execução: não foi "
                             "possível abrir o arquivo de trava %1/TavoPDV.lock: %2. O sistema não será aberto.")
                  .arg(missing, QString::fromLocal8Bit(std::strerror(ENOENT))));

    // A lock path that is a folder: the same, never "already running".
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Pasta.lock")));
    // The folder Pasta.lock now sits where the lock file for the name Pasta would be, so opening
    // it fails with EISDIR.
    TSingleInstance folderLock(QStringLiteral("Pasta"), folder.path());
    EXPECT_FALSE(folderLock.TryAcquire());
    EXPECT_FALSE(folderLock.HeldByAnother());
    EXPECT_TRUE(folderLock.RefusalText().contains(QString::fromLocal8Bit(std::strerror(EISDIR))));
}

TEST(SingleInstance, WithoutARuntimeFolderTheSharedTemporaryLockIsPerUser)
{
    // The value is saved and put back at the end so later tests see the environment unchanged;
    // isNull tells "unset" apart from "set to empty".
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    const TSingleInstance fallback(QStringLiteral("TavoPDV"));
    // In the shared temporary folder the user id is part of the file name, so two users on one
    // machine do not block each other.
    EXPECT_EQ(fallback.LockPath(), QDir(QDir::tempPath()).filePath(QStringLiteral("TavoPDV-%1.lock").arg(::getuid())));

    QTemporaryDir own;
    qputenv("XDG_RUNTIME_DIR", own.path().toLocal8Bit());
    // With a runtime folder set, the lock goes there and carries no user id.
    EXPECT_EQ(TSingleInstance(QStringLiteral("TavoPDV")).LockPath(), QDir(own.path()).filePath(QStringLiteral("TavoPDV.lock")));
    if (runtime.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", runtime);
}

} // namespace
