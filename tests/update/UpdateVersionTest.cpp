/*
 * Tests of TTavoUpdateVersionView::CheckVersion as the start-up check. They cover the offer, the
 * download, the signature check, the install, and the failures that must let the start go on. Each
 * test seeds the simulator and registers a window action, then calls CheckVersion, which blocks
 * while the modal window runs. A true return means the start goes on; false means it is abandoned
 * for the installer. The last tests reach the same check through the main window's first show.
 */
#include "UpdateVersionFixture.h"
#include "app/Tavo.PDV.Principal.View.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>

namespace tavo::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The log line expected when the service has no version to publish, that is, when it answers 404.
const char* const kNotFoundLine = "TTavoUpdateVersionView.Create: não foi poassível criar o objeto TVersaoDTO.";

// --- the check ---------------------------------------------------------------

TEST_F(UpdateVersion, ANewerVersionIsOfferedDownloadedWholeAndInstalledSilently)
{
    // 3*1024*1024+5 = 3145733 bytes, so any power-of-two chunk of eight bytes or more leaves a
    // shorter last piece.
    const QByteArray installer = Installer(3 * 1024 * 1024 + 5);
    m_sim.PublishFile("/downloads/TavoPDV-1.0.0.1.exe", installer);
    PublishVersion(QStringLiteral("1.0.0.1"), Url("/downloads/TavoPDV-1.0.0.1.exe"));
    bool wholeBeforeInstall = false;
    // The action runs inside the modal loop started by CheckVersion below.
    OnUpdateWindow([&](TTavoUpdateVersionView& view) {
        QPushButton* download = Button(view, "BtnDownload");
        QPushButton* install = Button(view, "BtnInstall");
        EXPECT_TRUE(download->isEnabled());
        EXPECT_FALSE(install->isEnabled());
        download->click();
        // The download runs asynchronously; the log is printed if Install does not enable within
        // 60 s.
        ASSERT_TRUE(waitUntil([&] { return install->isEnabled(); }, 60000)) << Log().toStdString();
        // The file is compared here, while the finished download sits in Temp and before Install
        // is clicked.
        wholeBeforeInstall = ReadFile(InstallerPath()) == installer;
        EXPECT_TRUE(view.IsCompleteDownload());
        EXPECT_FALSE(download->isEnabled());
        EXPECT_EQ(Status(view), QString());
        EXPECT_EQ(Bar(view)->value(), Bar(view)->maximum());
        install->click();
    });

    // The call blocks until the window closes; false tells the caller to stop the rest of the
    // start.
    const bool startGoesOn = TTavoUpdateVersionView::CheckVersion(TTavoAplicacao::appPDV, QStringLiteral("1.0.0.0"));

    EXPECT_EQ(m_windowsShown, 1);
    EXPECT_TRUE(wholeBeforeInstall) << "the installer arrives byte for byte";
    EXPECT_FALSE(startGoesOn) << "the rest of the start is abandoned for the installer";
    // The first message is the offer shown before the window, and the second is the notice shown
    // when Install is clicked.
    EXPECT_THAT(m_messages->texts(),
                ElementsAre(QStringLiteral("Uma nova versão do sistema está disponível para atualização.\r\n\r\n"
                                           "Versão Atual: 1.0.0.0\r\nVersão Nova: 1.0.0.1\r\n\r\n"
                                           "Clique OK para inciar o processo de atualização."),
                            QStringLiteral("O sistema será fechado para que a atualização seja inicializada.")));
    EXPECT_EQ(m_messages->messages()[0].Severity, TSeverity::Information);
    EXPECT_EQ(m_messages->messages()[1].Severity, TSeverity::Information);
    ASSERT_EQ(m_started.size(), 1u);
    EXPECT_EQ(m_started[0].path, InstallerPath());
    EXPECT_EQ(m_started[0].arguments, QStringList{QStringLiteral("/SILENT")});
    EXPECT_TRUE(QFileInfo(InstallerPath()).isExecutable());
    EXPECT_TRUE(TerminationRequested());
    // Exactly one version request was made for the whole check.
    EXPECT_THAT(VersionRequests(), ElementsAre("/rest/versao/TavoPDV"));
}

