#include "framework/platform/Tavo.SingleInstance.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using tavo::TSingleInstance;

namespace {

// Whether a separate process can take the lock: the child opens the lock file
// itself, as a second start of the program would.
bool secondProcessAcquires(const QString& folder)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        TSingleInstance other(QStringLiteral("TavoPDV"), folder);
        ::_exit(other.TryAcquire() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(SingleInstance, SecondProcessIsRefusedWhileTheFirstRuns)
{
    QTemporaryDir folder;
    TSingleInstance first(QStringLiteral("TavoPDV"), folder.path());
    ASSERT_TRUE(first.TryAcquire());
    EXPECT_FALSE(secondProcessAcquires(folder.path()));

    first.Release();
    EXPECT_TRUE(secondProcessAcquires(folder.path())) << "after the first ends, a new start succeeds";
}

TEST(SingleInstance, LockOfAProcessThatDiedIsFree)
{
    QTemporaryDir folder;
    const pid_t pid = ::fork();
    if (pid == 0) {
        TSingleInstance crashed(QStringLiteral("TavoPDV"), folder.path());
        crashed.TryAcquire();
        ::_exit(0); // ends without releasing
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    TSingleInstance next(QStringLiteral("TavoPDV"), folder.path());
    EXPECT_TRUE(next.TryAcquire());
}

} // namespace
