#pragma once

#include <QString>
#include <QMetaType>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <iterator>

namespace tavo {

// "-1234.56": `scaled` in units of the `places`-th decimal place, written
// with that many places, a point and no grouping: the plain form of money
// and of the reports' decimals. Written directly from the last digit (reports
// write thousands of them); inline, so that the report engine shares it.
inline QString PlainDecimalText(std::int64_t scaled, int places)
{
    std::uint64_t rest = scaled < 0 ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    char16_t digits[48];
    char16_t* start = std::end(digits);
    for (int i = 0; i < places; ++i, rest /= 10)
        *--start = static_cast<char16_t>(u'0' + rest % 10);
    if (places > 0)
        *--start = u'.';
    do {
        *--start = static_cast<char16_t>(u'0' + rest % 10);
        rest /= 10;
    } while (rest > 0);
    if (scaled < 0)
        *--start = u'-';
    return QString(reinterpret_cast<const QChar*>(start), std::end(digits) - start);
}

// Money: a 64-bit count of ten-thousandths. Arithmetic is exact; rounding to
// two places happens explicitly at the database and wire boundaries.
class Currency {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(std::int64_t tenThousandths) { return Currency(tenThousandths); }
    static constexpr Currency fromCents(std::int64_t cents) { return Currency(cents * 100); }
    // Nearest ten-thousandth of a binary number (half away from zero).
    static Currency fromDouble(double value);
    // Parses "1234.5", "-0.05" or "1234,50" exactly; false when the text is not a number.
    static bool tryParse(const QString& text, Currency& out);
    // Reads a stored or bound value: integer, floating or text.
    static Currency fromVariant(const QVariant& value);

    constexpr std::int64_t raw() const { return m_raw; }
    double toDouble() const { return static_cast<double>(m_raw) / Scale; }
    // Rounded to cents, half away from zero.
    Currency roundedToCents() const;
    std::int64_t cents() const { return roundedToCents().m_raw / 100; }

    // "1234.56": the fixed form stored in the database and sent on the wire.
    QString toPlainText() const;
    // "1.234,56" (pt_BR grouping, two places).
    QString toLocaleText() const;
    // "R$ 1.234,56" / "-R$ 1.234,56".
    QString toMoneyText() const;

    constexpr bool isZero() const { return m_raw == 0; }

    constexpr Currency operator+(Currency o) const { return Currency(m_raw + o.m_raw); }
    constexpr Currency operator-(Currency o) const { return Currency(m_raw - o.m_raw); }
    constexpr Currency operator-() const { return Currency(-m_raw); }
    constexpr Currency operator*(std::int64_t n) const { return Currency(m_raw * n); }
    Currency& operator+=(Currency o) { m_raw += o.m_raw; return *this; }
    Currency& operator-=(Currency o) { m_raw -= o.m_raw; return *this; }
    constexpr auto operator<=>(const Currency&) const = default;

private:
    constexpr explicit Currency(std::int64_t raw) : m_raw(raw) {}
    std::int64_t m_raw = 0;
};

} // namespace tavo

Q_DECLARE_METATYPE(tavo::Currency)
