#include "app/Tavo.Application.View.h"
#include "app/Tavo.PDV.Principal.View.h"
#include "app/Tavo.Preloader.View.h"
#include "framework/Tavo.Logger.h"
#include "framework/Tavo.PDV.MessageAppender.View.h"
#include "framework/platform/Tavo.SingleInstance.h"
#include "sales/Tavo.PDV.ImpressaoEditor.View.h"
#include "sales/Tavo.PDV.Venda.CTR.h"
#include "server/Tavo.Server.Database.h"
#include "turnstile/Tavo.PDV.Catraca.Manager.h"
#include "ui/Tavo.Report.PrintService.h"
#include "ui/Tavo.TestDriver.h"
#include "ui/Tavo.WindowPlacement.h"

#include <QLocale>
#include <QMessageBox>

int main(int argc, char* argv[])
{
    tavo::TTavoApplication app(argc, argv);
    // Screens and printouts speak Brazilian Portuguese whatever the machine's locale.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

    // Set up while the program loads, before any window exists.
    tavo::ConfigureLogger();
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
    // Automated tests drive the program through a local socket; off unless
    // TAVO_TEST_DRIVER names one (docs/architecture.md). Only the instance
    // that runs listens.
    tavo::TTavoTestDriver::StartFromEnvironment(&app);
    tavo::TPDVPrincipalView window;
    tavo::SetOpenMaximized(&window);  // the whole screen, also without a window manager
    window.show();
    const int result = app.exec();
    tavo::TPDVCatracaManager::GetInstance()->Finalize();
    tavo::TServerConnection::Reset();
    return result;
}
