/*
 * Keeps an optional date-and-time value in sync between a typed text field and a popup touch
 * panel. Every change, whether typed, picked on the calendar, stepped or set in code, goes through
 * Change, which stores the value, updates the panel's time label and calendar, and emits
 * ValueChanged only when the value really differs. While the user types, the text is parsed
 * without being rewritten; when editing finishes, the text is replaced by the formatted value, or
 * emptied if nothing parsed. The panel is built once in the constructor and is only shown,
 * positioned and hidden afterwards.
 */
#include "ui/Tavo.DateTimeEdit.h"

#include "framework/Tavo.Clock.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavo {
namespace {

// Minimum height in pixels for the panel's buttons; the line edit and the calendar button size
// themselves from it.
constexpr int TouchSize = 50;

// Panel buttons take no focus, so the line edit keeps it while the panel is used, and are not
// auto-default, so Enter does not press them.
QPushButton* PanelButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    button->setMinimumSize(80, TouchSize);
    return button;
}

} // namespace

TTavoDateTimeEdit::TTavoDateTimeEdit(QWidget* parent) : QWidget(parent)
{
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("EdtDataHora"));
    m_edit->setPlaceholderText(QStringLiteral("dd/mm/aaaa hh:mm:ss"));
    m_edit->setMinimumHeight(TouchSize - 10);
    m_btnCalendario = new QToolButton(this);
    m_btnCalendario->setObjectName(QStringLiteral("BtnDataCalendario"));
    m_btnCalendario->setArrowType(Qt::DownArrow);
    m_btnCalendario->setFocusPolicy(Qt::NoFocus);
    m_btnCalendario->setFixedSize(TouchSize, TouchSize - 6);
    m_btnCalendario->setToolTip(QStringLiteral("Calendário"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_btnCalendario);
    setFocusProxy(m_edit);

    BuildPanel();

    connect(m_edit, &QLineEdit::textEdited, this, &TTavoDateTimeEdit::OnTextEdited);
    connect(m_edit, &QLineEdit::editingFinished, this, &TTavoDateTimeEdit::OnEditingFinished);
    connect(m_btnCalendario, &QToolButton::clicked, this, &TTavoDateTimeEdit::OpenPanel);
}

TTavoDateTimeEdit::~TTavoDateTimeEdit()
{
    // The text field reports leaving it while it is destroyed with us.
    m_edit->disconnect(this);
}

void TTavoDateTimeEdit::BuildPanel()
{
    // As a Qt::Popup the panel is a separate top-level window that Qt closes when the user clicks
    // outside it.
    m_panel = new QFrame(this, Qt::Popup);
    m_panel->setObjectName(QStringLiteral("PnlDataCalendario"));
    m_panel->setFrameShape(QFrame::Box);
    QFont font = m_panel->font();
    font.setPixelSize(18);
    m_panel->setFont(font);

    m_calendar = new QCalendarWidget(m_panel);
    m_calendar->setObjectName(QStringLiteral("Calendario"));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(true);
    m_calendar->setMinimumSize(380, 280);
    m_calendar->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    m_calendar->setFocusPolicy(Qt::NoFocus);
    // Month arrows large enough for a finger.
    for (const char* arrow : {"qt_calendar_prevmonth", "qt_calendar_nextmonth"}) {
        // The month arrows are looked up by object name; if the calendar has no child with that
        // name, the arrow keeps its size.
        if (auto* button = m_calendar->findChild<QToolButton*>(QLatin1String(arrow))) {
            button->setIconSize(QSize(32, 32));
            button->setMinimumSize(48, 40);
        }
    }

    auto* time = new QHBoxLayout;
    const struct {
        const char* name;
        const char* text;
        int seconds;
    } steps[] = {{"BtnHoraMenos", "Hora −", -3600},
                 {"BtnHoraMais", "Hora +", 3600},
                 {"BtnMinutoMenos", "Min −", -60},
                 {"BtnMinutoMais", "Min +", 60}};
    m_lblHora = new QLabel(m_panel);
    m_lblHora->setObjectName(QStringLiteral("LblHora"));
    m_lblHora->setAlignment(Qt::AlignCenter);
    m_lblHora->setMinimumWidth(80);
    QFont bold = font;
    bold.setBold(true);
    bold.setPixelSize(22);
    m_lblHora->setFont(bold);
    // The label is inserted before the third button, which gives the row the order Hora −, Hora +,
    // time label, Min −, Min +.
    for (int i = 0; i < 4; ++i) {
        if (i == 2)
            time->addWidget(m_lblHora, 1);
        QPushButton* button = PanelButton(m_panel, steps[i].name, QString::fromUtf8(steps[i].text));
        // Auto-repeat keeps stepping while a finger stays on the button; seconds is copied into
        // the lambda so each button keeps its own step.
        button->setAutoRepeat(true);
        const int seconds = steps[i].seconds;
        connect(button, &QPushButton::clicked, this, [this, seconds] { Step(seconds); });
        time->addWidget(button);
    }

    auto* buttons = new QHBoxLayout;
    QPushButton* hoje = PanelButton(m_panel, "BtnDataHoje", QStringLiteral("Hoje"));
    QPushButton* agora = PanelButton(m_panel, "BtnDataAgora", QStringLiteral("Agora"));
    QPushButton* limpar = PanelButton(m_panel, "BtnDataLimpar", QStringLiteral("Limpar"));
    QPushButton* ok = PanelButton(m_panel, "BtnDataOk", QStringLiteral("OK"));
    for (QPushButton* button : {hoje, agora, limpar, ok})
        buttons->addWidget(button);

    auto* layout = new QVBoxLayout(m_panel);
    layout->addWidget(m_calendar);
    layout->addLayout(time);
    layout->addLayout(buttons);

    connect(m_calendar, &QCalendarWidget::clicked, this, &TTavoDateTimeEdit::OnDateClicked);
    connect(hoje, &QPushButton::clicked, this, [this] {
        SetToday();
        ClosePanel();
    });
    connect(agora, &QPushButton::clicked, this, [this] {
        SetNow();
        ClosePanel();
    });
    connect(limpar, &QPushButton::clicked, this, [this] {
        Clear();
        ClosePanel();
    });
    connect(ok, &QPushButton::clicked, this, &TTavoDateTimeEdit::ClosePanel);
}

