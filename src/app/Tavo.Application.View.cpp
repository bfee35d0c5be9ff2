/*
 * Catches any exception thrown while Qt delivers an event and shows its message in an error box,
 * so it does not escape the event loop. Also installs Qt's own Brazilian Portuguese texts once per
 * process. ShowException is the single way a message reaches TMessageContext::ShowFailure, and
 * other screens reuse it.
 */
#include "app/Tavo.Application.View.h"

#include "framework/Tavo.Exceptions.h"
#include "framework/Tavo.Logger.h"
#include "framework/Tavo.MessageContext.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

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
    // Reached only after a caught failure, so the event counts as not handled.
    return false;
}

void TTavoApplication::ShowException(const QString& message) { TMessageContext::ShowFailure(message); }

bool TTavoApplication::LoadQtTranslations()
{
    static QTranslator* installed = nullptr;
    if (installed)
        return true;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                          folder)) {
        // Deleted on failure and the static stays null, so a later call tries the load again.
        delete translator;
        Logger().Warning(QStringLiteral("TTavoApplication: as traduções do Qt para o português (qtbase_pt_BR.qm) não "
                                        "foram encontradas em %1; as janelas padrão do Qt ficam em inglês.")
                             .arg(folder));
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

} // namespace tavo
