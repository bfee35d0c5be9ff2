/*
 * Tests the update window on its own and the DownloadProgressText formatter. The window is built
 * with a simulator URL and shown, so the test drives its buttons directly. Slow serving splits a
 * file into 32 KB chunks with a delay between them, which lets a test observe progress, close the
 * window mid-download or cut the connection. Each test checks the button states, progress bar,
 * status text, the files left in Temp and the log.
 */
#include "UpdateVersionFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

namespace tavo::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The window on its own, downloading from the simulator.
class UpdateWindow : public UpdateVersion {
protected:
    std::unique_ptr<TTavoUpdateVersionView> Window(const std::string& path)
    {
        auto view = std::make_unique<TTavoUpdateVersionView>(Url(path));
        view->show();
        return view;
    }

    static centralsim::CentralSim::FileServing Slow(std::chrono::milliseconds delay)
    {
        centralsim::CentralSim::FileServing serving;
        // 32*1024 = 32768-byte chunks; a 1 MiB file takes 32 chunks, about 1.28 s at a 40 ms
        // delay.
        serving.chunkSize = 32 * 1024;
        serving.chunkDelay = delay;
        return serving;
    }

    // Files left in the folder "Temp" (no half-written installer may stay).
    QStringList TempFiles()
    {
        return QDir(programFolder().file(QStringLiteral("Temp"))).entryList(QDir::Files | QDir::Hidden);
    }
};

TEST_F(UpdateWindow, ShowsItsCaptionHeaderInstructionAndButtons)
{
    auto view = Window("/downloads/TavoPDV.exe");
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Tavo | Download e Instalação de Nova Versão"));
    EXPECT_EQ(view->size(), QSize(691, 259));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(view->minimumSize(), view->maximumSize()) << "single border: the size is fixed";
    EXPECT_FALSE(view->windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("LblTitulo"))->text(),
              QStringLiteral("Atualização Automática de Sistema"));
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("LblInstrucao"))->text(),
              QStringLiteral("Clique em Download e aguarde a conclusão depois clique em Instalar"));
    ASSERT_NE(Bar(*view), nullptr);
    EXPECT_EQ(Bar(*view)->value(), 0);
    auto* status = view->findChild<QLabel*>(QStringLiteral("LblDownloadInfo"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), QString());
    EXPECT_TRUE(status->alignment() & Qt::AlignHCenter);
    QPushButton* download = Button(*view, "BtnDownload");
    QPushButton* install = Button(*view, "BtnInstall");
    EXPECT_EQ(download->text(), QStringLiteral("Download"));
    EXPECT_EQ(install->text(), QStringLiteral("Instalar"));
    EXPECT_LT(download->geometry().x(), install->geometry().x()) << "Download at the left, Instalar at the right";
    EXPECT_TRUE(download->isEnabled());
    EXPECT_FALSE(install->isEnabled());
    EXPECT_FALSE(view->IsCompleteDownload());
}

TEST_F(UpdateWindow, ADownloadReportsItsProgressWhileTheWindowStaysResponsive)
{
    const QByteArray installer = Installer(1024 * 1024);
    m_sim.PublishFile("/downloads/slow.exe", installer, Slow(std::chrono::milliseconds(40)));
    auto view = Window("/downloads/slow.exe");
    QPushButton* download = Button(*view, "BtnDownload");
    QPushButton* install = Button(*view, "BtnInstall");

    int ticks = 0;
    QTimer heartbeat;
    // The heartbeat counts timer ticks, to show the event loop kept running during the download.
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { ++ticks; });
    heartbeat.start(10);
    download->click();
    // The click returns at once while the download runs in the background.
    EXPECT_TRUE(view->Downloader().IsRunning()) << "the click returns while the download runs";
    EXPECT_FALSE(download->isEnabled());

    // "<KB> / <KB> KB  -  <speed> KB/s  -  hh:mm:ss"
    const QRegularExpression progressLine(
        QStringLiteral("^\\d{1,3}(\\.\\d{3})* / 1\\.024 KB  -  \\d+,\\d\\d KB/s  -  \\d\\d:[0-5]\\d:[0-5]\\d$"));
    QString seen;
    int ticksWhenSeen = 0;
    ASSERT_TRUE(waitUntil([&] {
        const QString text = Status(*view);
        // Only a moment strictly between an empty and a full bar counts as mid-download.
        if (!text.isEmpty() && Bar(*view)->value() > 0 && Bar(*view)->value() < Bar(*view)->maximum()) {
            seen = text;
            ticksWhenSeen = ticks;
            return true;
        }
        return false;
    }, 60000));
    // The line should look like "<KB> / <KB> KB  -  <speed> KB/s  -  hh:mm:ss". The total of
    // 1048576 bytes is 1024 KB, shown as "1.024" with a dot thousands separator, and the speed
    // uses a decimal comma.
    EXPECT_TRUE(progressLine.match(seen).hasMatch()) << seen.toStdString();
    // The bar counts bytes, so its maximum is 1048576.
    EXPECT_EQ(Bar(*view)->maximum(), installer.size());
    EXPECT_FALSE(download->isEnabled());
    EXPECT_FALSE(install->isEnabled());

    ASSERT_TRUE(waitUntil([&] { return install->isEnabled(); }, 60000)) << Log().toStdString();
    EXPECT_GT(ticks, ticksWhenSeen) << "the window's own timers kept running during the download";
    EXPECT_TRUE(ReadFile(InstallerPath()) == installer);
    EXPECT_TRUE(view->IsCompleteDownload());
    EXPECT_FALSE(download->isEnabled());
    EXPECT_EQ(Status(*view), QString());
    EXPECT_EQ(Bar(*view)->value(), Bar(*view)->maximum());
    // Only the finished installer is left, with no partial or temporary file.
    EXPECT_THAT(TempFiles(), ElementsAre(QStringLiteral("ApplicationUpdateInstaller.exe")));
}

