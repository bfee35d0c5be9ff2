/*
 * Tests how an update is installed when the program runs from a package. InstallerCommand chooses,
 * from the executable's folder, between pkexec with the install helper and running the downloaded
 * installer with /SILENT. The PackagedUpdate fixture drives the update window from download to
 * install, with platform calls replaced in SetUp by recorders before any view is created, and its
 * helper exit code chooses the outcome the view must report. InstallHelper runs the real helper
 * script with /bin/sh in a temporary copy of the package tree, against packages built with
 * dpkg-deb and a test key.
 */
#include "UpdateVersionFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace tavo::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Helper path for a program whose executable folder is /usr/bin. The command test shows
// /usr/local/bin maps to /usr/local/libexec instead.
const QString kHelper = QStringLiteral("/usr/libexec/tavo-pdv/tavo-pdv-install-update");

// A program installed from a package (its executable in /usr/bin): the
// install helper is run through a fake pkexec that records what it was given
// and answers `m_helperExit`.
class PackagedUpdate : public UpdateVersion {
protected:
    void SetUp() override
    {
        UpdateVersion::SetUp();
        TPlatform::Overrides overrides;
        // Stands in for relaunching the program. Recording the call and returning true lets the
        // view go on to request termination.
        overrides.startProgram = [this](const QString& path, const QStringList& arguments) {
            m_started.push_back({path, arguments});
            return true;
        };
        // /usr/bin marks the program as installed from a package, so the view takes the helper
        // route.
        overrides.executableFolder = [] { return QStringLiteral("/usr/bin"); };
        // Stands in for the blocking pkexec call. Its return value is the helper's exit code as
        // the view sees it.
        overrides.runProgram = [this](const QString& path, const QStringList& arguments) {
            m_run.push_back({path, arguments});
            // What the helper would read: the package and the signature file.
            if (arguments.size() == 3) {
                m_packageSeen = ReadFile(arguments[1]);
                m_signatureSeen = ReadFile(arguments[2]);
            }
            return m_helperExit;
        };
        TPlatform::SetOverrides(overrides);
    }

    // Downloads the installer published at `path` in the window and clicks
    // "Instalar".
    std::unique_ptr<TTavoUpdateVersionView> DownloadAndInstall(const std::string& path,
                                                               const std::function<void()>& beforeInstall = {})
    {
        auto view = std::make_unique<TTavoUpdateVersionView>(Url(path));
        view->show();
        Button(*view, "BtnDownload")->click();
        // Install is enabled only after the download has finished. The 60 s limit allows for the
        // simulated server, and the log is printed if it runs out.
        EXPECT_TRUE(waitUntil([&] { return Button(*view, "BtnInstall")->isEnabled(); }, 60000)) << Log().toStdString();
        // Runs between download and install, so a test can change the file in that gap.
        if (beforeInstall)
            beforeInstall();
        Button(*view, "BtnInstall")->click();
        return view;
    }

    // The signature sits beside the installer, with ".sig" appended to its path.
    QString SignaturePath() { return InstallerPath() + QStringLiteral(".sig"); }

    std::vector<Started> m_run;
    // Exit code the fake pkexec returns; 0 leads to the success path.
    int m_helperExit = 0;
    QByteArray m_packageSeen;
    QByteArray m_signatureSeen;
};

