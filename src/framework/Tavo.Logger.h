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

// The start of a class's log lines, "<name>.<operation>: ". Each class that
// logs keeps the name it logs under in one constant beside its code
// (kLogVenda, kLogCaixa, ...), so that its lines agree with each other. The
// name is the one the logs have always carried for that work, which support
// searches by; where work moved to another class, its lines kept their name
// (printing logs as "TPDVVendaCTR" from TPDVImpressaoVendas), and the
// constant's comment says so.
class TLogPrefix {
public:
    constexpr explicit TLogPrefix(const char* name) : m_name(name) {}
    QString operator()(const char* operation) const
    {
        return QLatin1String(m_name) + QLatin1Char('.') + QLatin1String(operation) + QStringLiteral(": ");
    }
    const char* Name() const { return m_name; }

private:
    const char* m_name;
};

// Configures the logger from the program's folder now (the program calls it
// while it loads; any later first use does the same). Never raises.
void ConfigureLogger();
// Closes the log file; the next use configures the logger again (tests that
// point the program's folder elsewhere).
void ResetLogger();
// Full path of the log file in use (empty when the logger could not open it).
QString LoggerFileName();

} // namespace tavo
