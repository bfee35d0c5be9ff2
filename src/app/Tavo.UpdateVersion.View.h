#pragma once

#include "app/Tavo.UpdateVersion.Downloader.h"
#include "framework/Tavo.Base.View.h"
#include "web/Tavo.Web.Resource.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace tavo {

// How a checked installer is installed on this terminal (docs/updates.md):
// - a program run from its build or a copied folder starts the installer
//   itself in silent mode and ends;
// - a program installed from a package (its executable under /usr) hands the
//   Debian package and its signature to the package's install helper, run as
//   root through pkexec; the helper checks the signature again itself, with
//   the key the package carries, before apt-get installs it. The program
//   waits for it and starts again in its new version.
struct TInstallerCommand {
    QString program;
    QStringList arguments;
    bool package = false;
};

// The command for the installer at `installer` (its signature beside it,
// `installer` + ".sig") of a program whose executable is in
// `executableFolder`.
TInstallerCommand InstallerCommand(const QString& executableFolder, const QString& installer);

// The start-up offer of a newer published version of the program: a small
// window that downloads the installer into the folder "Temp" of the program's
// folder and, on request, installs it (InstallerCommand) and ends the
// program. Closing it lets the start go on.
class TTavoUpdateVersionView : public TTavoBaseView {
    Q_OBJECT
public:
    // The window for downloading the installer published at `link`.
    explicit TTavoUpdateVersionView(const QString& link, QWidget* parent = nullptr);
    ~TTavoUpdateVersionView() override;

    // The version check of the start: when the internet and the central
    // service are reachable and the service publishes a newer version of
    // `aplicacao` than the running one, tells the operator and shows the
    // window modally. Never raises: failures are logged and the start goes
    // on. Returns false when the program is ending so that the installer can
    // run; the caller then abandons the rest of the start.
    static bool CheckVersion(TTavoAplicacao aplicacao);
    // The same against a given running version.
    static bool CheckVersion(TTavoAplicacao aplicacao, const QString& runningVersion);

    // The information shown before the window (lines broken with CR LF).
    static QString UpdateMessage(const QString& runningVersion, const QString& newVersion);

    bool IsCompleteDownload() const { return m_isCompleteDownload; }
    // Whether "Instalar" asked the program to end.
    bool EndsProgram() const { return m_endsProgram; }
    TUpdateDownloader& Downloader() { return *m_downloader; }

    void BtnDownloadClick();
    // Installs the installer only when its signature verifies against the
    // program's key; otherwise it is deleted, the refusal logged and shown,
    // and nothing is started.
    void BtnInstallClick();

    // What the operator is told when an installer is refused for `reason`.
    static QString RefusalMessage(const QString& reason);

protected:
    void showEvent(QShowEvent* event) override;
    // Closing the window ends a running download first.
    void done(int result) override;

private:
    void DownloaderConnected();
    void DownloaderProgress(qint64 received, qint64 total, double kilobytesPerSecond, qint64 seconds);
    void DownloaderFinished(TUpdateDownloader::TDownloadState state, bool complete, const QString& error);
    void SocketClosed(TUpdateDownloader::TDownloadState state, bool complete);
    void AfterDownload(TUpdateDownloader::TDownloadState state);
    void SetProgress(qint64 position, qint64 maximum);
    void ResetProgress();
    void EndProgram();
    void RefuseInstaller(const QString& reason);
    void InstallPackage(const TInstallerCommand& command, const QString& installer);

    TUpdateDownloader* m_downloader = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_lblDownloadInfo = nullptr;
    QPushButton* m_btnDownload = nullptr;
    QPushButton* m_btnInstall = nullptr;
    bool m_isCompleteDownload = false;
    bool m_endsProgram = false;
};

} // namespace tavo