TEST(InstallerCommand, APackagedProgramInstallsThroughTheHelperAnyOtherStartsTheInstaller)
{
    const QString installer = QStringLiteral("/home/caixa/.local/share/tavo-pdv/Temp/ApplicationUpdateInstaller.exe");
    struct Case {
        const char* executableFolder;
        bool package;
        const char* helper;
    };
    // Both packaged cases map /usr or /usr/local to the matching libexec. "/usrlocal/bin" differs
    // from "/usr/local/bin" by one slash and still runs the installer, so a plain text prefix is
    // not enough to match.
    const Case cases[] = {
        {"/usr/bin", true, "/usr/libexec/tavo-pdv/tavo-pdv-install-update"},
        {"/usr/local/bin", true, "/usr/local/libexec/tavo-pdv/tavo-pdv-install-update"},
        {"/work/tavo/build-demo/src", false, nullptr},
        {"/opt/tavo-pdv", false, nullptr},
        {"/usrlocal/bin", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.executableFolder);
        const TInstallerCommand command = InstallerCommand(QString::fromLatin1(c.executableFolder), installer);
        EXPECT_EQ(command.package, c.package);
        if (c.package) {
            EXPECT_EQ(command.program, QStringLiteral("pkexec"));
            // Three arguments reach pkexec: the helper, the package, then its signature path.
            EXPECT_EQ(command.arguments, (QStringList{QString::fromLatin1(c.helper), installer, installer + ".sig"}));
        } else {
            EXPECT_EQ(command.program, installer);
            // Outside a package, the installer itself runs with /SILENT as its only argument.
            EXPECT_EQ(command.arguments, QStringList{QStringLiteral("/SILENT")});
        }
    }
}

TEST_F(PackagedUpdate, TheCheckedPackageIsInstalledByTheHelperAndTheProgramStartsAgain)
{
    // A 200 KiB installer, published under a .deb name.
    const QByteArray package = Installer(200 * 1024);
    m_sim.PublishFile("/downloads/tavo-pdv_1.0.0.1_amd64.deb", package);

    auto view = DownloadAndInstall("/downloads/tavo-pdv_1.0.0.1_amd64.deb");

    ASSERT_EQ(m_run.size(), 1u);
    EXPECT_EQ(m_run[0].path, QStringLiteral("pkexec"));
    EXPECT_EQ(m_run[0].arguments, (QStringList{kHelper, InstallerPath(), SignaturePath()}));
    EXPECT_TRUE(m_packageSeen == package);
    // The helper must be given the same signature bytes the view just verified.
    EXPECT_TRUE(m_signatureSeen == centralsim::CentralSim::TestSignature(package))
        << "the helper reads the signature just checked";
    // Two messages: one before the helper runs (a password may be asked) and one after it
    // succeeds.
    EXPECT_THAT(m_messages->texts(),
                ElementsAre(QStringLiteral("A atualização será instalada. Se for pedida, informe a senha do administrador."),
                            QStringLiteral("A atualização foi instalada. O sistema será reiniciado.")));
    ASSERT_EQ(m_started.size(), 1u) << "the installer itself is never started";
    // The program restarts from /usr/bin with its own arguments, without the program name.
    EXPECT_EQ(QFileInfo(m_started[0].path).path(), QStringLiteral("/usr/bin"));
    EXPECT_EQ(m_started[0].arguments, QCoreApplication::arguments().mid(1));
    EXPECT_TRUE(TerminationRequested());
    EXPECT_TRUE(view->EndsProgram());
    // Both the package and its signature are removed after a successful install.
    EXPECT_FALSE(QFile::exists(InstallerPath()));
    EXPECT_FALSE(QFile::exists(SignaturePath()));
}

