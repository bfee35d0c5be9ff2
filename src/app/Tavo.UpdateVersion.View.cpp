/*
 * Offers a newer published version at start-up and installs it. CheckVersion asks the central
 * service for the latest version; when it is newer, it clears the Temp folder's old installer,
 * tells the operator and shows the window modally. The window drives a TUpdateDownloader whose
 * signals update the bar, the label and the two buttons. "Instalar" checks the signature again,
 * then either starts the installer and ends the program, or writes the signature beside the
 * package and waits for the root helper's exit code. m_isCompleteDownload gates "Instalar";
 * m_endsProgram tells CheckVersion whether the start goes on.
 */
#include "app/Tavo.UpdateVersion.View.h"

#include "framework/Tavo.Preloader.h"
#include "sync/Tavo.PDV.SyncPolicy.h"
#include "app/Tavo.UpdateVersion.Signature.h"
#include "framework/Tavo.Helpful.h"
#include "framework/Tavo.Logger.h"
#include "framework/Tavo.MessageContext.h"
#include "framework/Tavo.PrivateFiles.h"
#include "framework/Tavo.ProgramFolder.h"
#include "framework/Tavo.Termination.h"
#include "ui/Tavo.Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

namespace tavo {

namespace {

// Log prefixes built once: kCreate tags the version check's errors and kInstall the install steps.
const TLogPrefix kLogUpdate("TTavoUpdateVersionView");
const QString kCreate = kLogUpdate("Create");
const QString kCrLf = QStringLiteral("\r\n");
const QString kInstall = kLogUpdate("BtnInstallClick");

// The install helper's answers (packaging/tavo-pdv-install-update).
enum HelperExit {
    HelperInstalled = 0,
    HelperNoKey = 3,
    HelperBadSignature = 4,
    HelperNotNewer = 5,
    // pkexec: the administrator's authorization was refused or dismissed.
    PkexecNotAuthorized = 126,
    PkexecFailed = 127,
};

// InstallerCommand and InstallPackage both use this name, so the helper is handed the same file
// that InstallPackage writes.
QString SignatureFileOf(const QString& installer) { return installer + QStringLiteral(".sig"); }

} // namespace

// A program not installed from a package runs the installer itself in silent mode, with package
// false. For "/usr/bin", cleanPath turns "/usr/bin/../libexec/..." into
// "/usr/libexec/tavo-pdv/tavo-pdv-install-update".
TInstallerCommand InstallerCommand(const QString& executableFolder, const QString& installer)
{
    if (!ProgramFolder::isInstalled(executableFolder))
        return {installer, {QStringLiteral("/SILENT")}, false};
    // The helper sits beside the executable's prefix, as the package installs
    // it (/usr/bin/tavo-pdv, /usr/libexec/tavo-pdv/tavo-pdv-install-update);
    // pkexec runs only absolute paths named in its policy.
    const QString helper = QDir::cleanPath(executableFolder + QStringLiteral("/../libexec/tavo-pdv/tavo-pdv-install-update"));
    // The helper receives the package and then its signature file.
    return {QStringLiteral("pkexec"), {helper, installer, SignatureFileOf(installer)}, true};
}

TTavoUpdateVersionView::TTavoUpdateVersionView(const QString& link, QWidget* parent) : TTavoBaseView(parent)
{
    setObjectName(QStringLiteral("TTavoUpdateVersionView"));
    // Single border with the system menu only; the size is fixed.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("Tavo | Download e Instalação de Nova Versão"));
    setFixedSize(691, 259);

    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("PnlHeader"));
    header->setAutoFillBackground(true);
    header->setStyleSheet(QStringLiteral("#PnlHeader { background: white; }"));
    auto* logo = new QLabel(header);
    logo->setObjectName(QStringLiteral("ImgLogo"));
    logo->setPixmap(style()->standardIcon(QStyle::SP_ArrowDown).pixmap(48, 48));
    auto* title = new QLabel(QStringLiteral("Atualização Automática de Sistema"), header);
    title->setObjectName(QStringLiteral("LblTitulo"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->addWidget(logo);
    headerLayout->addWidget(title, 1);

    auto* instruction = new QLabel(QStringLiteral("Clique em Download e aguarde a conclusão depois clique em Instalar"), this);
    instruction->setObjectName(QStringLiteral("LblInstrucao"));

    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("ProgressBar"));
    // Called before setTextVisible, so the bar starts empty with a range of 0..100 rather than in
    // Qt's busy animation.
    ResetProgress();
    m_progressBar->setTextVisible(false);

    m_lblDownloadInfo = new QLabel(this);
    m_lblDownloadInfo->setObjectName(QStringLiteral("LblDownloadInfo"));
    m_lblDownloadInfo->setAlignment(Qt::AlignCenter);

    m_btnDownload = new QPushButton(QStringLiteral("Download"), this);
    m_btnDownload->setObjectName(QStringLiteral("BtnDownload"));
    m_btnInstall = new QPushButton(QStringLiteral("Instalar"), this);
    m_btnInstall->setObjectName(QStringLiteral("BtnInstall"));
    // With auto-default off, Enter pressed in the dialog triggers neither download nor install.
    m_btnDownload->setAutoDefault(false);
    m_btnInstall->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_btnDownload);
    buttons->addStretch(1);
    buttons->addWidget(m_btnInstall);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(header);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 4, 12, 0);
    body->addWidget(instruction);
    body->addWidget(m_progressBar);
    body->addWidget(m_lblDownloadInfo);
    body->addStretch(1);
    body->addLayout(buttons);
    layout->addLayout(body, 1);

    // The view owns the downloader as its Qt child. The destination is always the fixed installer
    // path that CheckVersion cleared.
    m_downloader = new TUpdateDownloader(this);
    m_downloader->SetUrl(link);
    m_downloader->SetDestination(UpdateInstallerPath());
    // The downloader emits from its own thread; these connections deliver the calls on this
    // window's thread, where touching widgets is allowed.
    connect(m_downloader, &TUpdateDownloader::Connected, this, &TTavoUpdateVersionView::DownloaderConnected);
    connect(m_downloader, &TUpdateDownloader::Progress, this, &TTavoUpdateVersionView::DownloaderProgress);
    connect(m_downloader, &TUpdateDownloader::Finished, this, &TTavoUpdateVersionView::DownloaderFinished);
    connect(m_btnDownload, &QPushButton::clicked, this, &TTavoUpdateVersionView::BtnDownloadClick);
    connect(m_btnInstall, &QPushButton::clicked, this, &TTavoUpdateVersionView::BtnInstallClick);

    // With no primary screen, the window keeps its default position.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

