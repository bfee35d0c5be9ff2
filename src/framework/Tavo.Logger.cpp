#include "framework/Tavo.Logger.h"

#include <cstdio>

// Plain standard-error logger until the rolling file log is configured.
namespace tavo {

void TTavoLogger::Info(const QString& text) { std::fprintf(stderr, "[INFO] %s\n", qUtf8Printable(text)); }
void TTavoLogger::Error(const QString& text) { std::fprintf(stderr, "[ERROR] %s\n", qUtf8Printable(text)); }
void TTavoLogger::Debug(const QString& text) { std::fprintf(stderr, "[DEBUG] %s\n", qUtf8Printable(text)); }

TTavoLogger& Logger()
{
    static TTavoLogger logger;
    return logger;
}

} // namespace tavo
