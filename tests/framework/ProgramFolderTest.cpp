/*
 * Tests how the program's data folder is chosen. A non-blank override wins; otherwise an
 * executable under /usr or /usr/local uses the user's data folder, and anything else uses the
 * executable's own folder. The table drives choose with a situation made of executable folder,
 * override, XDG_DATA_HOME and home, and checks the created flag it reports. The fixture then
 * checks path and file against the TAVO_PDV_HOME variable and set, and verifies the permission
 * bits of the folders involved.
 */
#include "framework/Tavo.ProgramFolder.h"
#include "support/QtPrinting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tavo {
namespace {

struct FolderCase {
    const char* what;
    ProgramFolder::Situation situation;
    QString expected;
    bool created;
};

TEST(ProgramFolderTest, ChoosesTheUsersFolderForAnInstalledProgramAndTheExecutablesOtherwise)
{
    const QString home = QStringLiteral("/home/caixa");
    // Paths are cleaned, so a trailing slash is dropped and /var/lib/tavo/../pdv becomes
    // /var/lib/pdv. A relative XDG_DATA_HOME falls back to home/.local/share. The /usr rule
    // matches whole folders, so /usrx counts as not installed.
    const FolderCase cases[] = {
        {"installed, no XDG_DATA_HOME", {QStringLiteral("/usr/bin"), {}, {}, home},
         QStringLiteral("/home/caixa/.local/share/tavo-pdv"), true},
        {"installed under /usr/local", {QStringLiteral("/usr/local/bin"), {}, {}, home},
         QStringLiteral("/home/caixa/.local/share/tavo-pdv"), true},
        {"installed, XDG_DATA_HOME set", {QStringLiteral("/usr/bin"), {}, QStringLiteral("/srv/dados/"), home},
         QStringLiteral("/srv/dados/tavo-pdv"), true},
        {"installed, relative XDG_DATA_HOME is ignored", {QStringLiteral("/usr/bin"), {}, QStringLiteral("dados"), home},
         QStringLiteral("/home/caixa/.local/share/tavo-pdv"), true},
        {"build folder", {QStringLiteral("/work/tavo/build/src"), {}, QStringLiteral("/srv/dados"), home},
         QStringLiteral("/work/tavo/build/src"), false},
        {"copied folder whose name starts like /usr", {QStringLiteral("/usrx/tavo/"), {}, {}, home},
         QStringLiteral("/usrx/tavo"), false},
        {"override beats the installed rule", {QStringLiteral("/usr/bin"), QStringLiteral("/var/lib/tavo"), {}, home},
         QStringLiteral("/var/lib/tavo"), true},
        {"override beats the executable's folder", {QStringLiteral("/opt/tavo"), QStringLiteral("/var/lib/tavo/../pdv"), {}, home},
         QStringLiteral("/var/lib/pdv"), true},
        {"blank override is no override", {QStringLiteral("/usr/bin"), QStringLiteral("  "), {}, home},
         QStringLiteral("/home/caixa/.local/share/tavo-pdv"), true},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The flag starts at the opposite of the expected value, so the check proves that choose
        // wrote it.
        bool created = !c.created;
        EXPECT_EQ(ProgramFolder::choose(c.situation, &created), c.expected);
        EXPECT_EQ(created, c.created);
    }
    // A relative override is taken from the working folder.
    EXPECT_EQ(ProgramFolder::choose({QStringLiteral("/usr/bin"), QStringLiteral("pdv"), {}, home}),
              QDir::current().absoluteFilePath(QStringLiteral("pdv")));
}

// Restores the environment variable and the program's folder of the test program.
class ProgramFolderOverride : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The variable and the value given to set are process-wide, so both are cleared for the
        // next test.
        qunsetenv("TAVO_PDV_HOME");
        ProgramFolder::set({});
    }
    static mode_t Mode(const QString& folder)
    {
        struct stat info {};
        EXPECT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0) << folder.toStdString();
        // Keeps the permission bits, including setuid, setgid and sticky, and drops the file-type
        // bits.
        return info.st_mode & 07777;
    }
    QTemporaryDir m_dir;
};

TEST_F(ProgramFolderOverride, CreatesAMissingFolderForItsOwnerOnly)
{
    const QString folder = m_dir.filePath(QStringLiteral("dados/tavo-pdv"));
    qputenv("TAVO_PDV_HOME", QFile::encodeName(folder));
    // An empty set clears any earlier choice, so path() follows the variable.
    ProgramFolder::set({});
    EXPECT_EQ(ProgramFolder::path(), folder);
    EXPECT_EQ(ProgramFolder::file(QStringLiteral("TavoPDV.db")), folder + QStringLiteral("/TavoPDV.db"));
    ASSERT_TRUE(QFileInfo(folder).isDir());
    // The folder is created together with its missing parent, and is accessible to its owner only.
    EXPECT_EQ(Mode(folder), 0700u);
}

TEST_F(ProgramFolderOverride, KeepsTheModeOfAnExistingFolderAndSetWinsOverTheVariable)
{
    const QString folder = m_dir.filePath(QStringLiteral("compartilhada"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadGroup | QFile::ExeGroup));
    qputenv("TAVO_PDV_HOME", QFile::encodeName(folder));
    ProgramFolder::set({});
    EXPECT_EQ(ProgramFolder::path(), folder);
    EXPECT_EQ(Mode(folder), 0750u);

    // A path given to set wins over the variable, which is still set at this point.
    ProgramFolder::set(m_dir.path());
    EXPECT_EQ(ProgramFolder::path(), QDir::cleanPath(m_dir.path()));
    // Without either, the test program's own folder (a build, not /usr).
    qunsetenv("TAVO_PDV_HOME");
    ProgramFolder::set({});
    EXPECT_EQ(ProgramFolder::path(), QDir::cleanPath(QCoreApplication::applicationDirPath()));
}

} // namespace
} // namespace tavo