// StopAndWait ends any running download and joins its thread before the view's members go away.
TTavoUpdateVersionView::~TTavoUpdateVersionView()
{
    m_downloader->StopAndWait();
}

// For "1.2" and "1.3" this gives the intro line, a blank line, "Versão Atual: 1.2", "Versão Nova:
// 1.3", a blank line and the OK hint.
QString TTavoUpdateVersionView::UpdateMessage(const QString& runningVersion, const QString& newVersion)
{
    return QStringLiteral("Uma nova versão do sistema está disponível para atualização.") + kCrLf + kCrLf +
           QStringLiteral("Versão Atual: ") + runningVersion + kCrLf + QStringLiteral("Versão Nova: ") + newVersion +
           kCrLf + kCrLf + QStringLiteral("Clique OK para inciar o processo de atualização.");
}

bool TTavoUpdateVersionView::CheckVersion(TTavoAplicacao aplicacao)
{
    return CheckVersion(aplicacao, ApplicationVersion().ToText());
}

bool TTavoUpdateVersionView::CheckVersion(TTavoAplicacao aplicacao, const QString& runningVersion)
{
    try {
        // When offline or the service is down, no offer is made and the start continues.
        if (!preloader::IsConnectedInternet() || !preloader::WebServerOnline())
            return true;
        // An empty result is logged, and the start goes on without an offer.
        const std::optional<TVersaoDTO> versao = NewVersaoResource()->FindUltimaVersao(aplicacao);
        if (!versao) {
            Logger().Error(kCreate + QStringLiteral("não foi poassível criar o objeto TVersaoDTO."));
            return true;
        }
        // Only a CompareVersion result of 1 leads to the offer; any other result lets the start
        // continue.
        if (CompareVersion(versao->versao, runningVersion) != 1)
            return true;

        const QString folder = UpdateInstallerFolder();
        // A failure here is thrown into the catch below, which logs it and lets the start
        // continue.
        if (!privatefiles::MakeFolder(folder))
            throw Exception(QStringLiteral("Não foi possível criar a pasta %1").arg(folder));
        // Deletes any installer an earlier run left behind before the window opens.
        QFile::remove(UpdateInstallerPath());
        TMessageContext::Show(UpdateMessage(runningVersion, versao->versao), TSeverity::Information);

        // The view lives on the stack: exec() blocks until it closes, and its destructor stops any
        // download still running.
        TTavoUpdateVersionView view(versao->link);
        view.exec();
        // false only when "Instalar" asked the program to end; the caller then abandons the start.
        return !view.EndsProgram();
    } catch (const std::exception& e) {
        Logger().Error(kCreate + messageOf(e));
    } catch (...) {
        Logger().Error(kCreate + QStringLiteral("Erro desconhecido."));
    }
    // Reached only after an exception, so a failed check never blocks the start.
    return true;
}