TEST_F(UpdateVersion, OnlyAVersionThatComparesNewerIsOffered)
{
    // Parts are padded on the right to four characters: "9" counts as newer
    // than "10". The service publishes its versions in that scheme.
    struct Case {
        const char* server;
        const char* running;
        bool offered;
    };
    const Case cases[] = {
        {"1.2.0.10", "1.2.0.9", false},
        {"2", "1.9.9.9", true},
        {"1.0.0.0", "1.0.0.0", false},
        {"1.0", "1.0.0.0", false},
        {"", "1.0.0.0", false},
        {"1.0.0.1", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.server) + " vs running " + c.running);
        // Messages and the window count are cleared before each case, while the simulator and the
        // log keep state across cases.
        m_messages->clear();
        m_windowsShown = 0;
        PublishVersion(QString::fromLatin1(c.server), Url("/downloads/TavoPDV.exe"));
        // Rearmed for each case; if no window shows, the next call replaces this watcher.
        CloseUpdateWindow();
        EXPECT_TRUE(TTavoUpdateVersionView::CheckVersion(TTavoAplicacao::appPDV, QString::fromLatin1(c.running)))
            << "closing the window lets the start go on";
        EXPECT_EQ(m_windowsShown, c.offered ? 1 : 0);
        EXPECT_EQ(m_messages->texts().size(), c.offered ? 1 : 0);
    }
    // Closing the window never starts the installer or ends the program, whatever the case.
    EXPECT_TRUE(m_started.empty());
    EXPECT_FALSE(TerminationRequested());
}

TEST_F(UpdateVersion, TheRunningProgramsOwnVersionIsComparedWhenNoneIsGiven)
{
    // Publishing the running program's own version shows that the one-argument CheckVersion
    // compares against that version.
    PublishVersion(ApplicationVersion().ToText(), Url("/downloads/TavoPDV.exe"));
    EXPECT_TRUE(TTavoUpdateVersionView::CheckVersion(TTavoAplicacao::appPDV));
    EXPECT_EQ(m_windowsShown, 0) << "the published version is the running one";
    EXPECT_THAT(VersionRequests(), ElementsAre("/rest/versao/TavoPDV"));
}

TEST_F(UpdateVersion, AVersionTheServiceDoesNotKnowIsLoggedAndTheStartGoesOn)
{
    PublishNoVersion();
    EXPECT_TRUE(TTavoUpdateVersionView::CheckVersion(TTavoAplicacao::appPDV, QStringLiteral("1.0.0.0")));
    // A 404 is logged only: no message box and no window.
    EXPECT_THAT(m_messages->texts(), IsEmpty());
    EXPECT_EQ(m_windowsShown, 0);
    const QString log = Log();
    EXPECT_THAT(log.toStdString(), HasSubstr(std::string("[ERROR] Log4D")));
    EXPECT_THAT(log.toStdString(), HasSubstr(std::string("Message:") + kNotFoundLine));
}

