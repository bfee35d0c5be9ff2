/*
 * Builds one spdlog rotating-file logger from a properties file in the program folder, writing a
 * default file first when there is none, and routes the four TTavoLogger levels to it. All state
 * sits in one mutex-guarded LoggerState. Configuration runs on the first message or file-name
 * query, runs again on ConfigureLogger, and ResetLogger clears it so that the next use configures
 * anew. Failures are swallowed and reported to standard error once per configuration.
 */
#include "framework/Tavo.Logger.h"

#include "framework/Tavo.PrivateFiles.h"
#include "framework/Tavo.PropertiesFile.h"
#include "framework/Tavo.ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

namespace tavo {
namespace {

constexpr const char* ConfigFileName = "Logs.properties";
// Fallbacks when maxFileSize or maxBackupIndex is missing, unparsable or out of range: 2 MiB per
// file and nine backups.
constexpr std::size_t DefaultMaxFileSize = 2 * 1024 * 1024;
constexpr std::size_t DefaultMaxBackupIndex = 9;

// Level names as the log has always written them.
class UpperLevelFlag final : public spdlog::custom_flag_formatter {
public:
    // spdlog's levels run trace, debug, info, warn, err, critical, off, so this table prints
    // critical as FATAL. Any index past the table prints OFF.
    void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override
    {
        static constexpr const char* names[] = {"TRACE", "DEBUG", "INFO", "WARN", "ERROR", "FATAL", "OFF"};
        const auto index = static_cast<std::size_t>(msg.level);
        const char* name = index < std::size(names) ? names[index] : "OFF";
        dest.append(name, name + std::char_traits<char>::length(name));
    }
    std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<UpperLevelFlag>(); }
};

// configured stays true after a failed configuration, so a broken setup is not retried on every
// message. In that case logger is null and fileName is empty.
struct LoggerState {
    std::mutex mutex;
    bool configured = false;
    std::shared_ptr<spdlog::logger> logger;
    QString fileName;
};

LoggerState& state()
{
    static LoggerState s;
    return s;
}

// Reports the logger's own failures once per configuration.
std::atomic<bool> g_failureReported{false};

void reportFailureOnce(const std::string& what)
{
    // exchange sets the flag and answers its old value, so only the first failure after each
    // configuration is printed.
    if (!g_failureReported.exchange(true))
        std::fprintf(stderr, "Log4D: %s\n", what.c_str());
}

// QSaveFile replaces the file in one step, and access is restricted before any byte is written.
// configureLocked reads back only the fileName, append, rootLogger, maxFileSize and maxBackupIndex
// keys.
void writeDefaultConfiguration(const QString& path)
{
    const QString logFolder = ProgramFolder::file(QStringLiteral("Logs"));
    privatefiles::MakeFolder(logFolder);
    const QString logFile = QDir(logFolder).absoluteFilePath(QStringLiteral("Logs.txt"));
    const QStringList lines = {
        QStringLiteral("log4d.debug=TRUE"),
        QStringLiteral("log4d.loggerFactory=TLogDefaultLoggerFactory"),
        QStringLiteral("log4d.rootLogger=ALL,ROOT"),
        QStringLiteral("log4d.appender.ROOT=TLogRollingFileAppender"),
        QStringLiteral("log4d.appender.ROOT.append=TRUE"),
        QStringLiteral("log4d.appender.ROOT.fileName=") + logFile,
        QStringLiteral("log4d.appender.ROOT.errorHandler=TLogOnlyOnceErrorHandler"),
        QStringLiteral("log4d.appender.ROOT.layout=TLogPatternLayout"),
        QStringLiteral("log4d.appender.ROOT.layout.dateFormat=yyyy-mm-dd hh:MM:ss,zzz"),
        QStringLiteral("log4d.appender.ROOT.layout.pattern=%d [%p] %c (%t) - %m%n"),
        QStringLiteral("log4d.appender.ROOT.maxBackupIndex=9"),
        QStringLiteral("log4d.appender.ROOT.maxFileSize=2MB"),
    };
    QSaveFile file(path);
    const QByteArray text = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || !privatefiles::Restrict(file) || file.write(text) != text.size() ||
        !file.commit())
        reportFailureOnce("cannot write " + path.toStdString());
}

spdlog::level::level_enum levelOf(const QString& rootLogger)
{
    // Only the first comma-separated field counts: "WARN,ROOT" gives warn. An empty or unknown
    // level logs everything.
    const QString level = rootLogger.section(QLatin1Char(','), 0, 0).trimmed().toUpper();
    if (level == QLatin1String("TRACE") || level == QLatin1String("ALL") || level.isEmpty())
        return spdlog::level::trace;
    if (level == QLatin1String("DEBUG"))
        return spdlog::level::debug;
    if (level == QLatin1String("INFO"))
        return spdlog::level::info;
    if (level == QLatin1String("WARN"))
        return spdlog::level::warn;
    if (level == QLatin1String("ERROR"))
        return spdlog::level::err;
    if (level == QLatin1String("FATAL"))
        return spdlog::level::critical;
    if (level == QLatin1String("OFF"))
        return spdlog::level::off;
    return spdlog::level::trace;
}

