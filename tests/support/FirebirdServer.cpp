#include "support/FirebirdServer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

namespace tavo::test {
namespace {

const QString ServerScript = QStringLiteral(TAVO_SOURCE_DIR "/scripts/firebird-server");

} // namespace

FirebirdServer::FirebirdServer()
{
    // Without a folder the script has nowhere to put the server, so construction ends here with
    // m_problem set and m_venue left null.
    if (!m_dir.isValid()) {
        m_problem = QStringLiteral("no temporary folder");
        return;
    }
    if (!start())
        return;
    // Built only after a successful start, because the port and credentials come from the script's
    // output; when start fails m_venue stays null.
    m_venue = std::make_unique<VenueQueries>(m_databasePath, QStringLiteral("127.0.0.1"), m_port, m_user,
                                             m_password);
}

FirebirdServer::~FirebirdServer()
{
    // The venue connection goes before the server stops; m_port is still 0 unless some run
    // reported a port, so a server that never started is not stopped.
    m_venue.reset();
    if (m_port != 0)
        run(QStringLiteral("stop"));
}

bool FirebirdServer::run(const QString& command)
{
    QProcess process;
    QStringList arguments{command, m_dir.path()};
    // The watcher gets this process's id, so the script can stop the server should the test
    // program die without reaching the destructor.
    if (command == QLatin1String("start"))
        arguments << QStringLiteral("--watch") << QString::number(QCoreApplication::applicationPid());
    process.start(ServerScript, arguments);
    if (!process.waitForStarted(10000)) {
        m_problem = QStringLiteral("%1 could not be started: %2").arg(ServerScript, process.errorString());
        return false;
    }
    // Up to two minutes for the script; a script that hangs is killed and then waited for, so no
    // child process outlives the QProcess.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        m_problem = QStringLiteral("%1 %2 did not finish").arg(ServerScript, command);
        return false;
    }
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // The script's standard error becomes the reason; when it printed nothing, a generic
        // message names the script and the command.
        m_problem = QString::fromUtf8(process.readAllStandardError()).trimmed();
        if (m_problem.isEmpty())
            m_problem = QStringLiteral("%1 %2 failed").arg(ServerScript, command);
        return false;
    }
    // Each line splits at its first '=', so a value may itself hold '='; "port=40123" sets m_port
    // to 40123. Lines without '=' and unknown keys are ignored, and keys not printed keep their
    // earlier values.
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = line.left(equals);
        const QString value = line.mid(equals + 1);
        if (key == QLatin1String("database"))
            m_connectionString = value;
        else if (key == QLatin1String("user"))
            m_user = value;
        else if (key == QLatin1String("password"))
            m_password = value;
        else if (key == QLatin1String("port"))
            m_port = value.toInt();
        else if (key == QLatin1String("path"))
            m_databasePath = value;
    }
    // A start must also print "ready" on a line after at least one other line, since the check
    // looks for a newline before it.
    if (command == QLatin1String("start") && !output.contains(QLatin1String("\nready"))) {
        m_problem = QStringLiteral("%1 did not report the server ready: %2").arg(ServerScript, output);
        return false;
    }
    // Success clears an earlier problem, so ok() is true again after a restart.
    m_problem.clear();
    return true;
}

bool FirebirdServer::stop()
{
    if (m_venue)
        m_venue->Disconnect();
    return run(QStringLiteral("stop"));
}

bool FirebirdServer::start() { return run(QStringLiteral("start")); }

TServerSettings FirebirdServer::Settings() const
{
    TServerSettings settings;
    settings.database = m_connectionString;
    settings.credentials.userName = m_user;
    settings.credentials.password = m_password;
    return settings;
}

std::unique_ptr<TServerConnection> FirebirdServer::BuildRoute(TServerStatementObserver observer) const
{
    const TServerSettings settings = Settings();
    auto database = std::make_unique<TServerDatabase>(settings.credentials);
    // The database is configured with the connection string, then handed to the TServerConnection
    // together with the observer.
    database->Configures(settings.database);
    return std::make_unique<TServerConnection>(std::move(database), std::move(observer));
}

bool FirebirdServer::requiredByCi()
{
    return qEnvironmentVariable("CI").compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

} // namespace tavo::test
