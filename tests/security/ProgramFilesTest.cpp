// The terminal's data belongs to the program's user: every file and folder
// the program creates or rewrites is 0600/0700 whatever the creation mask it
// starts with, files an earlier version left open are tightened at start, and
// another account on the machine cannot read them.
#include "app/Tavo.ProgramFiles.h"
#include "app/Tavo.UpdateVersion.View.h"
#include "config/Tavo.PDV.Config.h"
#include "framework/Tavo.Logger.h"
#include "framework/Tavo.PrivateFiles.h"
#include "framework/Tavo.ProgramFolder.h"
#include "reportengine/Tavo.Report.Layout.h"
#include "sales/Tavo.PDV.Venda.Layouts.h"
#include "support/ScriptedMessageAppender.h"
#include "support/TerminalFixture.h"
#include "support/WaitUntil.h"
#include "ui/Tavo.Platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavo::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

// The mode bits of `path` (without following a link), -1 when it is missing.
int ModeOf(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return static_cast<int>(status.st_mode & 07777);
}

std::string Octal(int mode)
{
    return mode < 0 ? std::string("missing") : QStringLiteral("0%1").arg(mode, 3, 8, QLatin1Char('0')).toStdString();
}

// While alive, the process creates files as a program started with the usual
// creation mask 022 would, so that only the program's own modes protect them.
class CreationMask {
public:
    explicit CreationMask(mode_t mask) : m_before(::umask(mask)) {}
    ~CreationMask() { ::umask(m_before); }

private:
    mode_t m_before;
};

// Another account of the machine, for reading files as it; empty when none can
// be used (not running as root, no runuser), with the reason in `why`.
QString OtherAccount(QString* why)
{
    if (::geteuid() != 0) {
        *why = QStringLiteral("not running as root: no other account can be taken");
        return {};
    }
    if (QStandardPaths::findExecutable(QStringLiteral("runuser")).isEmpty()) {
        *why = QStringLiteral("runuser is not installed");
        return {};
    }
    if (::getpwnam("nobody") != nullptr)
        return QStringLiteral("nobody");
    // A machine without "nobody": an account of the test's own.
    const QString name = QStringLiteral("tavo-outro");
    if (::getpwnam(name.toLatin1().constData()) == nullptr &&
        QProcess::execute(QStringLiteral("useradd"), {QStringLiteral("--system"), QStringLiteral("--no-create-home"), name}) != 0) {
        *why = QStringLiteral("useradd could not make an account");
        return {};
    }
    return name;
}

// Whether `account` reads `path` (as "cat" run under its identity).
bool ReadsAs(const QString& account, const QString& path)
{
    QProcess cat;
    cat.start(QStringLiteral("runuser"), {QStringLiteral("-u"), account, QStringLiteral("--"), QStringLiteral("cat"), path});
    return cat.waitForFinished(30000) && cat.exitStatus() == QProcess::NormalExit && cat.exitCode() == 0;
}

QByteArray Png()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class ProgramFiles : public TerminalFixture {
protected:
    void SetUp() override
    {
        TerminalFixture::SetUp();
        // The folder as an installation has it: others may look inside.
        ASSERT_TRUE(QFile::setPermissions(folder(), QFileDevice::Permissions(0x7755)));
        TPlatform::Overrides overrides;
        overrides.startProgram = [this](const QString&, const QStringList&) {
            ++m_started;
            return true;
        };
        TPlatform::SetOverrides(overrides);
    }

    void TearDown() override
    {
        TPlatform::ResetOverrides();
        TerminalFixture::TearDown();
    }

    // Downloads the published installer through the update window and presses
    // "Instalar"; `beforeInstall` sees the folder between both.
    void DownloadAndInstall(const std::function<void()>& beforeInstall)
    {
        m_sim.PublishFile("/downloads/TavoPDV.exe", QByteArray(64 * 1024, 'x'));
        TTavoUpdateVersionView view(QString::fromStdString(m_sim.BaseUrl() + "/downloads/TavoPDV.exe"));
        view.show();
        auto* install = view.findChild<QPushButton*>(QStringLiteral("BtnInstall"));
        view.findChild<QPushButton*>(QStringLiteral("BtnDownload"))->click();
        ASSERT_TRUE(waitUntil([&] { return install->isEnabled(); }, 60000));
        beforeInstall();
        install->click();
        EXPECT_EQ(m_started, 1);
    }

    ScopedScriptedMessages m_messages;
    int m_started = 0;
};