TEST_F(UpdateWindow, ADroppedConnectionLeavesInstallDisabledAndNoInstallerBehind)
{
    centralsim::CentralSim::FileServing cut = Slow(std::chrono::milliseconds(20));
    // 384*1024 = 393216 bytes: the connection drops after 12 of the 32 chunks.
    cut.stopAfter = 384 * 1024;
    m_sim.PublishFile("/downloads/cut.exe", Installer(1024 * 1024), cut);
    auto view = Window("/downloads/cut.exe");
    QPushButton* download = Button(*view, "BtnDownload");
    QPushButton* install = Button(*view, "BtnInstall");
    bool installEverEnabled = false;
    QTimer watch;
    // Polling every 5 ms catches even a brief enabling of Install.
    QObject::connect(&watch, &QTimer::timeout, [&] { installEverEnabled |= install->isEnabled(); });
    watch.start(5);

    download->click();
    ASSERT_TRUE(waitUntil([&] { return !view->Downloader().IsRunning(); }, 60000));

    EXPECT_FALSE(installEverEnabled);
    EXPECT_FALSE(install->isEnabled());
    EXPECT_TRUE(download->isEnabled()) << "the operator may try again";
    EXPECT_FALSE(view->IsCompleteDownload());
    // After the failure, the bar and the status text are reset to their initial state.
    EXPECT_EQ(Bar(*view)->value(), 0);
    EXPECT_EQ(Status(*view), QString());
    EXPECT_FALSE(QFile::exists(InstallerPath()));
    EXPECT_THAT(TempFiles(), IsEmpty());
    EXPECT_THAT(Log().toStdString(), HasSubstr("TTavoUpdateVersionView.Download: Falha no download de "));

    // Once the line is whole again, Download fetches the whole file.
    m_sim.PublishFile("/downloads/cut.exe", Installer(1024 * 1024));
    // The same window can download again after a failure, and gets the whole file this time.
    download->click();
    ASSERT_TRUE(waitUntil([&] { return install->isEnabled(); }, 60000));
    EXPECT_TRUE(ReadFile(InstallerPath()) == Installer(1024 * 1024));
}

TEST_F(UpdateWindow, AFailedLinkDeletesTheEarlierInstallerAndReenablesDownload)
{
    programFolder().write(QStringLiteral("Temp/ApplicationUpdateInstaller.exe"), "installer of an earlier offer");
    m_sim.FailWithStatus("/downloads/missing.exe", 404, "não encontrado");
    auto view = Window("/downloads/missing.exe");
    Button(*view, "BtnDownload")->click();
    // This is checked right after the click, before the 404 arrives, so the deletion happens at
    // click time.
    EXPECT_FALSE(QFile::exists(InstallerPath())) << "Download deletes the earlier installer first";
    ASSERT_TRUE(waitUntil([&] { return !view->Downloader().IsRunning(); }, 60000));
    EXPECT_TRUE(Button(*view, "BtnDownload")->isEnabled());
    EXPECT_FALSE(Button(*view, "BtnInstall")->isEnabled());
    EXPECT_FALSE(QFile::exists(InstallerPath()));
    EXPECT_THAT(Log().toStdString(), HasSubstr("404"));
}

