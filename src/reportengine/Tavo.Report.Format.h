#pragma once

// Display formats of printed values, written the way the layouts name them
// ("#,0.00", "R$ ,0.00;-R$ ,0.00") and always printed with the Brazilian
// separators: "." between thousands and "," before the decimals.

#include <QString>
#include <QVariant>
#include <cstdint>

namespace tavo {

// An exact decimal in ten-thousandths: what group and report sums add up, so
// that a column of amounts sums without binary drift.
class ReportDecimal {
public:
    ReportDecimal() = default;
    // Integers, floating-point numbers (rounded to four places) and numeric text
    // ("1234.56" or "1234,56"). False for anything else (null, words, dates).
    static bool fromVariant(const QVariant& value, ReportDecimal& out);

    ReportDecimal& operator+=(ReportDecimal other) { m_raw += other.m_raw; return *this; }
    std::int64_t raw() const { return m_raw; }
    bool isWhole() const { return m_raw % 10000 == 0; }
    // "-1234.5600": the plain text formatNumber() reads.
    QString toPlainText() const;

private:
    std::int64_t m_raw = 0;
};

// Formats a plain decimal text ("-1234.5", "42") with a numeric display
// format: up to three sections (positive;negative;zero), "0" and "#" digit
// places, "," for thousands grouping anywhere in the integer part, "." before
// the decimals, any other text printed as it stands (quotes may wrap it).
// Rounds half away from zero. An empty format prints the plain value with a
// decimal comma.
QString formatNumber(const QString& plainDecimal, const QString& format);

// Text of any field value for printing. Numbers go through formatNumber;
// dates and times use `format` as a date pattern when given, else the short
// Brazilian forms "dd/MM/yyyy", "HH:mm:ss" and "dd/MM/yyyy HH:mm:ss"; null
// prints empty.
QString formatValue(const QVariant& value, const QString& format);

} // namespace tavo
