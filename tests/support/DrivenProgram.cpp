/*
 * Starts the program as a child process and talks to it over a local socket whose path goes into
 * its environment. connect() must come first (StartDrivenProgram does it): it waits for the socket
 * file, connects and sends a ping. After that, request() writes one compact JSON line tagged with
 * a rising id and reads lines until the answer with that id comes back. The command helpers wrap
 * request(), and errorOf turns an answer into empty text or the driver's error. The waits poll
 * through waitUntil every m_pollMs and stop early once the program or the connection is gone. All
 * program output lands in program-output.txt, which output() reads back for problem() and
 * snapshot().
 */
#include "support/DrivenProgram.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QThread>

namespace tavo::test {

namespace {

// Empty text only when "ok" is true; otherwise the answer's "error" string.
QString errorOf(const QJsonObject& answer)
{
    return answer.value(QStringLiteral("ok")).toBool() ? QString() : answer.value(QStringLiteral("error")).toString();
}

} // namespace

// m_runtime is declared before m_socketPath, so the temporary folder already exists when its path
// is taken below; the XXXXXX becomes a unique suffix, and the folder is removed when this object
// goes.
DrivenProgram::DrivenProgram(const QString& program, const QString& folder, QProcessEnvironment environment)
    : m_folder(folder), m_runtime(QDir::tempPath() + QStringLiteral("/tavo-driven-XXXXXX"))
{
    // Unix socket paths are short (about 100 bytes): kept in the temporary folder.
    m_socketPath = m_runtime.filePath(QStringLiteral("driver"));
    // The program learns the socket path only from here; connect() then waits for a file at that
    // same path.
    environment.insert(QStringLiteral("TAVO_TEST_DRIVER"), m_socketPath);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(folder);
    // Merged channels send stderr into the same file as stdout, so output() shows both in the
    // order written.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(QDir(folder).filePath(QStringLiteral("program-output.txt")));
    // start() returns at once; connect() waits for the process to have started.
    m_process.start(program, {});
}

DrivenProgram::~DrivenProgram()
{
    m_socket.reset();
    // Killing and then waiting up to 10 s keeps QProcess from being destroyed while its child
    // still runs.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

std::unique_ptr<DrivenProgram> StartDrivenProgram(const QString& program, const QString& folder,
                                                  const QString& screenFile, int servicePort,
                                                  QProcessEnvironment environment, int timeoutMs)
{
    environment.remove(QStringLiteral("TAVO_PDV_HOME"));
    // Qt's offscreen platform plugin reads the screen geometry from the given config file.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screenFile);
    environment.insert(QStringLiteral("TAVO_INTERNET_TARGET"), QStringLiteral("127.0.0.1:%1").arg(servicePort));
    auto driven = std::make_unique<DrivenProgram>(program, folder, environment);
    // The result is not checked here; the caller looks at connected() and problem().
    driven->connect(timeoutMs);
    return driven;
}

bool DrivenProgram::connect(int timeoutMs)
{
    // Starting gets its own fixed 10 s; timeoutMs covers only the wait for the driver below.
    if (!m_process.waitForStarted(10000)) {
        m_problem = QStringLiteral("the program did not start: ") + m_process.errorString();
        return false;
    }
    // With 60000 ms and the default 50 ms poll, the socket is looked for about 1200 times; the
    // ping below may add up to 30 s beyond this deadline.
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // A crashed or finished program is reported at once, with its output, rather than after
        // the whole timeout.
        if (m_process.state() == QProcess::NotRunning) {
            m_problem = QStringLiteral("the program ended (exit code %1) before its driver answered: %2")
                            .arg(m_process.exitCode())
                            .arg(output());
            return false;
        }
        // Connecting only once the socket file exists avoids a stream of refused connections while
        // the program is still starting.
        if (QFile::exists(m_socketPath)) {
            auto socket = std::make_unique<QLocalSocket>();
            socket->connectToServer(m_socketPath);
            // A socket that fails to connect is dropped and a fresh one is tried on the next
            // round.
            if (socket->waitForConnected(1000)) {
                m_socket = std::move(socket);
                // The ping shows that the driver reads and answers requests, not only that it
                // accepts the connection.
                const QJsonObject pong = request({{QStringLiteral("cmd"), QStringLiteral("ping")}}, 30000);
                if (pong.value(QStringLiteral("ok")).toBool())
                    return true;
                m_problem = QStringLiteral("the driver did not answer: ") + errorOf(pong);
                return false;
            }
        }
        QThread::msleep(m_pollMs);
    }
    m_problem = QStringLiteral("the driver's socket %1 did not appear: %2").arg(m_socketPath, output());
    return false;
}

QJsonObject DrivenProgram::request(const QJsonObject& request, int timeoutMs)
{
    const auto failed = [](const QString& error) {
        return QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}};
    };
    if (!m_socket || m_socket->state() != QLocalSocket::ConnectedState)
        return failed(QStringLiteral("not connected to the program"));
    QJsonObject sent = request;
    // Ids start at 1 and grow per object, so a late answer to an earlier, timed-out request
    // carries an old id and is skipped below.
    const int id = m_nextId++;
    sent.insert(QStringLiteral("id"), id);
    // The newline ends the request; compact JSON keeps the whole request on that one line.
    m_socket->write(QJsonDocument(sent).toJson(QJsonDocument::Compact) + '\n');
    // Sending has its own timeout, so a request can take up to about twice timeoutMs in all.
    if (!m_socket->waitForBytesWritten(timeoutMs))
        return failed(QStringLiteral("the request could not be sent: ") + m_socket->errorString());
    QDeadlineTimer deadline(timeoutMs);
    while (true) {
        // Every complete line is drained. A line that is not a JSON object parses to an empty
        // object with id 0, which never matches.
        while (m_socket->canReadLine()) {
            const QJsonObject answer = QJsonDocument::fromJson(m_socket->readLine()).object();
            if (answer.value(QStringLiteral("id")).toInt() == id)
                return answer;
        }
        // The deadline is checked only after draining, so an answer that is already buffered still
        // counts.
        if (deadline.hasExpired())
            return failed(QStringLiteral("no answer to %1 within %2 ms")
                              .arg(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)))
                              .arg(timeoutMs));
        if (m_socket->state() != QLocalSocket::ConnectedState)
            return failed(QStringLiteral("the program closed the connection"));
        // The wait is capped at 1 s so that a dropped connection is noticed; with 2500 ms left,
        // the waits are 1000, 1000 and then 500 ms.
        m_socket->waitForReadyRead(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 1000)));
    }
}