QDateTime TTavoDateTimeEdit::Parse(const QString& text)
{
    // simplified() trims the text and collapses inner runs of spaces, so a double space between
    // the date and the time still parses.
    const QString trimmed = text.simplified();
    if (trimmed.isEmpty())
        return {};
    // Formats are tried from the most complete to the shortest, and the first valid result wins; a
    // text without seconds falls through to the HH:mm forms and one without a time to the
    // date-only forms, which give midnight.
    for (const char* format : {"dd/MM/yyyy HH:mm:ss", "d/M/yyyy H:m:s", "dd/MM/yyyy HH:mm", "d/M/yyyy H:m",
                               "dd/MM/yyyy", "d/M/yyyy"}) {
        const QDateTime value = QDateTime::fromString(trimmed, QString::fromLatin1(format));
        if (value.isValid())
            return value;
    }
    return {};
}

QString TTavoDateTimeEdit::Format(const QDateTime& value)
{
    return value.isValid() ? value.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
}

void TTavoDateTimeEdit::SetValue(const QDateTime& value) { Change(value, true); }

void TTavoDateTimeEdit::SetToday() { SetValue(QDateTime(Clock::today(), QTime(0, 0))); }

void TTavoDateTimeEdit::SetNow()
{
    QDateTime now = Clock::now();
    const QTime time = now.time();
    // Rebuilding the time from hours, minutes and seconds drops the milliseconds of the clock's
    // reading.
    now.setTime(QTime(time.hour(), time.minute(), time.second()));
    SetValue(now);
}

void TTavoDateTimeEdit::Change(const QDateTime& value, bool rewriteText)
{
    // Any invalid input is normalised to a default QDateTime, so every empty state compares equal.
    const QDateTime next = value.isValid() ? value : QDateTime();
    if (rewriteText)
        m_edit->setText(Format(next));
    // Both the value and its validity are compared, so going from empty to a value, or back,
    // always counts as a change.
    const bool changed = next != m_value || next.isValid() != m_value.isValid();
    m_value = next;
    // The panel label and calendar follow every change, even one that emits nothing, so they never
    // show a stale time.
    ShowPanelTime();
    if (changed)
        emit ValueChanged(m_value);
}

// The text is left as typed (rewriteText false), so the caret and partial input are not disturbed;
// a text that does not parse empties the value at once.
void TTavoDateTimeEdit::OnTextEdited(const QString& text) { Change(Parse(text), false); }

void TTavoDateTimeEdit::OnEditingFinished()
{
    // What does not read as a date leaves an empty field behind.
    m_edit->setText(Format(m_value));
}

void TTavoDateTimeEdit::OnDateClicked(const QDate& date)
{
    // A calendar tap keeps the current time of day, or uses 00:00:00 when the field is empty.
    const QTime time = m_value.isValid() ? m_value.time() : QTime(0, 0);
    SetValue(QDateTime(date, time));
}

void TTavoDateTimeEdit::Step(int seconds)
{
    // On an empty field the step starts from today at midnight, so the first Hora − gives 23:00 of
    // today.
    const QDateTime base = m_value.isValid() ? m_value : QDateTime(Clock::today(), QTime(0, 0));
    // The time turns around within the day; the date stays.
    SetValue(QDateTime(base.date(), base.time().addSecs(seconds)));
}

void TTavoDateTimeEdit::ShowPanelTime()
{
    m_lblHora->setText(m_value.isValid() ? m_value.toString(QStringLiteral("HH:mm")) : QStringLiteral("--:--"));
    // An empty value leaves the calendar's selection as it was.
    if (m_value.isValid())
        m_calendar->setSelectedDate(m_value.date());
}

void TTavoDateTimeEdit::OpenPanel()
{
    // An empty field opens the calendar on today.
    m_calendar->setSelectedDate(m_value.isValid() ? m_value.date() : Clock::today());
    ShowPanelTime();
    m_panel->adjustSize();
    // The panel is placed below the widget by default; if its bottom would pass the screen's
    // available area, it is placed above the widget instead.
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        if (at.y() + m_panel->height() > available.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - m_panel->height());
        // The x position is clamped so the right edge stays on screen; std::max keeps the upper
        // bound no lower than the left edge, so a panel wider than the screen is aligned to the
        // left edge.
        at.setX(std::clamp(at.x(), available.left(), std::max(available.left(), available.right() - m_panel->width())));
    }
    m_panel->move(at);
    m_panel->show();
}

void TTavoDateTimeEdit::ClosePanel() { m_panel->hide(); }

} // namespace tavo
