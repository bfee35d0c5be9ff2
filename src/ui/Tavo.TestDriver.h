#pragma once

// A remote hand for automated tests of the program, compiled in only when it
// is built with the tests (never in the demo's or an installed build): off
// unless the environment variable TAVO_TEST_DRIVER names a local socket path
// (a path where anything but a socket exists is refused). Then the program
// listens there (only its own user may connect) for requests, one
// JSON object per line, and answers each with one JSON line. It finds widgets
// by objectName among the visible top-level windows (the main window, its
// screens, modal dialogs and message boxes), and clicks, types, reads texts,
// lists what is visible and answers message boxes as an operator would. It
// knows no screen of the program.
//
// Requests: {"cmd": "...", ...}; every answer carries "ok" and, when it is
// false, "error". A name may be a path "Outer/Inner" of object names, each an
// ancestor of the next; a name that matches several visible widgets is refused
// unless one of them is inside the active modal window.
//
//   ping                                  the program is listening
//   windows                               visible top-level windows: name, class, title, modal; a
//                                         message box also its text and buttons
//   widgets    [in]                       visible named widgets (under `in`): name, class, path, text, enabled
//   get        name                       found, visible, enabled, class, text, checked, title, active (a timer) (found false
//                                         when there is none: answers to polling are never errors)
//   click      name                       a button's click or an action's trigger, run after the answer
//   type       name, text                 the text typed key by key into the widget, which gets the focus
//   items      name                       an item view's column captions, rows of cell texts and current
//                                         row; a combo box's items and current text
//   tap        name, row, column          a finger on a cell of an item view (column: index or caption),
//                                         run after the answer
//   choose     name, text                 the combo box item with that text
//   answer     button [, contains]        the visible message box's button with that text is clicked after
//                                         the answer; answers with the box's text
//   grab       name, file                 the widget as it is painted, written to `file` as PNG
//   close      name                       closes the widget's window, after the answer
//
// Actions that may open a modal window (click, tap, answer, close) run on the
// next turn of the event loop, so the answer is never held up by the window
// they open; the client polls (get, windows) for what follows.

#include <QObject>
#include <QPointer>

class QLocalServer;
class QLocalSocket;
class QJsonObject;

namespace tavo {

class TTavoTestDriver : public QObject {
    Q_OBJECT
public:
    static constexpr const char* EnvironmentVariable = "TAVO_TEST_DRIVER";

    // Starts listening when TAVO_TEST_DRIVER is set; nullptr (and nothing at
    // all happens) when it is not. A socket that cannot be made is logged and
    // the program goes on without the driver.
    static TTavoTestDriver* StartFromEnvironment(QObject* parent = nullptr);

    explicit TTavoTestDriver(QObject* parent = nullptr);
    ~TTavoTestDriver() override;

    // Listens on the socket path; false with the reason in `error`.
    bool Listen(const QString& path, QString* error = nullptr);
    QString Path() const;

    // One request, answered (public for tests of the driver itself).
    QJsonObject Handle(const QJsonObject& request);

private:
    void OnConnection();
    void OnReadyRead(QLocalSocket* socket);

    QLocalServer* m_server;
};

} // namespace tavo
