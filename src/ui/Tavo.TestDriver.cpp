/*
 * A test driver inside the program: it listens on a local socket named by an environment variable,
 * reads one JSON object per line, acts on the widgets as an operator would, and writes back one
 * JSON answer per line. Requests name objects by objectName paths such as "main/panel/ok", which
 * find() resolves among the top-level windows, preferring visible objects and the active modal
 * window. Actions that may open a modal window (click, tap, answer, close) run on the next
 * event-loop turn, so the answer is written before they start. Failures are thrown as DriverError
 * and become {"ok":false,"error":...}, and the request's "id" comes back in either case.
 */
#include "ui/Tavo.TestDriver.h"

#include "framework/Tavo.Logger.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <sys/stat.h>

namespace tavo {

namespace {

// The only exception Handle() catches; its text becomes the answer's "error".
struct DriverError {
    QString text;
};

// The text an operator reads on the object; the first matching class decides. Message boxes are
// tested before the window-title fallback, so a box reports its message rather than its title. Any
// other object gives an empty string.
QString textOf(const QObject* object)
{
    if (const auto* box = qobject_cast<const QMessageBox*>(object))
        return box->text();
    if (const auto* label = qobject_cast<const QLabel*>(object))
        return label->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(object))
        return edit->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(object))
        return button->text();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(object))
        return plain->toPlainText();
    if (const auto* rich = qobject_cast<const QTextEdit*>(object))
        return rich->toPlainText();
    if (const auto* combo = qobject_cast<const QComboBox*>(object))
        return combo->currentText();
    if (const auto* group = qobject_cast<const QGroupBox*>(object))
        return group->title();
    if (const auto* action = qobject_cast<const QAction*>(object))
        return action->text();
    if (const auto* widget = qobject_cast<const QWidget*>(object); widget && widget->isWindow())
        return widget->windowTitle();
    return {};
}

// Objects that are neither widgets nor actions, such as timers, count as hidden. Visible-only
// searches therefore never return them, and only "get", which allows hidden objects, finds them.
bool isShown(const QObject* object)
{
    if (const auto* widget = qobject_cast<const QWidget*>(object))
        return widget->isVisible();
    if (const auto* action = qobject_cast<const QAction*>(object))
        return action->isVisible();
    return false;
}

// Objects that are neither widgets nor actions count as disabled, so requireUsable() rejects them.
bool isEnabled(const QObject* object)
{
    if (const auto* widget = qobject_cast<const QWidget*>(object))
        return widget->isEnabled();
    if (const auto* action = qobject_cast<const QAction*>(object))
        return action->isEnabled();
    return false;
}

// Object names from the top-level window down to the object, "/"-joined
// (unnamed ancestors left out).
QString pathOf(const QObject* object)
{
    QStringList names;
    // Walks up the parents and prepends each name, so a window "main" holding an unnamed frame
    // that holds "ok" gives "main/ok".
    for (const QObject* o = object; o; o = o->parent())
        if (!o->objectName().isEmpty())
            names.prepend(o->objectName());
    return names.join(u'/');
}

QList<QWidget*> visibleWindows()
{
    // Keeps the order of QApplication::topLevelWidgets(), which "screen" relies on within each
    // layer.
    QList<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            windows << widget;
    return windows;
}

// Whether the names before the last one are ancestors of `object`, in order.
bool ancestorsMatch(const QObject* object, const QStringList& segments)
{
    // Starts at the second-to-last segment. Each ancestor whose name equals the current segment
    // consumes it, and other ancestors are skipped, so the named ancestors need not be adjacent.
    // For "main/panel/ok" with parents panel, frame and main, next goes 1, then 0 at panel, stays
    // 0 at frame, then -1 at main, so the match holds. A one-segment name starts at -1 and always
    // matches.
    int next = static_cast<int>(segments.size()) - 2;
    for (const QObject* o = object->parent(); o && next >= 0; o = o->parent())
        if (o->objectName() == segments[next])
            --next;
    return next < 0;
}

bool insideModal(const QObject* object)
{
    // With no modal window, no object counts as inside one.
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return false;
    for (const QObject* o = object; o; o = o->parent())
        if (o == modal)
            return true;
    return false;
}

