#pragma once

#include <QString>

namespace tavo {

// The process-wide logger named "Log4D". The program writes through Info and
// Error only; a failure to write never breaks the operation that logged.
class TTavoLogger {
public:
    void Info(const QString& text);
    void Error(const QString& text);
    void Debug(const QString& text);
};

TTavoLogger& Logger();

} // namespace tavo