TEST_F(ProgramFiles, EverythingTheProgramCreatesIsItsUsersOnlyAndNoOtherAccountReadsIt)
{
    const CreationMask usual(022);
    // A settings file as an installer or a technician leaves it; the program
    // rewrites it with its defaults.
    programFolder().write(QStringLiteral("TavoPDV.properties"), "PDV.Printer=\n");
    ASSERT_TRUE(QFile::setPermissions(filePath(QStringLiteral("TavoPDV.properties")), QFileDevice::Permissions(0x6644)));

    ConfigureLogger();
    Logger().Info(QStringLiteral("primeira linha"));
    TPDVConfig::Instance();
    bind(WebKey());
    ReportLayout layout = BuildRBImpressao();
    AjustarCabecalho(layout, Png(), QString());
    int installerModeBeforeStart = -1;
    DownloadAndInstall([&] { installerModeBeforeStart = ModeOf(programFolder().file(QStringLiteral("Temp/ApplicationUpdateInstaller.exe"))); });

    // The log rolls over: the new file and the rolled one stay private.
    programFolder().write(QStringLiteral("Logs.properties"),
                          QStringLiteral("log4d.appender.ROOT.fileName=%1\nlog4d.appender.ROOT.maxFileSize=1KB\n"
                                         "log4d.appender.ROOT.maxBackupIndex=2\n")
                              .arg(filePath(QStringLiteral("Logs/Logs.txt")))
                              .toUtf8());
    ConfigureLogger();
    for (int i = 0; i < 40; ++i)
        Logger().Info(QStringLiteral("linha %1 de um registro que passa do tamanho do arquivo").arg(i));

    struct Expected {
        const char* path;
        int mode;
    };
    const Expected expected[] = {
        {"Logs.properties", 0600},
        {"Logs", 0700},
        {"Logs/Logs.txt", 0600},
        {"Logs/Logs.1.txt", 0600},
        {"TavoPDV.properties", 0600},
        {"TavoPDV.db", 0600},
        {"TavoPDV.db-wal", 0600},
        {"TavoPDV.db-shm", 0600},
        {"LogoOrganizador.png", 0600},
        {"Temp", 0700},
        {"Temp/ApplicationUpdateInstaller.exe", 0700}, // its owner starts it
    };
    for (const Expected& e : expected)
        EXPECT_EQ(Octal(ModeOf(filePath(QString::fromLatin1(e.path)))), Octal(e.mode)) << e.path;
    EXPECT_EQ(Octal(installerModeBeforeStart), Octal(0600)) << "the downloaded installer before it is started";

    QString why;
    const QString other = OtherAccount(&why);
    if (other.isEmpty()) {
        if (::geteuid() == 0 && qEnvironmentVariable("CI") == QLatin1String("true"))
            FAIL() << "another account cannot be used here: " << why.toStdString();
        GTEST_SKIP() << "another account's access is not checked: " << why.toStdString();
    }
    // What the other account may read, it reads: the check itself works.
    const QString readable = programFolder().write(QStringLiteral("Leiame.txt"), "público");
    ASSERT_TRUE(QFile::setPermissions(readable, QFileDevice::Permissions(0x6644)));
    ASSERT_TRUE(ReadsAs(other, readable)) << other.toStdString() << " cannot read even a public file";
    for (const Expected& e : expected) {
        const QString path = filePath(QString::fromLatin1(e.path));
        if (!QFileInfo(path).isDir()) {
            EXPECT_FALSE(ReadsAs(other, path)) << e.path << " read by " << other.toStdString();
        }
    }
}

TEST_F(ProgramFiles, FilesAnEarlierVersionLeftOpenAreTightenedAtStartAndLogged)
{
    const CreationMask usual(022);
    struct Entry {
        const char* path;
        int before;
        int after;
    };
    const Entry entries[] = {
        {"TavoPDV.db", 0644, 0600},
        {"TavoPDV.db-wal", 0644, 0600},
        {"TavoPDV.db-shm", 0664, 0600},
        {"TavoWeb.properties", 0644, 0600},
        {"TavoServer.properties", 0666, 0600},
        {"LogoOrganizador.png", 0644, 0600},
        {"Logs/Logs.3.txt", 0644, 0600},
        {"Temp/ApplicationUpdateInstaller.exe", 0755, 0700},
        {"Temp/antigo/resto.bin", 0604, 0600},
        {"TavoPDV.properties", 0600, 0600},        // already private: left alone
        {"tavo-pdv", 0755, 0755},                  // the program itself is not its data
        {"Leiame.txt", 0644, 0644},                // nor is any other file in the folder
    };
    for (const Entry& e : entries) {
        const QString path = programFolder().write(QString::fromLatin1(e.path), "conteúdo");
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(e.before)), 0);
    }
    for (const char* folderName : {"Logs", "Temp", "Temp/antigo"})
        ASSERT_EQ(::chmod(QFile::encodeName(filePath(QString::fromLatin1(folderName))).constData(), 0755), 0);
    ConfigureLogger();

    const QStringList changed = ProtectProgramFolder();

    for (const Entry& e : entries)
        EXPECT_EQ(Octal(ModeOf(filePath(QString::fromLatin1(e.path)))), Octal(e.after)) << e.path;
    for (const char* folderName : {"Logs", "Temp", "Temp/antigo"})
        EXPECT_EQ(Octal(ModeOf(filePath(QString::fromLatin1(folderName)))), Octal(0700)) << folderName;
    EXPECT_EQ(Octal(ModeOf(folder())), Octal(0755)) << "the program's folder itself is the installation's";

    QStringList expected;
    for (const Entry& e : entries)
        if (e.before != e.after)
            expected << QStringLiteral("%1 (0%2)").arg(filePath(QString::fromLatin1(e.path))).arg(e.before, 3, 8);
    for (const char* folderName : {"Logs", "Temp", "Temp/antigo"})
        expected << QStringLiteral("%1 (0755)").arg(filePath(QString::fromLatin1(folderName)));
    EXPECT_THAT(changed, UnorderedElementsAreArray(expected));
    const QString log = QString::fromUtf8(programFolder().read(QStringLiteral("Logs/Logs.txt")));
    for (const QString& path : expected)
        EXPECT_THAT(log.toStdString(),
                    HasSubstr(("ProtectProgramFolder: acesso de outros usuários retirado de " + path).toStdString()));

    EXPECT_THAT(ProtectProgramFolder(), IsEmpty()) << "a second start has nothing to tighten";
}

} // namespace
} // namespace tavo::test