void TTavoUpdateVersionView::showEvent(QShowEvent* event)
{
    TTavoBaseView::showEvent(event);
    m_lblDownloadInfo->clear();
    // The buttons follow the current state each time the window is shown: Download while idle,
    // Instalar only after a complete download.
    m_btnDownload->setEnabled(!m_downloader->IsRunning());
    m_btnInstall->setEnabled(m_isCompleteDownload);
}

void TTavoUpdateVersionView::done(int result)
{
    // Closing blocks until the download thread has ended, so no download outlives the dialog.
    m_downloader->StopAndWait();
    TTavoBaseView::done(result);
}

void TTavoUpdateVersionView::BtnDownloadClick()
{
    // Ignores clicks while a download runs, whatever the button's enabled state.
    if (m_downloader->IsRunning())
        return;
    const QString installer = UpdateInstallerPath();
    // No download starts while an earlier installer cannot be deleted.
    if (QFile::exists(installer) && !QFile::remove(installer)) {
        TMessageContext::Show(QStringLiteral("Não foi possível apagar o instalador anterior: ") + installer,
                              TSeverity::Error);
        return;
    }
    // An earlier completed download no longer counts once a new one begins.
    m_isCompleteDownload = false;
    m_btnInstall->setEnabled(false);
    // Also before the connection is made, so that a second click cannot start
    // a second download.
    m_btnDownload->setEnabled(false);
    m_downloader->StartDownload();
}

void TTavoUpdateVersionView::BtnInstallClick()
{
    const QString installer = UpdateInstallerPath();
    // With no installer on disk, the program still ends, as it would after a successful start.
    if (!QFile::exists(installer)) {
        TMessageContext::Show(QStringLiteral("O instalador da atualização não foi localizado.") + kCrLf +
                                  QStringLiteral("O sistema será fechado."),
                              TSeverity::Information);
        EndProgram();
        return;
    }
    // Checked again right before it runs: nothing unverified is ever started,
    // whatever happened to the file since its download.
    const QString refusal = CheckUpdateSignatureOfFile(installer, m_downloader->Signature());
    if (!refusal.isEmpty()) {
        RefuseInstaller(refusal);
        return;
    }
    // Where the running executable sits decides between the package helper and the self-started
    // installer.
    const TInstallerCommand command = InstallerCommand(TPlatform::ExecutableFolder(), installer);
    if (command.package) {
        InstallPackage(command, installer);
        return;
    }
    TMessageContext::Show(QStringLiteral("O sistema será fechado para que a atualização seja inicializada."),
                          TSeverity::Information);
#ifdef Q_OS_UNIX
    // Gives the downloaded file the program's permission mode so it can be started.
    QFile::setPermissions(installer, privatefiles::ProgramMode);
#endif
    if (!TPlatform::StartProgram(command.program, command.arguments)) {
        // The program stays open: the operator can go on working and try
        // again at the next start.
        Logger().Error(kInstall + QStringLiteral("não foi possível iniciar ") + installer);
        TMessageContext::Show(QStringLiteral("ATENÇÃO! Não foi possível iniciar o instalador da atualização: ") + installer,
                              TSeverity::Error);
        return;
    }
    // Ends only after the installer has actually started.
    EndProgram();
}

