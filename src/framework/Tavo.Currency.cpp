/*
 * Converts money between its exact count of ten-thousandths and doubles, text and variants. It
 * writes money in the plain, pt_BR and R$ forms. Every text form goes through cents(), so what is
 * shown or stored is always rounded to two places first.
 */
#include "framework/Tavo.Currency.h"

#include <QLocale>
#include <cmath>

namespace tavo {

Currency Currency::fromDouble(double value)
{
    // llround sends halves away from zero: 1.23456 becomes 12345.6 and then 12346.
    return Currency(static_cast<std::int64_t>(std::llround(value * Scale)));
}

bool Currency::tryParse(const QString& input, Currency& out)
{
    QString text = input.trimmed();
    if (text.isEmpty())
        return false;
    bool negative = false;
    // Only one sign is taken. In "--1" the second '-' later fails the digit check.
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        negative = text.startsWith(QLatin1Char('-'));
        text.remove(0, 1);
    }
    // Either a comma or a point works as the decimal mark. Only the first one splits the text, so
    // "1,234.50" leaves "234.50" as the fraction, which fails the digit check.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? text : text.left(dot);
    QString fraction = dot < 0 ? QString() : text.mid(dot + 1);
    if (whole.isEmpty() && fraction.isEmpty())
        return false;
    for (QChar c : whole + fraction)
        if (!c.isDigit())
            return false;
    // At most 14 whole digits keeps whole × Scale below 10^18, inside the range of int64.
    if (whole.size() > 14)
        return false;
    // Round the fraction beyond four places half away from zero.
    bool roundUp = fraction.size() > 4 && fraction.at(4) >= QLatin1Char('5');
    // Only the fifth fraction digit decides the rounding. "12,34567" keeps "3456", giving 123456,
    // and its fifth digit 7 makes it 123457.
    fraction = fraction.left(4).leftJustified(4, QLatin1Char('0'));
    std::int64_t raw = (whole.isEmpty() ? 0 : whole.toLongLong()) * Scale + fraction.toLongLong();
    if (roundUp)
        ++raw;
    out = Currency(negative ? -raw : raw);
    return true;
}

Currency Currency::fromVariant(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // An integer is read as whole currency units, so 5 becomes raw 50000.
        return Currency(value.toLongLong() * Scale);
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    default: {
        Currency parsed;
        // Any other type is read as text, and text that does not parse becomes zero.
        return tryParse(value.toString(), parsed) ? parsed : Currency();
    }
    }
}

Currency Currency::roundedToCents() const
{
    const std::int64_t step = 100;
    std::int64_t magnitude = m_raw < 0 ? -m_raw : m_raw;
    // Raw 12350 (1.235) becomes (12350+50)/100×100 = 12400 (1.24). Working on the magnitude makes
    // −12350 give −12400.
    magnitude = (magnitude + step / 2) / step * step;
    return Currency(m_raw < 0 ? -magnitude : magnitude);
}

QString Currency::toPlainText() const
{
    return PlainDecimalText(cents(), 2);
}

QString Currency::toLocaleText() const
{
    const std::int64_t c = cents();
    const std::int64_t magnitude = c < 0 ? -c : c;
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    return QStringLiteral("%1%2,%3")
        .arg(c < 0 ? QStringLiteral("-") : QString())
        .arg(brazil.toString(static_cast<qlonglong>(magnitude / 100)))
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString Currency::toMoneyText() const
{
    const Currency magnitude = m_raw < 0 ? -*this : *this;
    // The minus sign appears only when the rounded cents are not zero, so raw −1 is written "R$
    // 0,00".
    return (m_raw < 0 && cents() != 0 ? QStringLiteral("-R$ ") : QStringLiteral("R$ ")) + magnitude.toLocaleText();
}

} // namespace tavo