// "2MB", "512KB", "1GB" or a count of bytes.
std::size_t sizeOf(const QString& text)
{
    // Example: "512KB" becomes 512 × 1024 = 524288 bytes, while "0MB" or "two" falls back to 2
    // MiB.
    QString value = text.trimmed().toUpper();
    std::size_t unit = 1;
    if (value.endsWith(QLatin1String("KB"))) {
        unit = 1024;
        value.chop(2);
    } else if (value.endsWith(QLatin1String("MB"))) {
        unit = 1024 * 1024;
        value.chop(2);
    } else if (value.endsWith(QLatin1String("GB"))) {
        unit = 1024 * 1024 * 1024;
        value.chop(2);
    }
    bool ok = false;
    const qulonglong number = value.trimmed().toULongLong(&ok);
    if (!ok || number == 0)
        return DefaultMaxFileSize;
    return static_cast<std::size_t>(number) * unit;
}

std::size_t backupsOf(const QString& text)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    // A negative count or one above 1000 falls back to nine.
    if (!ok || number < 0 || number > 1000)
        return DefaultMaxBackupIndex;
    return static_cast<std::size_t>(number);
}

void configureLocked(LoggerState& s)
{
    // Set before anything can throw, and the previous logger is dropped. A failure leaves logging
    // off until ConfigureLogger or ResetLogger.
    s.configured = true;
    s.logger.reset();
    s.fileName.clear();
    g_failureReported = false;
    try {
        const QString configPath = ProgramFolder::file(QLatin1String(ConfigFileName));
        if (!QFile::exists(configPath))
            writeDefaultConfiguration(configPath);
        const TPropertiesFile config = TPropertiesFile::Load(configPath);

        QString fileName = config.Value(QStringLiteral("log4d.appender.ROOT.fileName")).trimmed();
        if (fileName.isEmpty())
            fileName = QStringLiteral("Logs/Logs.txt");
        // A relative name, such as the default "Logs/Logs.txt", resolves against the program
        // folder. An absolute name stays as it is.
        fileName = QDir(ProgramFolder::path()).absoluteFilePath(QDir::fromNativeSeparators(fileName));
        privatefiles::MakeFolder(QFileInfo(fileName).absolutePath());
        // append=FALSE starts a fresh log by deleting the old file. Any other value keeps
        // appending.
        if (config.Value(QStringLiteral("log4d.appender.ROOT.append")).trimmed().toUpper() == QLatin1String("FALSE"))
            QFile::remove(fileName);

        // The log and each file the rotation opens are the program's user's only.
        spdlog::file_event_handlers ownerOnly;
        // Runs after spdlog opens each file, including rotated ones. When group or others hold any
        // permission, only the owner's bits are kept.
        ownerOnly.after_open = [](const spdlog::filename_t&, std::FILE* stream) {
            struct stat status {};
            if (::fstat(::fileno(stream), &status) == 0 && (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
                ::fchmod(::fileno(stream), status.st_mode & S_IRWXU);
        };
        // The false argument means no rotation when the file is opened, only when it passes the
        // size limit.
        auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
            QFile::encodeName(fileName).toStdString(),
            sizeOf(config.Value(QStringLiteral("log4d.appender.ROOT.maxFileSize"))),
            backupsOf(config.Value(QStringLiteral("log4d.appender.ROOT.maxBackupIndex"))), false, ownerOnly);
        auto formatter = std::make_unique<spdlog::pattern_formatter>();
        // '%*' prints the upper-case level from UpperLevelFlag, %e the milliseconds, %n the name
        // "Log4D" and %t the thread id.
        formatter->add_flag<UpperLevelFlag>('*').set_pattern("%Y-%m-%d %H:%M:%S,%e [%*] %n (%t) - %v");
        sink->set_formatter(std::move(formatter));

        auto logger = std::make_shared<spdlog::logger>("Log4D", std::move(sink));
        logger->set_level(levelOf(config.Value(QStringLiteral("log4d.rootLogger"))));
        // Flushing at every level sends each line to the file at once, at the cost of one write
        // per message.
        logger->flush_on(spdlog::level::trace);
        // Errors spdlog meets while writing go to the once-per-configuration report instead of
        // spdlog's own handler.
        logger->set_error_handler([](const std::string& what) { reportFailureOnce(what); });
        s.logger = std::move(logger);
        s.fileName = fileName;
    } catch (const std::exception& e) {
        reportFailureOnce(e.what());
    } catch (...) {
        reportFailureOnce("unknown failure while configuring the log");
    }
}

std::shared_ptr<spdlog::logger> currentLogger()
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.configured)
        configureLocked(s);
    // A shared pointer keeps the logger alive for a message already being written, even if another
    // thread reconfigures meanwhile.
    return s.logger;
}

void write(spdlog::level::level_enum level, const QString& text) noexcept
{
    try {
        if (auto logger = currentLogger()) {
            const QByteArray utf8 = text.toUtf8();
            logger->log(level, "Log | Message:{}", std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
        }
    } catch (...) {
        // Logging never breaks the operation that logged.
    }
}

} // namespace

void TTavoLogger::Info(const QString& text) { write(spdlog::level::info, text); }
void TTavoLogger::Warning(const QString& text) { write(spdlog::level::warn, text); }
void TTavoLogger::Error(const QString& text) { write(spdlog::level::err, text); }
void TTavoLogger::Debug(const QString& text) { write(spdlog::level::debug, text); }

TTavoLogger& Logger()
{
    static TTavoLogger logger;
    return logger;
}

void ConfigureLogger()
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Unlike the lazy path, this configures even when already configured, so the properties file
    // is read again.
    configureLocked(s);
}

void ResetLogger()
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Only the in-memory logger is forgotten: the properties and log files stay, and the next
    // message or file-name query configures again.
    s.logger.reset();
    s.fileName.clear();
    s.configured = false;
}

QString LoggerFileName()
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.configured)
        configureLocked(s);
    return s.fileName;
}

} // namespace tavo