TEST_F(UpdateVersion, OtherServiceFailuresAreLoggedWithTheirMessageAndTheStartGoesOn)
{
    struct Case {
        const char* name;
        std::function<void()> fail;
        const char* logged;
    };
    // Each case breaks the version request in a different way; the logged text starts with the
    // view's Create prefix followed by the failure's own message.
    const Case cases[] = {
        {"internal error", [&] { m_sim.FailWithStatus("/rest/versao/TavoPDV", 500, "banco fora do ar"); },
         "TTavoUpdateVersionView.Create: Erro interno do servidor web! Erro: banco fora do ar"},
        {"unauthorized", [&] { m_sim.FailWithStatus("/rest/versao/TavoPDV", 401); },
         "TTavoUpdateVersionView.Create: "},
        {"unreadable", [&] { m_sim.AnswerUnreadableBody("/rest/versao/TavoPDV"); },
         "TTavoUpdateVersionView.Create: Erro de conversão de dados: "},
        {"dropped", [&] { m_sim.DropConnection("/rest/versao/TavoPDV"); },
         "TTavoUpdateVersionView.Create: Falha na comunicação com o servidor web: "},
        {"version that is no number", [&] { PublishVersion(QStringLiteral("v2.0"), Url("/downloads/TavoPDV.exe")); },
         "TTavoUpdateVersionView.Create: 'v2.0' não é um número de versão válido"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Failures armed by the previous case are cleared so that only this case's failure
        // applies.
        m_sim.ClearFailures();
        c.fail();
        // The log size is taken before the call, so only lines added by this call are checked.
        const qsizetype before = Log().size();
        EXPECT_TRUE(TTavoUpdateVersionView::CheckVersion(TTavoAplicacao::appPDV, QStringLiteral("0.0.0.1")));
        const QString added = Log().mid(before);
        EXPECT_THAT(added.toStdString(), HasSubstr(std::string("[ERROR]")));
        EXPECT_THAT(added.toStdString(), HasSubstr(c.logged));
        // The TVersaoDTO line belongs to the 404 case alone; no other failure may be reported as
        // it.
        EXPECT_THAT(added.toStdString(), Not(HasSubstr("TVersaoDTO")));
    }
    EXPECT_THAT(m_messages->texts(), IsEmpty());
    EXPECT_EQ(m_windowsShown, 0);
}

TEST_F(UpdateVersion, WithoutInternetOrWithTheServiceDownNothingIsAsked)
{
    // A far newer version is published, so the absence of an offer can only come from the status
    // check.
    PublishVersion(QStringLiteral("9.9.9.9"), Url("/downloads/TavoPDV.exe"));

    m_sim.FailWithStatus("/rest/status", 503, "manutenção");
    EXPECT_TRUE(TTavoUpdateVersionView::CheckVersion(TTavoAplicacao::appPDV, QStringLiteral("1.0.0.0")));
    // With the status request failing, the version endpoint is never asked.
    EXPECT_THAT(RequestPaths(), ElementsAre("/rest/status"));

    m_sim.ClearRequests();
    // With no internet, not even the status request is made.
    m_internet.set(false);
    EXPECT_TRUE(TTavoUpdateVersionView::CheckVersion(TTavoAplicacao::appPDV, QStringLiteral("1.0.0.0")));
    EXPECT_THAT(RequestPaths(), IsEmpty());

    EXPECT_THAT(m_messages->texts(), IsEmpty());
    EXPECT_EQ(m_windowsShown, 0);
    // Neither case is logged as an error of the update view.
    EXPECT_THAT(Log().toStdString(), Not(HasSubstr("TTavoUpdateVersionView")));
}

TEST_F(UpdateVersion, TheTempFolderIsMadeAndAnEarlierInstallerDeletedBeforeTheOffer)
{
    PublishVersion(QStringLiteral("1.0.0.1"), Url("/downloads/TavoPDV.exe"));
    bool folderMade = false;
    // onMessage fires when the offer message shows, so this checks that Temp already exists before
    // the offer.
    m_messages->onMessage = [&](const auto&) { folderMade = QFileInfo(programFolder().file(QStringLiteral("Temp"))).isDir(); };
    CloseUpdateWindow();
    TTavoUpdateVersionView::CheckVersion(TTavoAplicacao::appPDV, QStringLiteral("1.0.0.0"));
    EXPECT_TRUE(folderMade);

    // A leftover installer from an earlier offer must be gone by the time the next offer message
    // appears.
    programFolder().write(QStringLiteral("Temp/ApplicationUpdateInstaller.exe"), "installer of an earlier offer");
    bool earlierGone = false;
    m_messages->onMessage = [&](const auto&) { earlierGone = !QFile::exists(InstallerPath()); };
    CloseUpdateWindow();
    TTavoUpdateVersionView::CheckVersion(TTavoAplicacao::appPDV, QStringLiteral("1.0.0.0"));
    EXPECT_TRUE(earlierGone);
    // One window per CheckVersion call.
    EXPECT_EQ(m_windowsShown, 2);
}

TEST_F(UpdateVersion, AFolderThatCannotBeMadeIsLoggedAndTheStartGoesOn)
{
    PublishVersion(QStringLiteral("1.0.0.1"), Url("/downloads/TavoPDV.exe"));
    // A plain file named Temp blocks creating the folder; the check logs this and returns true
    // without an offer.
    programFolder().write(QStringLiteral("Temp"), "a file where the folder should be");
    EXPECT_TRUE(TTavoUpdateVersionView::CheckVersion(TTavoAplicacao::appPDV, QStringLiteral("1.0.0.0")));
    EXPECT_THAT(m_messages->texts(), IsEmpty());
    EXPECT_THAT(Log().toStdString(), HasSubstr("TTavoUpdateVersionView.Create: "));
}

// --- signed installers -------------------------------------------------------

TEST_F(UpdateVersion, AnInstallerWithoutTheProgramsSignatureIsRefusedDeletedAndNeverStarted)
{
    // The service publishes each installer's signature at its link + ".sig".
    const std::string link = "/downloads/TavoPDV-1.0.0.1.exe";
    const QByteArray installer = Installer(256 * 1024);
    // Serving with signedFile cleared, so each case below supplies its own .sig file, or none at
    // all.
    const auto unsigned_ = [] {
        centralsim::CentralSim::FileServing serving;
        serving.signedFile = false;
        return serving;
    }();
    struct Case {
        const char* name;
        std::function<void()> publish;
        const char* reason;
    };
    const Case cases[] = {
        {"no signature", [&] { m_sim.PublishFile(link, installer, unsigned_); },
         "a assinatura digital do instalador não pôde ser obtida"},
        {"signed with another key",
         [&] {
             m_sim.PublishFile(link, installer, unsigned_);
             m_sim.PublishFile(link + ".sig", centralsim::CentralSim::ForeignSignature(installer), unsigned_);
         },
         "a assinatura digital não confere com o instalador"},
        {"signature of another file",
         [&] {
             m_sim.PublishFile(link, installer, unsigned_);
             m_sim.PublishFile(link + ".sig", centralsim::CentralSim::TestSignature(Installer(256 * 1024 + 1)),
                               unsigned_);
         },
         "a assinatura digital não confere com o instalador"},
        {"signature that is no signature",
         [&] {
             m_sim.PublishFile(link, installer, unsigned_);
             m_sim.PublishFile(link + ".sig", QByteArray("assinatura"), unsigned_);
         },
         "a assinatura digital não confere com o instalador"},
        {"signature download fails",
         [&] {
             // Here the installer uses default serving and only the request for the .sig file
             // fails, with status 500.
             m_sim.PublishFile(link, installer);
             m_sim.FailWithStatus(link + ".sig", 500, "fora do ar");
         },
         "a assinatura digital do instalador não pôde ser obtida"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Files and failures from the previous case are removed, so each case publishes alone.
        m_sim.RemoveFiles();
        m_sim.ClearFailures();
        m_messages->clear();
        c.publish();
        PublishVersion(QStringLiteral("1.0.0.1"), Url(link));
        bool installEverEnabled = false;
        OnUpdateWindow([&](TTavoUpdateVersionView& view) {
            Button(view, "BtnDownload")->click();
            // The test waits for the downloader to stop rather than for Install, because Install
            // must never enable.
            ASSERT_TRUE(waitUntil([&] { return !view.Downloader().IsRunning(); }, 60000));
            // A short pause lets queued events settle before the button state is read.
            QTest::qWait(20);
            installEverEnabled = Button(view, "BtnInstall")->isEnabled();
            Button(view, "BtnInstall")->click(); // a disabled button does nothing
            EXPECT_TRUE(Button(view, "BtnDownload")->isEnabled());
            view.reject();
        });
        const qsizetype logBefore = Log().size();

        EXPECT_TRUE(TTavoUpdateVersionView::CheckVersion(TTavoAplicacao::appPDV, QStringLiteral("1.0.0.0")))
            << "the start goes on";

        EXPECT_FALSE(installEverEnabled);
        EXPECT_TRUE(m_started.empty()) << "nothing is started";
        EXPECT_FALSE(TerminationRequested());
        EXPECT_FALSE(QFile::exists(InstallerPath())) << "the downloaded file is deleted";
        // Hidden files count too, so no half-written file may stay in Temp.
        EXPECT_THAT(QDir(programFolder().file(QStringLiteral("Temp"))).entryList(QDir::Files | QDir::Hidden), IsEmpty());
        ASSERT_EQ(m_messages->texts().size(), 2) << "the offer and the refusal";
        EXPECT_THAT(m_messages->texts()[1].toStdString(),
                    HasSubstr(std::string("ATENÇÃO! A atualização foi recusada: ") + c.reason));
        EXPECT_THAT(m_messages->texts()[1].toStdString(), HasSubstr("O arquivo baixado foi apagado e nada foi instalado."));
        // The refusal is shown as an error, while the offer before it is informational.
        EXPECT_EQ(m_messages->messages()[1].Severity, TSeverity::Error);
        const std::string logged = Log().mid(logBefore).toStdString();
        EXPECT_THAT(logged, HasSubstr("[ERROR]"));
        EXPECT_THAT(logged, HasSubstr(std::string("TTavoUpdateVersionView.Download: Instalador recusado (") + c.reason));
    }
}

TEST_F(UpdateVersion, AnInstallerChangedAfterItsDownloadIsCheckedAgainAndNotStarted)
{
    // After the download, the installer is overwritten; Install must check the signature again and
    // refuse.
    m_sim.PublishFile("/downloads/TavoPDV.exe", Installer(128 * 1024));
    PublishVersion(QStringLiteral("1.0.0.1"), Url("/downloads/TavoPDV.exe"));
    bool stillOpen = false;
    OnUpdateWindow([&](TTavoUpdateVersionView& view) {
        Button(view, "BtnDownload")->click();
        ASSERT_TRUE(waitUntil([&] { return Button(view, "BtnInstall")->isEnabled(); }, 60000)) << Log().toStdString();
        programFolder().write(QStringLiteral("Temp/ApplicationUpdateInstaller.exe"), "#!/bin/sh\necho outro\n");
        Button(view, "BtnInstall")->click();
        // After the refusal, the window stays open with Download enabled, so the operator can
        // fetch the file again.
        stillOpen = view.isVisible();
        EXPECT_FALSE(Button(view, "BtnInstall")->isEnabled());
        EXPECT_TRUE(Button(view, "BtnDownload")->isEnabled());
        view.reject();
    });

    EXPECT_TRUE(TTavoUpdateVersionView::CheckVersion(TTavoAplicacao::appPDV, QStringLiteral("1.0.0.0")));

    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(m_started.empty());
    EXPECT_FALSE(TerminationRequested());
    EXPECT_FALSE(QFile::exists(InstallerPath()));
    ASSERT_EQ(m_messages->texts().size(), 2);
    EXPECT_EQ(m_messages->texts()[1],
              TTavoUpdateVersionView::RefusalMessage(QStringLiteral("a assinatura digital não confere com o instalador")));
    // The log line differs from the Download refusal because this refusal comes at install time.
    EXPECT_THAT(Log().toStdString(), HasSubstr("TTavoUpdateVersionView: instalador recusado (a assinatura digital não "
                                               "confere com o instalador), arquivo apagado: "));
}

// --- the main window's first show -------------------------------------------

TEST_F(UpdateVersion, TheFirstShowRunsTheCheckAndGoesOnAfterA404)
{
    bind(WebKey());
    PublishNoVersion();
    TPDVPrincipalView window;
    window.show();
    // The caption changes only when the first show gets past the update check.
    EXPECT_TRUE(waitUntil([&] { return window.windowTitle().contains(QStringLiteral(" | Tavo | Ponto de Venda ")); }, 60000))
        << "the first show went on to the caption";
    EXPECT_THAT(Log().toStdString(), HasSubstr(kNotFoundLine));
    EXPECT_THAT(VersionRequests(), ElementsAre("/rest/versao/TavoPDV"));
    EXPECT_FALSE(TerminationRequested());
}

TEST_F(UpdateVersion, InstallingFromTheFirstShowAbandonsTheRestOfTheStart)
{
    m_sim.PublishFile("/downloads/TavoPDV.exe", Installer(64 * 1024));
    PublishVersion(QStringLiteral("999"), Url("/downloads/TavoPDV.exe"));
    OnUpdateWindow([&](TTavoUpdateVersionView& view) {
        Button(view, "BtnDownload")->click();
        ASSERT_TRUE(waitUntil([&] { return Button(view, "BtnInstall")->isEnabled(); }, 60000));
        Button(view, "BtnInstall")->click();
    });
    TPDVPrincipalView window;
    window.show();
    ASSERT_TRUE(waitUntil([&] { return TerminationRequested(); }, 60000));
    // The 50 ms pause lets any queued start-up step run before the test checks that none did.
    QTest::qWait(50);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tavo | Ponto de Venda")) << "no caption of the point of sale";
    // Zero requests to /rest/ponto-venda shows the start stopped right after the check.
    EXPECT_EQ(requestsTo("/rest/ponto-venda"), 0) << "the binding check never ran";
    ASSERT_EQ(m_started.size(), 1u);
    EXPECT_EQ(m_started[0].arguments, QStringList{QStringLiteral("/SILENT")});
}

} // namespace
} // namespace tavo::test