TEST_F(PackagedUpdate, WhatTheHelperRefusesOrCannotDoLeavesTheProgramOpen)
{
    struct Case {
        int exit;
        QString message;
        bool fileKept; // a refused file is deleted; one not installed for another reason is kept to try again
    };
    // Exits 3, 4 and 5 are refusals: RefusalMessage reports them and the file is deleted. 126
    // means pkexec was not authorized. Other codes, -1 included, get a generic message with the
    // code. In those last cases the file is kept so Install can be tried again.
    const Case cases[] = {
        {4, TTavoUpdateVersionView::RefusalMessage(QStringLiteral("a assinatura não confere com a chave do pacote instalado")), false},
        {5, TTavoUpdateVersionView::RefusalMessage(QStringLiteral("o arquivo não é uma versão mais nova deste terminal")), false},
        {3, TTavoUpdateVersionView::RefusalMessage(QStringLiteral("o pacote instalado não tem chave para conferir atualizações")), false},
        {126, QStringLiteral("ATENÇÃO! A atualização não foi instalada: a instalação não foi autorizada."), true},
        {6, QStringLiteral("ATENÇÃO! A atualização não foi instalada (código 6). Avise o suporte."), true},
        {-1, QStringLiteral("ATENÇÃO! A atualização não foi instalada (código -1). Avise o suporte."), true},
    };
    // One published file serves every case; each case downloads it again.
    m_sim.PublishFile("/downloads/tavo-pdv.deb", Installer(64 * 1024));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exit);
        m_helperExit = c.exit;
        // Recorders are reset per case. m_started is not, because it must stay empty through all
        // of them.
        m_run.clear();
        m_messages->clear();

        auto view = DownloadAndInstall("/downloads/tavo-pdv.deb");

        EXPECT_EQ(m_run.size(), 1u);
        // The first message is the pre-install notice, the second the outcome.
        ASSERT_EQ(m_messages->texts().size(), 2u);
        EXPECT_EQ(m_messages->texts()[1], c.message);
        EXPECT_EQ(m_messages->messages()[1].Severity, TSeverity::Error);
        EXPECT_TRUE(m_started.empty());
        EXPECT_FALSE(TerminationRequested());
        EXPECT_FALSE(view->EndsProgram());
        EXPECT_TRUE(view->isVisible());
        EXPECT_EQ(QFile::exists(InstallerPath()), c.fileKept);
        // A kept file leaves Install enabled and Download disabled. A deleted one does the
        // opposite, so the operator must download again.
        EXPECT_EQ(Button(*view, "BtnInstall")->isEnabled(), c.fileKept);
        EXPECT_EQ(Button(*view, "BtnDownload")->isEnabled(), !c.fileKept);
        EXPECT_FALSE(QFile::exists(SignaturePath()));
        EXPECT_THAT(Log().toStdString(), HasSubstr("TTavoUpdateVersionView"));
    }
}

TEST_F(PackagedUpdate, APackageChangedAfterItsDownloadNeverReachesTheHelper)
{
    m_sim.PublishFile("/downloads/tavo-pdv.deb", Installer(64 * 1024));

    // Appending to the file after its download changes its bytes, so the check made before the
    // helper runs must fail.
    auto view = DownloadAndInstall("/downloads/tavo-pdv.deb", [this] {
        QFile file(InstallerPath());
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("#!/bin/sh\n");
    });

    // Neither the helper nor a restart is called. A single refusal message is shown and the file
    // is deleted.
    EXPECT_TRUE(m_run.empty());
    EXPECT_TRUE(m_started.empty());
    ASSERT_EQ(m_messages->texts().size(), 1u);
    EXPECT_THAT(m_messages->texts()[0].toStdString(), HasSubstr("ATENÇÃO! A atualização foi recusada: "));
    EXPECT_FALSE(QFile::exists(InstallerPath()));
    EXPECT_FALSE(TerminationRequested());
}

// --- the helper itself, as root would run it, in a copy of the package's tree
// (its key beside it); apt-get is never reached.