void TTavoUpdateVersionView::InstallPackage(const TInstallerCommand& command, const QString& installer)
{
    // The helper reads the signature from a file beside the package; it is
    // the one just checked.
    const QString signatureFile = SignatureFileOf(installer);
    {
        QFile file(signatureFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !privatefiles::Restrict(file) ||
            file.write(m_downloader->Signature()) != m_downloader->Signature().size() || !file.flush()) {
            Logger().Error(kInstall + QStringLiteral("não foi possível gravar ") + signatureFile);
            TMessageContext::Show(QStringLiteral("ATENÇÃO! Não foi possível iniciar o instalador da atualização: ") +
                                      installer,
                                  TSeverity::Error);
            return;
        }
    }
    TMessageContext::Show(QStringLiteral("A atualização será instalada. Se for pedida, informe a senha do administrador."),
                          TSeverity::Information);
    // RunProgram blocks until the helper exits; both buttons stay disabled meanwhile.
    m_btnDownload->setEnabled(false);
    m_btnInstall->setEnabled(false);
    Logger().Info(kInstall + command.program + QLatin1Char(' ') + command.arguments.join(QLatin1Char(' ')));
    const int exit = TPlatform::RunProgram(command.program, command.arguments);
    // The signature file is deleted whatever the outcome, before the exit code is examined.
    QFile::remove(signatureFile);
    switch (exit) {
    case HelperInstalled: {
        QFile::remove(installer);
        Logger().Info(kInstall + QStringLiteral("atualização instalada."));
        TMessageContext::Show(QStringLiteral("A atualização foi instalada. O sistema será reiniciado."),
                              TSeverity::Information);
        // The new version starts as this one was started (full screen, say).
        const QString program = QDir(TPlatform::ExecutableFolder()).filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        if (!TPlatform::StartProgram(program, QCoreApplication::arguments().mid(1)))
            Logger().Error(kInstall + QStringLiteral("não foi possível reiniciar ") + program);
        // The program ends even when the restart fails; the failure is only logged.
        EndProgram();
        return;
    }
    // Refusals from the helper delete the installer, so a new download is needed.
    case HelperBadSignature:
        RefuseInstaller(QStringLiteral("a assinatura não confere com a chave do pacote instalado"));
        return;
    case HelperNotNewer:
        RefuseInstaller(QStringLiteral("o arquivo não é uma versão mais nova deste terminal"));
        return;
    case HelperNoKey:
        RefuseInstaller(QStringLiteral("o pacote instalado não tem chave para conferir atualizações"));
        return;
    // Any other code leaves the checked installer in place for another attempt.
    default:
        break;
    }
    // Not installed, the checked file kept: the operator goes on working and
    // may try again.
    Logger().Error(kInstall + QStringLiteral("a instalação terminou com o código %1: ").arg(exit) + installer);
    // Only "Instalar" is re-enabled; Download stays disabled from before the helper ran.
    m_btnInstall->setEnabled(true);
    // pkexec's own codes, 126 and 127, are reported as a missing authorization, and every other
    // code is shown with its number.
    TMessageContext::Show(exit == PkexecNotAuthorized || exit == PkexecFailed
                              ? QStringLiteral("ATENÇÃO! A atualização não foi instalada: a instalação não foi autorizada.")
                              : QStringLiteral("ATENÇÃO! A atualização não foi instalada (código %1). Avise o suporte.")
                                    .arg(exit),
                          TSeverity::Error);
}

// Deletes the installer, logs the reason and download URL, then resets the window so Download can
// start over.
void TTavoUpdateVersionView::RefuseInstaller(const QString& reason)
{
    QFile::remove(UpdateInstallerPath());
    Logger().Error(QLatin1String(kLogUpdate.Name()) + QStringLiteral(": instalador recusado (%1), arquivo apagado: %2")
                       .arg(reason, m_downloader->Url()));
    m_isCompleteDownload = false;
    ResetProgress();
    m_lblDownloadInfo->clear();
    m_btnDownload->setEnabled(true);
    m_btnInstall->setEnabled(false);
    TMessageContext::Show(RefusalMessage(reason), TSeverity::Error);
}

