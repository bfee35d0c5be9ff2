#pragma once

#include <QApplication>

namespace tavo {

// The program's application object. A failure that no handler caught reaches
// the operator as an error box with its message (and the log), instead of
// ending the program.
class TTavoApplication : public QApplication {
    Q_OBJECT
public:
    TTavoApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the message of an uncaught failure.
    static void ShowException(const QString& message);

    // Qt's own texts (standard buttons, the file dialog, the date picker) in
    // Brazilian Portuguese, from the translations installed with Qt. False,
    // with a log line, when they are not installed: those texts then stay in
    // English.
    static bool LoadQtTranslations();
};

} // namespace tavo