class InstallHelper : public ::testing::Test {
protected:
    // Copies the helper and the test public key into a tree laid out like the package's. Removing
    // this copy's key makes the helper report that it has no key.
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir().mkpath(m_root.filePath("usr/libexec/tavo-pdv")));
        ASSERT_TRUE(QDir().mkpath(m_root.filePath("usr/share/tavo-pdv")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TAVO_SOURCE_DIR "/packaging/tavo-pdv-install-update"), Helper()));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TAVO_SOURCE_DIR "/tools/central-sim/keys/update-signing-TEST-ONLY.pub.pem"),
                                m_root.filePath("usr/share/tavo-pdv/update-signing.pub.pem")));
    }

    QString Helper() const { return m_root.filePath("usr/libexec/tavo-pdv/tavo-pdv-install-update"); }

    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_root.filePath(name);
        QFile file(path);
        // A failed write is recorded as a test failure, but the path is still returned.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return path;
    }

    // A Debian package named `name`, version `version` (built with dpkg-deb).
    QByteArray Package(const QString& name, const QString& version)
    {
        // Each package name gets its own tree with a DEBIAN/control file and its own .deb, so two
        // packages in one test don't overwrite each other.
        const QString tree = m_root.filePath(QStringLiteral("tree-") + name);
        EXPECT_TRUE(QDir().mkpath(tree + "/DEBIAN"));
        Write(QStringLiteral("tree-") + name + "/DEBIAN/control",
              QStringLiteral("Package: %1\nVersion: %2\nArchitecture: all\nMaintainer: Tavo <suporte@tavo.com.br>\n"
                             "Description: test\n")
                  .arg(name, version)
                  .toUtf8());
        const QString deb = m_root.filePath(name + ".deb");
        QProcess build;
        build.start(QStringLiteral("dpkg-deb"), {QStringLiteral("--build"), tree, deb});
        EXPECT_TRUE(build.waitForFinished(60000) && build.exitCode() == 0) << build.readAllStandardError().toStdString();
        return ReadFile(deb);
    }

    struct Result {
        int exit;
        QString error;
    };
    Result Run(const QStringList& arguments)
    {
        QProcess helper;
        // Run through /bin/sh, so the copied script needs no execute bit. The exit code and stderr
        // are returned for the checks.
        helper.start(QStringLiteral("/bin/sh"), QStringList{Helper()} + arguments);
        EXPECT_TRUE(helper.waitForFinished(60000));
        return {helper.exitCode(), QString::fromUtf8(helper.readAllStandardError())};
    }

    QTemporaryDir m_root;
};

TEST_F(InstallHelper, RefusesAnythingButAPackageOfTheTerminalSignedWithItsKey)
{
    const QByteArray terminal = Package(QStringLiteral("tavo-pdv"), QStringLiteral("1.0.0.1"));
    const QByteArray other = Package(QStringLiteral("other-tool"), QStringLiteral("9.0"));
    const QByteArray notAPackage = Installer(4096);
    struct Case {
        const char* what;
        QByteArray content;
        QByteArray signature;
        int exit;
        const char* error;
    };
    // Signature problems exit 4, content problems exit 5. A 63-byte signature is refused for its
    // length rather than for failing the check.
    const Case cases[] = {
        {"signed by another key", terminal, centralsim::CentralSim::ForeignSignature(terminal), 4, "does not check"},
        {"signature of another file", terminal, centralsim::CentralSim::TestSignature(other), 4, "does not check"},
        {"signature cut short", terminal, centralsim::CentralSim::TestSignature(terminal).left(63), 4, "not 64 bytes"},
        {"another package, signed", other, centralsim::CentralSim::TestSignature(other), 5, "not tavo-pdv"},
        {"not a package, signed", notAPackage, centralsim::CentralSim::TestSignature(notAPackage), 5, "not a Debian package"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same two file names are written for every case, each overwriting the last.
        const Result result = Run({Write("update.deb", c.content), Write("update.deb.sig", c.signature)});
        EXPECT_EQ(result.exit, c.exit) << result.error.toStdString();
        EXPECT_THAT(result.error.toStdString(), HasSubstr(c.error));
    }
}

TEST_F(InstallHelper, WithoutAKeyOrItsTwoFilesItRefuses)
{
    const QByteArray terminal = Package(QStringLiteral("tavo-pdv"), QStringLiteral("1.0.0.1"));
    const QString deb = Write("update.deb", terminal);
    const QString sig = Write("update.deb.sig", centralsim::CentralSim::TestSignature(terminal));

    // One argument, or a signature file that doesn't exist, exits 2 while the key is still in
    // place.
    EXPECT_EQ(Run({deb}).exit, 2);
    EXPECT_EQ(Run({deb, m_root.filePath("missing.sig")}).exit, 2);
    // Without the key the helper exits 3 and says it has no update key.
    ASSERT_TRUE(QFile::remove(m_root.filePath("usr/share/tavo-pdv/update-signing.pub.pem")));
    const Result noKey = Run({deb, sig});
    EXPECT_EQ(noKey.exit, 3);
    EXPECT_THAT(noKey.error.toStdString(), HasSubstr("no update key"));
}

} // namespace
} // namespace tavo::test
