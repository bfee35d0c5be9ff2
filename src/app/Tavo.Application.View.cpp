#include "app/Tavo.Application.View.h"

#include "framework/Tavo.Exceptions.h"
#include "framework/Tavo.Logger.h"
#include "framework/Tavo.MessageContext.h"

namespace tavo {

TTavoApplication::TTavoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TTavoApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowException(messageOf(e));
    } catch (...) {
        ShowException(QStringLiteral("Erro desconhecido."));
    }
    return false;
}

void TTavoApplication::ShowException(const QString& message)
{
    Logger().Error(QStringLiteral("TTavoApplication: ") + message);
    try {
        TMessageContext::Show(message, TSeverity::Error);
    } catch (...) {
        // Without a message service the log line is all that can be done.
    }
}

} // namespace tavo
