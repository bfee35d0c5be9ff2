#include "app/Tavo.Application.View.h"
#include "app/Tavo.PDV.Principal.View.h"
#include "ui/Tavo.Preloader.View.h"
#include "app/Tavo.ProgramFiles.h"
#include "framework/Tavo.Helpful.h"
#include "framework/Tavo.Logger.h"
#include "framework/Tavo.PrivateFiles.h"
#include "ui/Tavo.PDV.MessageAppender.View.h"
#include "framework/platform/Tavo.SingleInstance.h"
#include "sales/Tavo.PDV.ImpressaoEditor.View.h"
#include "boxes/Tavo.PDV.Camarote.CTR.h"
#include "sales/Tavo.PDV.Venda.CTR.h"
#include "server/Tavo.Server.Database.h"
#include "store/Tavo.PDV.Database.h"
#include "turnstile/Tavo.PDV.Catraca.Manager.h"
#include "ui/Tavo.Report.PrintService.h"
#ifdef TAVO_WITH_TEST_DRIVER
#include "ui/Tavo.TestDriver.h"
#endif
#include "framework/Tavo.WindowPlacement.View.h"

#include <QLocale>
#include <QMessageBox>

int main(int argc, char* argv[])
{
    // Before any thread exists: the environment is written.
    const QString zone = tavo::PinLocalTimeZone();
    tavo::TTavoApplication app(argc, argv);
    // Screens and printouts speak Brazilian Portuguese whatever the machine's locale.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

    // The terminal's data is its user's only: whatever the program creates,
    // and what an earlier run left open to others.
    tavo::privatefiles::RestrictNewFiles();
    // Set up while the program loads, before any window exists.
    tavo::ConfigureLogger();
    tavo::Logger().Info(QStringLiteral("TavoPDV: fuso horário ") + zone);
    tavo::ProtectProgramFolder();
    // The local database's key is derived while the windows are built.
    tavo::TPDVDatabase::PrepareKey();
    // Qt's own dialogs and buttons speak the terminal's language too.
    tavo::TTavoApplication::LoadQtTranslations();
    tavo::TPreloaderView::Instance();
    tavo::TPDVMessageAppender::Register();
    // Printouts go to the named printer (or a preview); the configuration
    // dialog edits the stored ticket templates.
    static tavo::ReportPrintService printService;
    tavo::ReportOutput::install(&printService);
    tavo::TPDVImpressaoEditorView::RegisterTemplatesProvider();
    tavo::TPDVCatracaManager::GetInstance()->SetForegroundRunner(tavo::RunWithPreloader);
    tavo::TPDVVendaCTR::SetForegroundRunner(tavo::RunWithPreloader);
    tavo::TPDVCamaroteCTR::SetWaitNotice(tavo::SetPreloaderText);

    tavo::TSingleInstance instance(QStringLiteral("TavoPDV"));
    if (!instance.TryAcquire()) {
        if (instance.HeldByAnother()) {
            QMessageBox::information(nullptr, QStringLiteral("ATENÇÃO"), instance.RefusalText());
            return 0;
        }
        // Not another instance: the reason the lock could not be taken.
        tavo::Logger().Error(QStringLiteral("TSingleInstance: ") + instance.FailureReason());
        QMessageBox::critical(nullptr, QStringLiteral("ATENÇÃO"), instance.RefusalText());
        return 1;
    }

    // A venue database connection is never opened merely by configuring it.
    tavo::TServerDatabase::SetAutoConnect(false);

    QApplication::setApplicationDisplayName(QStringLiteral("Tavo | Ponto de Venda"));
    QApplication::setApplicationName(QStringLiteral("Tavo | Ponto de Venda"));
#ifdef TAVO_WITH_TEST_DRIVER
    // Automated tests drive the program through a local socket; off unless
    // TAVO_TEST_DRIVER names one (docs/features/test-driver.md). Only builds made
    // with the tests carry it. Only the instance that runs listens.
    tavo::TTavoTestDriver::StartFromEnvironment(&app);
#endif
    tavo::TPDVPrincipalView window;
    tavo::SetOpenMaximized(&window);  // the whole screen, also without a window manager
    // "--full-screen": a kiosk terminal started at login (docs/installing.md).
    if (QCoreApplication::arguments().contains(QStringLiteral("--full-screen")))
        window.showFullScreen();
    else
        window.show();
    const int result = app.exec();
    tavo::TPDVCatracaManager::GetInstance()->Finalize();
    tavo::TServerConnection::Reset();
    return result;
}
