#pragma once

// The shipped program started as a separate process and driven through its
// test driver (ui/Tavo.TestDriver): a local socket of the test's own, one JSON
// request per line. Every call blocks until the program answers, so the test
// thread needs no event loop; waits poll the program until what the operator
// would see is there.

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <utility>

class QLocalSocket;

namespace tavo::test {

class DrivenProgram {
public:
    // Starts `program` in `folder` with `environment` plus the driver's socket
    // (and a runtime folder of its own, so that the single-instance lock of
    // other programs running at the same time is not in the way). Its output
    // goes to "program-output.txt" in `folder`.
    DrivenProgram(const QString& program, const QString& folder, QProcessEnvironment environment);
    // Kills the program when it is still running.
    ~DrivenProgram();
    DrivenProgram(const DrivenProgram&) = delete;
    DrivenProgram& operator=(const DrivenProgram&) = delete;

    // Connects to the driver; false (see problem()) when the program ended or
    // did not listen in time.
    bool connect(int timeoutMs = 60000);
    // What went wrong last, with the program's state.
    QString problem() const { return m_problem; }
    // Whether connect() reached the driver.
    bool connected() const { return m_socket != nullptr; }

    // One request and its answer; {"ok": false, "error": ...} when the program
    // does not answer within `timeoutMs`.
    QJsonObject request(const QJsonObject& request, int timeoutMs = 120000);

    // The widget's description ("found" false when there is none).
    QJsonObject get(const QString& name);
    // Visible top-level windows (QJsonArray of descriptions) and the modal one.
    QJsonObject windows();
    // Answers of the commands that act; empty text when they succeeded,
    // the driver's error otherwise.
    QString click(const QString& name);
    QString type(const QString& name, const QString& text);
    QString tap(const QString& name, int row, const QJsonValue& column);
    QString choose(const QString& name, const QString& text);
    QString close(const QString& name);
    // Writes a picture of the widget as it is painted to `file` (PNG).
    QString grab(const QString& name, const QString& file);
    // Writes a picture of the whole screen (every visible window in place,
    // the modal one on top) to `file` (PNG with a palette).
    QString screen(const QString& file);
    // Clicks `button` of the message box shown, when its text contains
    // `contains`; the box's text, or the error prefixed with "error: ".
    QString answer(const QString& button, const QString& contains = {});
    // An item view's answer: "columns", "rows", "current".
    QJsonObject items(const QString& name);

    // Polls until `condition` holds or `timeoutMs` passes.
    bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 60000);
    // Until the widget is visible (and enabled, when asked).
    bool waitForVisible(const QString& name, bool enabled = true, int timeoutMs = 60000);
    bool waitForGone(const QString& name, int timeoutMs = 60000);
    // Until a message box is shown; its description (empty when none came).
    QJsonObject waitForMessageBox(int timeoutMs = 60000);

    // The first row of an item view whose cells include `text`; -1 when none.
    int rowWith(const QString& view, const QString& text);
    // Row and column of the first cell of an item view showing `text`;
    // {-1, -1} when none.
    std::pair<int, int> cellWith(const QString& view, const QString& text);
    // The column of an item view captioned `caption`; -1 when none.
    int columnCaptioned(const QString& view, const QString& caption);

    // How long the waits sleep between asks (50 ms unless set).
    void setPollInterval(int ms) { m_pollMs = ms; }

    // The program's process id (0 when it is not running): a test that kills
    // it from another thread (kill -9) uses it.
    qint64 processId() const;
    bool waitForFinished(int timeoutMs = 60000);
    int exitCode() const;
    QProcess::ExitStatus exitStatus() const;
    // The program's own output so far.
    QString output() const;
    // The visible windows and their widgets, for a failure message.
    QString snapshot();

private:
    QString m_folder;
    QTemporaryDir m_runtime;
    QString m_socketPath;
    QProcess m_process;
    std::unique_ptr<QLocalSocket> m_socket;
    QString m_problem;
    int m_nextId = 1;
    int m_pollMs = 50;
};

// The shipped program `program` started in its program folder `folder` (its
// settings, database and output there; the developer's own override of that
// folder left out) on the offscreen platform with the screen described in
// `screenFile`, the central-service simulator on `servicePort` standing in
// for the internet (as in the demo), and connected to its driver within
// `timeoutMs`; connected() false and problem() say when it was not.
std::unique_ptr<DrivenProgram> StartDrivenProgram(const QString& program, const QString& folder,
                                                  const QString& screenFile, int servicePort,
                                                  QProcessEnvironment environment, int timeoutMs = 60000);

} // namespace tavo::test
