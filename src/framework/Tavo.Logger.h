#pragma once

#include <QString>

namespace tavo {

// The process-wide logger named "Log4D". The program writes through Info and
// Error only; a failure to write never breaks the operation that logged.
//
// It writes the rolling file configured by "Logs.properties" in the program's
// folder (created with its defaults when missing: every level, the file
// "Logs/Logs.txt", appended across runs, rolled over at 2 MB keeping 9 older
// copies). Each record is one line:
//   2026-12-12 15:04:05,123 [INFO] Log4D (<thread>) - Log | Message:<text>
// The logger configures itself on its first use; safe from several threads.
class TTavoLogger {
public:
    void Info(const QString& text);
    void Warning(const QString& text);
    void Error(const QString& text);
    void Debug(const QString& text);
};

TTavoLogger& Logger();

// Configures the logger from the program's folder now (the program calls it
// while it loads; any later first use does the same). Never raises.
void ConfigureLogger();
// Closes the log file; the next use configures the logger again (tests that
// point the program's folder elsewhere).
void ResetLogger();
// Full path of the log file in use (empty when the logger could not open it).
QString LoggerFileName();

} // namespace tavo