QString TTavoUpdateVersionView::RefusalMessage(const QString& reason)
{
    return QStringLiteral("ATENÇÃO! A atualização foi recusada: ") + reason + QStringLiteral(".") + kCrLf +
           QStringLiteral("O arquivo baixado foi apagado e nada foi instalado. Avise o suporte.");
}

// CheckVersion reads the flag after exec() returns. accept() closes the dialog through done(),
// which waits for the downloader.
void TTavoUpdateVersionView::EndProgram()
{
    m_endsProgram = true;
    RequestTermination();
    accept();
}

// ------------------------------------------------------------ downloader

void TTavoUpdateVersionView::SetProgress(qint64 position, qint64 maximum)
{
    // The bar counts in int; very large files are shown in coarser steps.
    qint64 unit = 1;
    // QProgressBar counts in int. For a 3 GiB file (3221225472 bytes), which is above INT_MAX
    // (2147483647), the unit becomes 1024 and the bar counts 3145728 KiB.
    while (maximum / unit > INT_MAX)
        unit *= 1024;
    // An unknown total (-1) gives a maximum of 0, which shows Qt's busy animation; the position is
    // clamped into 0..maximum.
    m_progressBar->setMaximum(static_cast<int>(std::max<qint64>(maximum, 0) / unit));
    m_progressBar->setValue(static_cast<int>(std::clamp<qint64>(position, 0, std::max<qint64>(maximum, 0)) / unit));
}

void TTavoUpdateVersionView::ResetProgress()
{
    // An empty bar. (A zero maximum would make Qt show its busy animation,
    // which is kept for a download whose size the server does not announce.)
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
}

void TTavoUpdateVersionView::DownloaderConnected()
{
    // A new connection restarts the bar at zero and keeps Download disabled.
    m_progressBar->setValue(0);
    m_btnDownload->setEnabled(false);
}

void TTavoUpdateVersionView::DownloaderProgress(qint64 received, qint64 total, double kilobytesPerSecond,
                                                qint64 seconds)
{
    SetProgress(received, total);
    m_lblDownloadInfo->setText(DownloadProgressText(received, total, kilobytesPerSecond, seconds));
}

void TTavoUpdateVersionView::DownloaderFinished(TUpdateDownloader::TDownloadState state, bool complete,
                                                const QString& error)
{
    // The error is empty after a stop, so nothing is logged then.
    if (!error.isEmpty())
        Logger().Error(kLogUpdate("Download") + error);
    // SocketClosed must run first: it sets m_isCompleteDownload, which AfterDownload reads.
    SocketClosed(state, complete);
    AfterDownload(state);
    // The installer was deleted by the downloader; the operator learns why.
    if (!m_downloader->Refusal().isEmpty())
        TMessageContext::Show(RefusalMessage(m_downloader->Refusal()), TSeverity::Error);
}

void TTavoUpdateVersionView::SocketClosed(TUpdateDownloader::TDownloadState state, bool complete)
{
    m_lblDownloadInfo->clear();
    switch (state) {
    // After a stop, the bar is zeroed and a new download may begin.
    case TUpdateDownloader::TDownloadState::Stopped:
        m_progressBar->setValue(0);
        m_btnDownload->setEnabled(true);
        break;
    // An incomplete end changes nothing here; AfterDownload then resets the bar and buttons.
    case TUpdateDownloader::TDownloadState::Downloading:
        // Complete only when every announced byte arrived and the file is in
        // place, not merely when the bar shows 100 %.
        if (complete) {
            m_isCompleteDownload = true;
            m_btnDownload->setEnabled(false);
            m_btnInstall->setEnabled(true);
        }
        break;
    case TUpdateDownloader::TDownloadState::Paused:
        m_btnDownload->setEnabled(true);
        break;
    }
}

void TTavoUpdateVersionView::AfterDownload(TUpdateDownloader::TDownloadState state)
{
    m_lblDownloadInfo->clear();
    // A complete download keeps the full bar and enables Instalar. Any other end empties the bar
    // and offers Download again.
    if (state == TUpdateDownloader::TDownloadState::Downloading && m_isCompleteDownload) {
        m_btnDownload->setEnabled(false);
        m_btnInstall->setEnabled(true);
        return;
    }
    ResetProgress();
    m_btnDownload->setEnabled(true);
    m_btnInstall->setEnabled(false);
}

} // namespace tavo
