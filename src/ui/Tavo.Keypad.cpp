/*
 * Builds the keypad's twelve buttons from the Keys string into a three-column grid and sends every
 * button, like any caller, through Press. Press hands the key to the TTavoKeypadAmount, then
 * refreshes the optional display and emits the signals. Key finds buttons later by object name, so
 * KeyName must give the same names at construction and at lookup.
 */
#include "ui/Tavo.Keypad.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace tavo {
namespace {
// Row by row, as the keys stand on the pad.
const char Keys[] = "7894561230,C";
} // namespace

TTavoKeypad::TTavoKeypad(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    int position = 0;
    // A QByteArray built from the array stops at its terminating null, so only the twelve key
    // characters are visited.
    for (const char c : QByteArray(Keys)) {
        const QChar key = QLatin1Char(c);
        auto* button = new QPushButton(QString(key), this);
        button->setObjectName(KeyName(key));
        // NoFocus keeps the focus in the field being typed in. Turning autoDefault off keeps a key
        // from becoming a dialog's default button.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, key] { Press(key); });
        // Position 0..11 maps to rows 0..3 and columns 0..2; for example ',' at position 10 lands
        // in row 3, column 1.
        layout->addWidget(button, position / 3, position % 3);
        m_keys << button;
        ++position;
    }
    SetButtonSize(QSize(65, 53));
    SetButtonFontPixels(27);
}

// '5' gives "Btn5"; a lowercase 'c' also gives "BtnC", so either case finds the clear key.
QString TTavoKeypad::KeyName(QChar key)
{
    if (key == QLatin1Char(','))
        return QStringLiteral("BtnVirgula");
    if (key == QLatin1Char('C') || key == QLatin1Char('c'))
        return QStringLiteral("BtnC");
    return QStringLiteral("Btn") + key;
}

QPushButton* TTavoKeypad::Key(QChar key) const
{
    const QString name = KeyName(key);
    for (QPushButton* button : m_keys)
        if (button->objectName() == name)
            return button;
    return nullptr;
}

void TTavoKeypad::SetButtonSize(const QSize& size)
{
    for (QPushButton* button : m_keys)
        button->setFixedSize(size);
}

void TTavoKeypad::SetButtonFontPixels(int pixels)
{
    for (QPushButton* button : m_keys) {
        QFont font = button->font();
        font.setPixelSize(pixels);
        font.setBold(true);
        button->setFont(font);
    }
}

void TTavoKeypad::SetDisplay(QLineEdit* display)
{
    m_display = display;
    ShowAmount();
}

void TTavoKeypad::SetValue(Currency value)
{
    m_amount.SetValue(value);
    ShowAmount();
}

void TTavoKeypad::Clear()
{
    m_amount.Clear();
    ShowAmount();
}

void TTavoKeypad::Press(QChar key)
{
    // A key that the amount rule refuses changes nothing and emits nothing.
    if (!m_amount.Press(key))
        return;
    emit KeyPressed(key);
    if (key == QLatin1Char(','))
        return;
    ShowAmount();
    emit AmountChanged(m_amount.Value());
}

void TTavoKeypad::ShowAmount()
{
    // m_display is a QPointer, so a destroyed field reads as null and is skipped.
    if (m_display)
        m_display->setText(m_amount.Value().toLocaleText());
}

} // namespace tavo