QJsonObject DrivenProgram::get(const QString& name)
{
    return request({{QStringLiteral("cmd"), QStringLiteral("get")}, {QStringLiteral("name"), name}});
}

QJsonObject DrivenProgram::windows()
{
    return request({{QStringLiteral("cmd"), QStringLiteral("windows")}});
}

QString DrivenProgram::click(const QString& name)
{
    return errorOf(request({{QStringLiteral("cmd"), QStringLiteral("click")}, {QStringLiteral("name"), name}}));
}

QString DrivenProgram::type(const QString& name, const QString& text)
{
    return errorOf(request({{QStringLiteral("cmd"), QStringLiteral("type")},
                            {QStringLiteral("name"), name},
                            {QStringLiteral("text"), text}}));
}

QString DrivenProgram::tap(const QString& name, int row, const QJsonValue& column)
{
    return errorOf(request({{QStringLiteral("cmd"), QStringLiteral("tap")},
                            {QStringLiteral("name"), name},
                            {QStringLiteral("row"), row},
                            {QStringLiteral("column"), column}}));
}

QString DrivenProgram::choose(const QString& name, const QString& text)
{
    return errorOf(request({{QStringLiteral("cmd"), QStringLiteral("choose")},
                            {QStringLiteral("name"), name},
                            {QStringLiteral("text"), text}}));
}

QString DrivenProgram::close(const QString& name)
{
    return errorOf(request({{QStringLiteral("cmd"), QStringLiteral("close")}, {QStringLiteral("name"), name}}));
}

QString DrivenProgram::grab(const QString& name, const QString& file)
{
    return errorOf(request({{QStringLiteral("cmd"), QStringLiteral("grab")},
                            {QStringLiteral("name"), name},
                            {QStringLiteral("file"), file}}));
}

QString DrivenProgram::screen(const QString& file)
{
    return errorOf(request({{QStringLiteral("cmd"), QStringLiteral("screen")}, {QStringLiteral("file"), file}}));
}

// Success returns the box's text, which may be empty, so failures are marked by the "error: "
// prefix instead.
QString DrivenProgram::answer(const QString& button, const QString& contains)
{
    const QJsonObject answer = request({{QStringLiteral("cmd"), QStringLiteral("answer")},
                                        {QStringLiteral("button"), button},
                                        {QStringLiteral("contains"), contains}});
    if (!answer.value(QStringLiteral("ok")).toBool())
        return QStringLiteral("error: ") + errorOf(answer);
    return answer.value(QStringLiteral("text")).toString();
}

QJsonObject DrivenProgram::items(const QString& name)
{
    return request({{QStringLiteral("cmd"), QStringLiteral("items")}, {QStringLiteral("name"), name}});
}

bool DrivenProgram::waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // condition() itself usually sends requests, so each poll costs a round trip to the program.
    while (!condition()) {
        // A program killed meanwhile answers nothing more: no use waiting.
        const bool gone = m_process.state() == QProcess::NotRunning ||
                          (m_socket && m_socket->state() != QLocalSocket::ConnectedState);
        // The condition is asked once more on the way out, so a state reached at the last moment
        // still counts.
        if (deadline.hasExpired() || gone)
            return condition();
        QThread::msleep(m_pollMs);
    }
    return true;
}

