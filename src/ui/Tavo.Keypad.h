#pragma once

#include "framework/Tavo.KeypadAmount.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace tavo {

// The on-screen amount keypad: large buttons in the rows 7 8 9 / 4 5 6 /
// 1 2 3 / 0 , C that never take the focus, so the field the operator is
// typing in keeps it. The amount follows the keypad rule of
// TTavoKeypadAmount. The buttons are named Btn0 ... Btn9, BtnVirgula and BtnC.
class TTavoKeypad : public QWidget {
    Q_OBJECT
public:
    explicit TTavoKeypad(QWidget* parent = nullptr);

    // Size and font of every key (65 x 53, bold 27 pixels unless set).
    void SetButtonSize(const QSize& size);
    void SetButtonFontPixels(int pixels);

    // The key's button: '0'..'9', ',' or 'C'.
    QPushButton* Key(QChar key) const;
    static QString KeyName(QChar key);

    // A read-only field that shows the amount ("1.234,56") after every change.
    void SetDisplay(QLineEdit* display);

    Currency Value() const { return m_amount.Value(); }
    void SetValue(Currency value);
    void Clear();
    void ResetDecimal() { m_amount.ResetDecimal(); }
    bool Decimal() const { return m_amount.Decimal(); }

    // Presses a key as the operator would (also what the buttons call).
    void Press(QChar key);

signals:
    void KeyPressed(QChar key);
    // After every digit and "C" (not after ",": nothing changes until the
    // next digit).
    void AmountChanged(tavo::Currency value);

private:
    void ShowAmount();

    TTavoKeypadAmount m_amount;
    QList<QPushButton*> m_keys;
    QPointer<QLineEdit> m_display;
};

} // namespace tavo
