#include "app/Tavo.PDV.Principal.View.h"
#include "app/Tavo.Preloader.View.h"
#include "framework/platform/Tavo.SingleInstance.h"

#include <QApplication>
#include <QLocale>
#include <QScreen>
#include <QMessageBox>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Screens and printouts speak Brazilian Portuguese whatever the machine's locale.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

    // Set up before any window exists.
    tavo::TPreloaderView::Instance();

    tavo::TSingleInstance instance(QStringLiteral("TavoPDV"));
    if (!instance.TryAcquire()) {
        QMessageBox::information(nullptr, QStringLiteral("ATENÇÃO"),
                                 QStringLiteral("ATENÇÃO! O sistema já se encontra em execução! Impossível abrir "
                                                "outra instância."));
        return 0;
    }

    QApplication::setApplicationDisplayName(QStringLiteral("Tavo | Ponto de Venda"));
    QApplication::setApplicationName(QStringLiteral("Tavo | Ponto de Venda"));
    tavo::TPDVPrincipalView window;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window.setGeometry(screen->availableGeometry()); // also without a window manager
    window.showMaximized();
    return app.exec();
}
