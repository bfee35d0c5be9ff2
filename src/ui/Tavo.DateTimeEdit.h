#pragma once

#include <QDateTime>
#include <QWidget>

class QCalendarWidget;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

namespace tavo {

// A date-and-time field that may stay empty (the period fields of the reprint
// and report screens). It shows dd/MM/yyyy HH:mm:ss. Its button opens a
// touch panel with a calendar, hour and minute steppers and the buttons
// "Hoje" (today at 00:00:00), "Agora" (the current time, to the second) and
// "Limpar" (empty), so no keyboard is needed; typing works as well, and a
// text that is not a date reads as empty and is cleared when the field is
// left. Dates come from the program's clock.
//
// Children by name: EdtDataHora (the text), BtnDataCalendario, and in the
// panel PnlDataCalendario: Calendario, BtnDataHoje, BtnDataAgora,
// BtnDataLimpar, BtnDataOk, BtnHoraMenos, BtnHoraMais, BtnMinutoMenos,
// BtnMinutoMais.
class TTavoDateTimeEdit : public QWidget {
    Q_OBJECT
public:
    explicit TTavoDateTimeEdit(QWidget* parent = nullptr);
    ~TTavoDateTimeEdit() override;

    // The value; invalid when the field is empty or holds no date.
    QDateTime Value() const { return m_value; }
    bool IsEmpty() const { return !m_value.isValid(); }
    // Sets the value (milliseconds are kept even though they are not shown);
    // an invalid value empties the field.
    void SetValue(const QDateTime& value);
    void Clear() { SetValue({}); }
    void SetToday();
    void SetNow();

    QLineEdit* LineEdit() const { return m_edit; }
    QFrame* Panel() const { return m_panel; }
    void OpenPanel();
    void ClosePanel();

    // The text forms a typed value may take.
    static QDateTime Parse(const QString& text);
    static QString Format(const QDateTime& value);

signals:
    void ValueChanged(const QDateTime& value);

private:
    void BuildPanel();
    void OnTextEdited(const QString& text);
    void OnEditingFinished();
    void OnDateClicked(const QDate& date);
    void Step(int seconds);
    void ShowPanelTime();
    void Change(const QDateTime& value, bool rewriteText);

    QDateTime m_value;
    QLineEdit* m_edit;
    QToolButton* m_btnCalendario;
    QFrame* m_panel = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    QLabel* m_lblHora = nullptr;
};

} // namespace tavo