QList<QObject*> matches(const QString& name, bool visibleOnly)
{
    // Empty segments are dropped, so "a//b" equals "a/b", and a name made only of slashes matches
    // nothing.
    const QStringList segments = name.split(u'/', Qt::SkipEmptyParts);
    QList<QObject*> found;
    if (segments.isEmpty())
        return found;
    // Hidden top-level windows are skipped whole in visible-only searches, whatever their
    // children's state.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (visibleOnly && !window->isVisible())
            continue;
        // findChildren() is recursive, so it also reaches the children of dialogs parented to this
        // window, which are top-level windows themselves. The contains() check below keeps each
        // object only once.
        QList<QObject*> candidates = window->findChildren<QObject*>(segments.last());
        // The window itself is a candidate too, placed first, so a window can be named by its own
        // objectName.
        if (window->objectName() == segments.last())
            candidates.prepend(window);
        for (QObject* candidate : candidates) {
            if (visibleOnly && !isShown(candidate))
                continue;
            if (ancestorsMatch(candidate, segments) && !found.contains(candidate))
                found << candidate;
        }
    }
    return found;
}

// The one object an operator could mean by `name`: the only visible match,
// or the only one inside the active modal window. Hidden objects only when no
// visible one exists and `allowHidden` is set. nullptr when there is none.
QObject* find(const QString& name, bool allowHidden)
{
    QList<QObject*> visible = matches(name, true);
    // Several visible matches are resolved only when exactly one lies inside the active modal
    // window. Otherwise the error lists every match's path, so the caller can add ancestor
    // segments.
    if (visible.size() > 1) {
        QList<QObject*> modal;
        for (QObject* o : visible)
            if (insideModal(o))
                modal << o;
        if (modal.size() == 1)
            return modal.first();
        QStringList paths;
        for (QObject* o : visible)
            paths << pathOf(o);
        throw DriverError{QStringLiteral("\"%1\" is ambiguous: %2").arg(name, paths.join(QStringLiteral(", ")))};
    }
    if (visible.size() == 1)
        return visible.first();
    // The hidden fallback takes the first match in top-level-window order, even when there are
    // several; no ambiguity is reported here.
    if (allowHidden) {
        const QList<QObject*> any = matches(name, false);
        if (!any.isEmpty())
            return any.first();
    }
    return nullptr;
}

// Visible objects only; a hidden object is reported as absent, just as a missing one is.
QObject* require(const QString& name)
{
    QObject* object = find(name, false);
    if (!object)
        throw DriverError{QStringLiteral("no visible \"%1\"").arg(name)};
    return object;
}

// An operator cannot reach a widget behind a modal window, nor a disabled one.
void requireUsable(const QObject* object, const QString& name)
{
    // Checked before the modal check, so a disabled widget behind a modal window is reported as
    // disabled.
    if (!isEnabled(object))
        throw DriverError{QStringLiteral("\"%1\" is disabled").arg(name)};
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && !insideModal(object))
        throw DriverError{QStringLiteral("\"%1\" is behind the modal window \"%2\" (%3)")
                              .arg(name, modal->objectName(), textOf(modal))};
}

// A missing key, a non-string value and an empty string all give the same error, so callers always
// receive a non-empty string.
QString stringOf(const QJsonObject& request, const char* key)
{
    const QJsonValue value = request.value(QLatin1String(key));
    if (!value.isString() || value.toString().isEmpty())
        throw DriverError{QStringLiteral("\"%1\" is missing").arg(QLatin1String(key))};
    return value.toString();
}

// "checked" appears only for checkable buttons and "active" only for timers. "title" and "window"
// describe the window that contains a widget.
QJsonObject describe(const QObject* object)
{
    QJsonObject out{{QStringLiteral("name"), object->objectName()},
                    {QStringLiteral("class"), QString::fromLatin1(object->metaObject()->className())},
                    {QStringLiteral("path"), pathOf(object)},
                    {QStringLiteral("visible"), isShown(object)},
                    {QStringLiteral("enabled"), isEnabled(object)},
                    {QStringLiteral("text"), textOf(object)}};
    if (const auto* button = qobject_cast<const QAbstractButton*>(object); button && button->isCheckable())
        out.insert(QStringLiteral("checked"), button->isChecked());
    if (const auto* timer = qobject_cast<const QTimer*>(object))
        out.insert(QStringLiteral("active"), timer->isActive());
    if (const auto* widget = qobject_cast<const QWidget*>(object)) {
        out.insert(QStringLiteral("title"), widget->window()->windowTitle());
        out.insert(QStringLiteral("window"), widget->window()->objectName());
    }
    return out;
}

