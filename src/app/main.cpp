#include "app/Tavo.PDV.Principal.View.h"
#include "app/Tavo.Preloader.View.h"
#include "framework/platform/Tavo.SingleInstance.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);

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
    window.showMaximized();
    return app.exec();
}
