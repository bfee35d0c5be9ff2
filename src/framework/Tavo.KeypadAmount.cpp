/*
 * Press turns a key into Digit, Comma or Clear. Digit grows the text within the comma and digit
 * limits. Value and SetValue convert between that text and a Currency.
 */
#include "framework/Tavo.KeypadAmount.h"

namespace tavo {

bool TTavoKeypadAmount::Press(QChar key)
{
    if (key >= QLatin1Char('0') && key <= QLatin1Char('9'))
        Digit(key.digitValue());
    else if (key == QLatin1Char(','))
        Comma();
    else if (key == QLatin1Char('C') || key == QLatin1Char('c'))
        Clear();
    else
        return false;
    return true;
}

void TTavoKeypadAmount::Digit(int digit)
{
    // The flag is read and cleared first, so even a digit out of range uses up a pending comma.
    const bool startFraction = m_decimal;
    m_decimal = false;
    if (digit < 0 || digit > 9)
        return;
    const QChar character = QChar(QLatin1Char('0').unicode() + digit);
    qsizetype comma = m_text.indexOf(QLatin1Char(','));
    if (comma < 0 && startFraction) {
        m_text += QLatin1Char(',');
        comma = m_text.size() - 1;
    }
    if (comma >= 0) {
        // Example: in "1,05" the comma is at index 1 and two digits follow it, so a third digit is
        // dropped.
        if (m_text.size() - comma - 1 >= MaxFractionDigits)
            return;
        m_text += character;
        return;
    }
    // The whole part keeps no leading zeros: "0" then "5" reads "5".
    if (m_text == QLatin1String("0"))
        m_text.clear();
    if (m_text.size() >= MaxWholeDigits)
        return;
    m_text += character;
}

void TTavoKeypadAmount::Clear()
{
    m_text.clear();
    m_decimal = false;
}

Currency TTavoKeypadAmount::Value() const
{
    Currency value;
    // An empty text, or one Currency cannot parse, reads as zero.
    if (m_text.isEmpty() || !Currency::tryParse(m_text, value))
        return {};
    return value;
}

void TTavoKeypadAmount::SetValue(Currency value)
{
    m_decimal = false;
    const Currency cents = value.roundedToCents();
    if (cents.isZero()) {
        m_text.clear();
        return;
    }
    QString text = cents.toPlainText(); // "12.50"
    // "12.50" loses its trailing zero to become "12.5" and then "12,5". "12.00" loses both zeros
    // and the dot, so it becomes "12".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    m_text = text.replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace tavo