TEST_F(UpdateWindow, ClosingTheWindowEndsARunningDownload)
{
    m_sim.PublishFile("/downloads/slow.exe", Installer(4 * 1024 * 1024), Slow(std::chrono::milliseconds(50)));
    auto view = Window("/downloads/slow.exe");
    Button(*view, "BtnDownload")->click();
    ASSERT_TRUE(waitUntil([&] { return Bar(*view)->value() > 0; }, 60000));
    view->reject();
    EXPECT_FALSE(view->isVisible());
    view.reset();
    // The window is destroyed before the download finishes; neither the file nor a partial copy
    // may remain.
    QTest::qWait(20); // whatever the download had still posted is dropped with the window
    EXPECT_FALSE(QFile::exists(InstallerPath()));
    EXPECT_THAT(TempFiles(), IsEmpty());
    EXPECT_FALSE(TerminationRequested());
}

TEST_F(UpdateWindow, InstallWhenTheInstallerWasRemovedSaysSoAndEndsTheProgram)
{
    m_sim.PublishFile("/downloads/TavoPDV.exe", Installer(100 * 1024));
    auto view = Window("/downloads/TavoPDV.exe");
    Button(*view, "BtnDownload")->click();
    ASSERT_TRUE(waitUntil([&] { return Button(*view, "BtnInstall")->isEnabled(); }, 60000));
    // The installer is removed between the download and the click on Install.
    ASSERT_TRUE(QFile::remove(InstallerPath()));

    Button(*view, "BtnInstall")->click();

    EXPECT_THAT(m_messages->texts(), ElementsAre(QStringLiteral("O instalador da atualização não foi localizado.\r\n"
                                                                "O sistema será fechado.")));
    EXPECT_EQ(m_messages->messages()[0].Severity, TSeverity::Information);
    EXPECT_TRUE(TerminationRequested());
    // EndsProgram reports that the window ended the program, which matches the termination request
    // above.
    EXPECT_TRUE(view->EndsProgram());
    EXPECT_TRUE(m_started.empty());
    EXPECT_FALSE(view->isVisible());
}

TEST_F(UpdateWindow, AnInstallerThatCannotBeStartedKeepsTheProgramOpen)
{
    // The recording platform reports every start as failed.
    m_startSucceeds = false;
    m_sim.PublishFile("/downloads/TavoPDV.exe", Installer(100 * 1024));
    auto view = Window("/downloads/TavoPDV.exe");
    Button(*view, "BtnDownload")->click();
    ASSERT_TRUE(waitUntil([&] { return Button(*view, "BtnInstall")->isEnabled(); }, 60000));

    Button(*view, "BtnInstall")->click();

    ASSERT_EQ(m_messages->texts().size(), 2);
    // The closing notice is still shown before the start attempt, and the error follows it.
    EXPECT_EQ(m_messages->texts()[0], QStringLiteral("O sistema será fechado para que a atualização seja inicializada."));
    EXPECT_EQ(m_messages->texts()[1],
              QStringLiteral("ATENÇÃO! Não foi possível iniciar o instalador da atualização: ") + InstallerPath());
    EXPECT_EQ(m_messages->messages()[1].Severity, TSeverity::Error);
    EXPECT_FALSE(TerminationRequested());
    EXPECT_FALSE(view->EndsProgram());
    EXPECT_TRUE(view->isVisible());
    EXPECT_THAT(Log().toStdString(), HasSubstr("TTavoUpdateVersionView.BtnInstallClick: "));
}

TEST(DownloadProgressText, KilobytesSpeedAndTimeInTheirFormats)
{
    struct Case {
        qint64 received;
        qint64 total;
        double speed;
        qint64 seconds;
        const char* text;
    };
    // Worked cases: 1536000/1024 = 1500 is shown as "1.500", and 3725 s is 01:02:05. 1048064 bytes
    // is 1023.5 KB, shown as "1.024", and 512 bytes (0.5 KB) is shown as "1", so a half rounds up.
    // 6442450944/1024 = 6291456 KB. 360000 s is 100 hours, so hours are not limited to two digits.
    // The speed 1234.567 is shown as "1234,57", with no thousands separator.
    const Case cases[] = {
        {0, 0, 0.0, 0, "0 / 0 KB  -  0,00 KB/s  -  00:00:00"},
        {1536000, 3072000, 512.5, 3725, "1.500 / 3.000 KB  -  512,50 KB/s  -  01:02:05"},
        {1048064, 1048576, 1234.567, 59, "1.024 / 1.024 KB  -  1234,57 KB/s  -  00:00:59"},
        {512, 2147483648LL * 3, 0.004, 360000, "1 / 6.291.456 KB  -  0,00 KB/s  -  100:00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DownloadProgressText(c.received, c.total, c.speed, c.seconds), QString::fromUtf8(c.text));
}

} // namespace
} // namespace tavo::test