bool DrivenProgram::waitForVisible(const QString& name, bool enabled, int timeoutMs)
{
    return waitUntil(
        [&] {
            // With enabled false, only found and visible are required.
            const QJsonObject widget = get(name);
            return widget.value(QStringLiteral("found")).toBool() && widget.value(QStringLiteral("visible")).toBool() &&
                   (!enabled || widget.value(QStringLiteral("enabled")).toBool());
        },
        timeoutMs);
}

bool DrivenProgram::waitForGone(const QString& name, int timeoutMs)
{
    return waitUntil(
        [&] {
            const QJsonObject widget = get(name);
            // "ok" is required so that a request that got no answer is not mistaken for the widget
            // being gone.
            return widget.value(QStringLiteral("ok")).toBool() &&
                   (!widget.value(QStringLiteral("found")).toBool() || !widget.value(QStringLiteral("visible")).toBool());
        },
        timeoutMs);
}

QJsonObject DrivenProgram::waitForMessageBox(int timeoutMs)
{
    QJsonObject box;
    waitUntil(
        [&] {
            // The first QMessageBox among the listed windows wins; box stays empty when none shows
            // up before the timeout.
            for (const QJsonValue& window : windows().value(QStringLiteral("windows")).toArray())
                if (window[QStringLiteral("class")] == QStringLiteral("QMessageBox")) {
                    box = window.toObject();
                    return true;
                }
            return false;
        },
        timeoutMs);
    return box;
}

int DrivenProgram::rowWith(const QString& view, const QString& text)
{
    // The search goes row by row and then by column: with the text at row 2 column 0 and at row 1
    // column 3, the result is row 1.
    return cellWith(view, text).first;
}

std::pair<int, int> DrivenProgram::cellWith(const QString& view, const QString& text)
{
    // Each row of the answer is an array of cell texts, compared for exact equality.
    const QJsonArray rows = items(view).value(QStringLiteral("rows")).toArray();
    for (int r = 0; r < rows.size(); ++r) {
        const QJsonArray cells = rows[r].toArray();
        for (int c = 0; c < cells.size(); ++c)
            if (cells[c].toString() == text)
                return {r, c};
    }
    return {-1, -1};
}

int DrivenProgram::columnCaptioned(const QString& view, const QString& caption)
{
    const QJsonArray columns = items(view).value(QStringLiteral("columns")).toArray();
    // Captions must match exactly, case included.
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].toString() == caption)
            return c;
    return -1;
}

bool DrivenProgram::waitForFinished(int timeoutMs)
{
    // An already ended program returns true at once, because waitForFinished on a process that is
    // not running returns false.
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
}

qint64 DrivenProgram::processId() const { return m_process.processId(); }

int DrivenProgram::exitCode() const { return m_process.exitCode(); }

QProcess::ExitStatus DrivenProgram::exitStatus() const { return m_process.exitStatus(); }

// The whole file is read again on each call.
QString DrivenProgram::output() const
{
    QFile file(QDir(m_folder).filePath(QStringLiteral("program-output.txt")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString DrivenProgram::snapshot()
{
    QString out;
    const QJsonObject shown = windows();
    // When the driver does not answer, the program's output is shown instead, since it is the only
    // clue left.
    if (!shown.value(QStringLiteral("ok")).toBool())
        return QStringLiteral("(no answer: %1)\n%2").arg(errorOf(shown), output());
    for (const QJsonValue& window : shown.value(QStringLiteral("windows")).toArray()) {
        out += QStringLiteral("window %1 (%2) \"%3\" %4\n")
                   .arg(window[QStringLiteral("name")].toString(), window[QStringLiteral("class")].toString(),
                        window[QStringLiteral("title")].toString(), window[QStringLiteral("text")].toString());
        // Each window costs one more "widgets" request, with "in" naming that window.
        const QJsonObject widgets = request({{QStringLiteral("cmd"), QStringLiteral("widgets")},
                                             {QStringLiteral("in"), window[QStringLiteral("name")].toString()}});
        // One line per widget: its path, its class, " disabled" when it is not enabled, and at
        // most 120 characters of its text.
        for (const QJsonValue& widget : widgets.value(QStringLiteral("widgets")).toArray())
            out += QStringLiteral("  %1 [%2]%3 \"%4\"\n")
                       .arg(widget[QStringLiteral("path")].toString(), widget[QStringLiteral("class")].toString(),
                            widget[QStringLiteral("enabled")].toBool() ? QString() : QStringLiteral(" disabled"),
                            widget[QStringLiteral("text")].toString().left(120));
    }
    return out;
}

} // namespace tavo::test