QJsonObject describeWindow(QWidget* window)
{
    // "active" is true for the active modal widget as well as the active window, so a modal dialog
    // reads as active even without focus.
    QJsonObject out{{QStringLiteral("name"), window->objectName()},
                    {QStringLiteral("class"), QString::fromLatin1(window->metaObject()->className())},
                    {QStringLiteral("title"), window->windowTitle()},
                    {QStringLiteral("modal"), window->isModal()},
                    {QStringLiteral("active"), window == QApplication::activeModalWidget() ||
                                                   window == QApplication::activeWindow()}};
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
        out.insert(QStringLiteral("text"), box->text());
        QJsonArray buttons;
        // Button captions are listed in the box's own order and keep any '&' mnemonic markers;
        // "answer" strips those markers when matching.
        for (QAbstractButton* button : box->buttons())
            buttons.append(button->text());
        out.insert(QStringLiteral("buttons"), buttons);
    }
    return out;
}

// Runs `action` on `object` on the next turn of the event loop, unless the
// object is gone by then.
template <class T, class F>
void later(T* object, F action)
{
    // The QPointer is checked when the timer fires; if the object was deleted in between, the
    // action is dropped without error.
    QPointer<T> guard(object);
    // A zero time-out with qApp as context runs the lambda on the main event loop after Handle()
    // has returned and the answer has been flushed.
    QTimer::singleShot(0, qApp, [guard, action] {
        if (guard)
            action(guard.data());
    });
}

// Press and release are delivered synchronously at the same point, in the target's own
// coordinates. The global point is derived for handlers that read it.
void tapAt(QWidget* target, QPoint position)
{
    const QPointF local(position);
    const QPointF global(target->mapToGlobal(position));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

int columnOf(QAbstractItemView* view, const QJsonValue& column)
{
    QAbstractItemModel* model = view->model();
    // A number is used as the column as given; an index out of range is rejected afterwards by the
    // validity check in "tap".
    if (column.isDouble())
        return column.toInt();
    const QString caption = column.toString();
    // Otherwise the first column whose horizontal header text equals the caption exactly is used.
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == caption)
            return c;
    throw DriverError{QStringLiteral("no column \"%1\" in \"%2\"").arg(caption, view->objectName())};
}

QJsonObject ok(QJsonObject out = {})
{
    out.insert(QStringLiteral("ok"), true);
    return out;
}

} // namespace

TTavoTestDriver* TTavoTestDriver::StartFromEnvironment(QObject* parent)
{
    // An unset or empty variable leaves the driver off, and the function returns nullptr.
    const QString path = qEnvironmentVariable(EnvironmentVariable);
    if (path.isEmpty())
        return nullptr;
    auto* driver = new TTavoTestDriver(parent);
    QString error;
    // On failure the error is logged and the half-built driver is deleted, so the caller gets
    // nullptr in every failure case.
    if (!driver->Listen(path, &error)) {
        Logger().Error(QStringLiteral("TTavoTestDriver: ") + error);
        delete driver;
        return nullptr;
    }
    Logger().Info(QStringLiteral("TTavoTestDriver: listening on ") + path);
    return driver;
}

TTavoTestDriver::TTavoTestDriver(QObject* parent) : QObject(parent), m_server(new QLocalServer(this))
{
    // Limits the socket to the user who runs the program.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &TTavoTestDriver::OnConnection);
}

TTavoTestDriver::~TTavoTestDriver()
{
    // Stops listening; the server object itself is deleted as a QObject child.
    m_server->close();
}

bool TTavoTestDriver::Listen(const QString& path, QString* error)
{
    // A socket file left by a program that died would refuse the new one and
    // is removed; anything else at the path (a file, a folder, a link) is
    // not the driver's and stays untouched.
    // (A name that is no absolute path is a socket in the temporary folder.)
    const QString file = QDir::isAbsolutePath(path) ? path : QDir(QDir::tempPath()).filePath(path);
    struct stat status {};
    if (::lstat(QFile::encodeName(file).constData(), &status) == 0) {
        if (!S_ISSOCK(status.st_mode)) {
            if (error)
                *error = QStringLiteral("the path \"%1\" exists and is not a socket; it is left as it is").arg(path);
            return false;
        }
        // Called with the path as given; QLocalServer places a relative name in the temporary
        // folder, as the code above does.
        QLocalServer::removeServer(path);
    }
    if (m_server->listen(path))
        return true;
    if (error)
        *error = QStringLiteral("the socket \"%1\" could not be opened: %2").arg(path, m_server->errorString());
    return false;
}

QString TTavoTestDriver::Path() const
{
    // The name as QLocalServer resolved it, so a relative name comes back prefixed with the
    // temporary folder.
    return m_server->fullServerName();
}

void TTavoTestDriver::OnConnection()
{
    // Takes every pending connection, not only one, since a single signal may stand for several
    // clients.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        // Each socket is deleted once its client disconnects; requests already answered need
        // nothing more.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void TTavoTestDriver::OnReadyRead(QLocalSocket* socket)
{
    // Only complete lines are handled; a partial line stays buffered until its newline arrives.
    // Answers go out in request order, one compact line each.
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine().trimmed();
        // Blank lines get no answer, so a client must not wait for one.
        if (line.isEmpty())
            continue;
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
        QJsonObject answer;
        // Any document that is not an object, an array for example, is rejected here without
        // reaching Handle().
        if (!document.isObject())
            answer = {{QStringLiteral("ok"), false},
                      {QStringLiteral("error"), QStringLiteral("not a JSON object: ") + parseError.errorString()}};
        else
            answer = Handle(document.object());
        socket->write(QJsonDocument(answer).toJson(QJsonDocument::Compact) + '\n');
        socket->flush();
    }
}

QJsonObject TTavoTestDriver::Handle(const QJsonObject& request)
{
    // A missing or non-string "cmd" reads as empty and falls through to "unknown command".
    const QString cmd = request.value(QStringLiteral("cmd")).toString();
    QJsonObject answer;
    try {
        if (cmd == QLatin1String("ping")) {
            answer = ok();
        } else if (cmd == QLatin1String("windows")) {
            QJsonArray windows;
            for (QWidget* window : visibleWindows())
                windows.append(describeWindow(window));
            QWidget* modal = QApplication::activeModalWidget();
            // "modal" is an empty string when no modal window is shown.
            answer = ok({{QStringLiteral("windows"), windows},
                         {QStringLiteral("modal"), modal ? modal->objectName() : QString()}});
        } else if (cmd == QLatin1String("widgets")) {
            QList<QWidget*> roots;
            // With "in", only that widget's descendants are listed, not the widget itself. Without
            // it, the descendants of every visible window.
            if (request.contains(QStringLiteral("in"))) {
                auto* root = qobject_cast<QWidget*>(require(stringOf(request, "in")));
                if (!root)
                    throw DriverError{QStringLiteral("\"%1\" is not a widget").arg(stringOf(request, "in"))};
                roots << root;
            } else {
                roots = visibleWindows();
            }
            QJsonArray widgets;
            for (QWidget* root : roots)
                for (QWidget* widget : root->findChildren<QWidget*>())
                    if (widget->isVisible() && !widget->objectName().isEmpty() &&
                        !widget->objectName().startsWith(QLatin1String("qt_")))
                        widgets.append(describe(widget));
            answer = ok({{QStringLiteral("widgets"), widgets}});
        } else if (cmd == QLatin1String("get")) {
            // Hidden objects are allowed here, so timers and hidden widgets can be inspected. A
            // miss still answers ok, with "found" false.
            const QObject* object = find(stringOf(request, "name"), true);
            answer = object ? ok(describe(object)) : ok();
            answer.insert(QStringLiteral("found"), object != nullptr);
        } else if (cmd == QLatin1String("click")) {
            const QString name = stringOf(request, "name");
            QObject* object = require(name);
            requireUsable(object, name);
            // Only the object's type and state are checked now; "ok" means the click was accepted,
            // not that it ran, since it runs on the next loop turn.
            if (auto* button = qobject_cast<QAbstractButton*>(object))
                later(button, [](QAbstractButton* b) { b->click(); });
            else if (auto* action = qobject_cast<QAction*>(object))
                later(action, [](QAction* a) { a->trigger(); });
            else
                throw DriverError{QStringLiteral("\"%1\" is neither a button nor an action").arg(name)};
            answer = ok();
        } else if (cmd == QLatin1String("type")) {
            const QString name = stringOf(request, "name");
            auto* widget = qobject_cast<QWidget*>(require(name));
            if (!widget)
                throw DriverError{QStringLiteral("\"%1\" is not a widget").arg(name)};
            requireUsable(widget, name);
            // Among input widgets, only a line edit is checked for being read-only.
            if (auto* edit = qobject_cast<QLineEdit*>(widget); edit && edit->isReadOnly())
                throw DriverError{QStringLiteral("\"%1\" is read-only").arg(name)};
            // Focus first, so the key events reach the widget the way typing would. Each character
            // goes out as a press and a release with key code 0 and the character as text.
            widget->activateWindow();
            widget->setFocus(Qt::OtherFocusReason);
            for (const QChar ch : request.value(QStringLiteral("text")).toString()) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(widget, &press);
                QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(widget, &release);
            }
            // The events are sent synchronously, so the text read back already includes what was
            // typed. A missing "text" types nothing.
            answer = ok({{QStringLiteral("text"), textOf(widget)}});
        } else if (cmd == QLatin1String("items")) {
            const QString name = stringOf(request, "name");
            QObject* object = require(name);
            if (auto* combo = qobject_cast<QComboBox*>(object)) {
                QJsonArray items;
                for (int i = 0; i < combo->count(); ++i)
                    items.append(combo->itemText(i));
                answer = ok({{QStringLiteral("items"), items}, {QStringLiteral("current"), combo->currentText()}});
            } else if (auto* view = qobject_cast<QAbstractItemView*>(object)) {
                QAbstractItemModel* model = view->model();
                QJsonArray columns;
                // A view without a model gives empty "columns" and "rows"; "current" is -1 when
                // the view has no current index.
                for (int c = 0; model && c < model->columnCount(); ++c)
                    columns.append(model->headerData(c, Qt::Horizontal).toString());
                QJsonArray rows;
                for (int r = 0; model && r < model->rowCount(); ++r) {
                    QJsonArray cells;
                    for (int c = 0; c < model->columnCount(); ++c)
                        cells.append(model->index(r, c).data(Qt::DisplayRole).toString());
                    rows.append(cells);
                }
                const QModelIndex current = view->currentIndex();
                answer = ok({{QStringLiteral("columns"), columns},
                             {QStringLiteral("rows"), rows},
                             {QStringLiteral("current"), current.isValid() ? current.row() : -1}});
            } else {
                throw DriverError{QStringLiteral("\"%1\" has no items").arg(name)};
            }
        } else if (cmd == QLatin1String("tap")) {
            const QString name = stringOf(request, "name");
            auto* view = qobject_cast<QAbstractItemView*>(require(name));
            if (!view || !view->model())
                throw DriverError{QStringLiteral("\"%1\" is not an item view").arg(name)};
            requireUsable(view, name);
            // A missing "row" defaults to -1, which yields an invalid index and the "no cell"
            // error.
            const int row = request.value(QStringLiteral("row")).toInt(-1);
            const int column = columnOf(view, request.value(QStringLiteral("column")));
            const QModelIndex index = view->model()->index(row, column);
            if (!index.isValid())
                throw DriverError{QStringLiteral("no cell %1, %2 in \"%3\"").arg(row).arg(column).arg(name)};
            // A persistent index follows the cell if rows move before the tap runs, and turns
            // invalid if the cell is removed, in which case nothing is tapped.
            later(view, [index = QPersistentModelIndex(index)](QAbstractItemView* v) {
                if (!index.isValid())
                    return;
                // Scrolling first brings the cell into the viewport, so its visual rectangle is a
                // point the tap can reach.
                v->scrollTo(index);
                tapAt(v->viewport(), v->visualRect(index).center());
            });
            answer = ok();
        } else if (cmd == QLatin1String("choose")) {
            const QString name = stringOf(request, "name");
            auto* combo = qobject_cast<QComboBox*>(require(name));
            if (!combo)
                throw DriverError{QStringLiteral("\"%1\" is not a combo box").arg(name)};
            requireUsable(combo, name);
            // findText() defaults to an exact, case-sensitive match.
            const int index = combo->findText(request.value(QStringLiteral("text")).toString());
            if (index < 0)
                throw DriverError{QStringLiteral("\"%1\" has no item \"%2\"")
                                      .arg(name, request.value(QStringLiteral("text")).toString())};
            // Unlike click, the choice is made at once, so any signals for the change have run
            // before the answer is built.
            combo->setCurrentIndex(index);
            answer = ok({{QStringLiteral("text"), combo->currentText()}});
        } else if (cmd == QLatin1String("answer")) {
            const QString buttonText = stringOf(request, "button");
            const QString contains = request.value(QStringLiteral("contains")).toString();
            // The active modal message box is preferred; otherwise the last visible message box in
            // top-level order is taken.
            QMessageBox* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                for (QWidget* window : visibleWindows())
                    if (auto* candidate = qobject_cast<QMessageBox*>(window))
                        box = candidate;
            if (!box)
                throw DriverError{QStringLiteral("no message box is shown")};
            if (!contains.isEmpty() && !box->text().contains(contains))
                throw DriverError{QStringLiteral("the message box says \"%1\"").arg(box->text())};
            QAbstractButton* chosen = nullptr;
            for (QAbstractButton* button : box->buttons())
                if (button->text().remove(u'&') == buttonText)
                    chosen = button;
            if (!chosen)
                throw DriverError{QStringLiteral("the message box \"%1\" has no button \"%2\"").arg(box->text(), buttonText)};
            later(chosen, [](QAbstractButton* b) { b->click(); });
            // The text and title are read now; the click that closes the box runs later.
            answer = ok({{QStringLiteral("text"), box->text()}, {QStringLiteral("title"), box->windowTitle()}});
        } else if (cmd == QLatin1String("grab")) {
            const QString name = stringOf(request, "name");
            const QString file = stringOf(request, "file");
            auto* widget = qobject_cast<QWidget*>(require(name));
            if (!widget)
                throw DriverError{QStringLiteral("\"%1\" is not a widget").arg(name)};
            // The widget is rendered by itself, without the windows that overlap it on screen.
            if (!widget->grab().save(file, "PNG"))
                throw DriverError{QStringLiteral("the picture could not be written to \"%1\"").arg(file)};
            answer = ok();
        } else if (cmd == QLatin1String("screen")) {
            // The whole screen as the operator sees it: every visible window
            // at its place, dialogs over the windows they belong to and the
            // modal one on top, in a palette (small files).
            const QString file = stringOf(request, "file");
            QScreen* screen = QGuiApplication::primaryScreen();
            if (!screen)
                throw DriverError{QStringLiteral("there is no screen")};
            QList<QWidget*> windows = visibleWindows();
            // Plain windows are layer 0, other dialogs and modal windows layer 1, and the active
            // modal widget layer 2. The stable sort keeps top-level order within a layer, and
            // later windows are painted over earlier ones.
            const auto layer = [](QWidget* window) {
                if (window == QApplication::activeModalWidget())
                    return 2;
                return qobject_cast<QDialog*>(window) || window->isModal() ? 1 : 0;
            };
            std::stable_sort(windows.begin(), windows.end(),
                             [&](QWidget* a, QWidget* b) { return layer(a) < layer(b); });
            // The picture covers the primary screen only, on a black background. Window positions
            // are taken relative to its origin, so parts of windows off that screen are cut off.
            QImage picture(screen->geometry().size(), QImage::Format_RGB32);
            picture.fill(Qt::black);
            {
                QPainter painter(&picture);
                for (QWidget* window : windows)
                    painter.drawPixmap(window->geometry().topLeft() - screen->geometry().topLeft(), window->grab());
            }
            // Threshold conversion to an 8-bit palette without dithering, then PNG quality 0,
            // which Qt writes with the strongest compression.
            if (!picture.convertToFormat(QImage::Format_Indexed8, Qt::AvoidDither | Qt::ThresholdDither).save(file, "PNG", 0))
                throw DriverError{QStringLiteral("the picture could not be written to \"%1\"").arg(file)};
            answer = ok();
        } else if (cmd == QLatin1String("close")) {
            const QString name = stringOf(request, "name");
            auto* widget = qobject_cast<QWidget*>(require(name));
            if (!widget)
                throw DriverError{QStringLiteral("\"%1\" is not a widget").arg(name)};
            // The whole window that contains the widget is closed, not the widget itself, and only
            // on the next loop turn.
            later(widget->window(), [](QWidget* w) { w->close(); });
            answer = ok();
        } else {
            throw DriverError{QStringLiteral("unknown command \"%1\"").arg(cmd)};
        }
    } catch (const DriverError& e) {
        // Only DriverError is caught here; any earlier answer fields are dropped, so a failure
        // answer carries only "ok" and "error".
        answer = {{QStringLiteral("ok"), false}, {QStringLiteral("error"), e.text}};
    }
    // The "id" is copied as it came, whatever its JSON type, so clients can pair answers with
    // requests, failures included.
    if (request.contains(QStringLiteral("id")))
        answer.insert(QStringLiteral("id"), request.value(QStringLiteral("id")));
    return answer;
}

} // namespace tavo
