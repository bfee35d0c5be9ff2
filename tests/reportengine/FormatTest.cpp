/*
 * Tests report formatting with '.' grouping and ',' decimals for numbers, plus date, time and text
 * output and exact decimal sums. formatValue takes a value and a format string whose sections,
 * separated by ';', apply to positive, negative and zero values. ReportDecimal reads doubles or
 * numeric texts as decimals printed with four places, so repeated sums do not drift.
 */
#include "reportengine/Tavo.Report.Format.h"

#include "support/QtPrinting.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <gtest/gtest.h>

using namespace tavo;

TEST(ReportFormat, NumbersPrintWithBrazilianSeparators)
{
    struct Case {
        QVariant value;
        const char* format;
        const char* expected;
    };
    // Rounding is half away from zero on the decimal value, and a negative that rounds to zero
    // prints without a sign. Texts that parse as numbers with either separator are formatted,
    // other texts pass through unchanged, and quoted text in a format is copied as written.
    const Case cases[] = {
        {1234.56, "#,0.00", "1.234,56"},
        {1234567.5, "#,0.00", "1.234.567,50"},
        {0.0, "#,0.00", "0,00"},
        {0.005, "#,0.00", "0,01"},          // half away from zero, not binary 0.00499...
        {1.005, "#,0.00", "1,01"},
        {-1234.5, "#,0.00", "-1.234,50"},
        {-0.001, "#,0.00", "0,00"},         // no "-0,00"
        {999.999, "#,0.00", "1.000,00"},     // carry into a new group
        {1234.56, "R$ ,0.00;-R$ ,0.00", "R$ 1.234,56"},
        {-1234.56, "R$ ,0.00;-R$ ,0.00", "-R$ 1.234,56"},
        {-5.0, "R$ ,0.00", "-R$ 5,00"},      // one section: sign before everything
        {0.0, "#,0.00;-#,0.00;Zero", "Zero"},
        {qlonglong(1234567), "#,0", "1.234.567"},
        {qlonglong(7), "000", "007"},
        {2.5, "0.##", "2,5"},
        {2.0, "0.##", "2"},
        {0.5, "#.00", ",50"},
        {qlonglong(42), "", "42"},
        {1234.5, "", "1234,5"},
        {QStringLiteral("1234.56"), "#,0.00", "1.234,56"},  // an amount that travels as text
        {QStringLiteral("1234,56"), "#,0.00", "1.234,56"},
        {QStringLiteral("abc"), "#,0.00", "abc"},
        {3.0, "\"Qtd: \"0", "Qtd: 3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatValue(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.expected))
            << c.value.toString().toStdString() << " with " << c.format;
}

TEST(ReportFormat, DatesAndOtherValues)
{
    EXPECT_EQ(formatValue(QDate(2026, 3, 7), {}), QStringLiteral("07/03/2026"));
    EXPECT_EQ(formatValue(QTime(9, 5, 3), {}), QStringLiteral("09:05:03"));
    EXPECT_EQ(formatValue(QDateTime(QDate(2026, 3, 7), QTime(21, 30)), {}), QStringLiteral("07/03/2026 21:30:00"));
    EXPECT_EQ(formatValue(QDateTime(QDate(2026, 3, 7), QTime(21, 30)), QStringLiteral("dd/MM HH:mm")),
              QStringLiteral("07/03 21:30"));
    // The weekday comes out in Portuguese, so the locale applies to date formats too.
    EXPECT_EQ(formatValue(QDate(2026, 3, 7), QStringLiteral("dddd")), QStringLiteral("sábado"));
    // A null value prints as empty, whatever the format.
    EXPECT_EQ(formatValue(QVariant(), QStringLiteral("#,0.00")), QString());
    EXPECT_EQ(formatValue(QStringLiteral("Pista"), {}), QStringLiteral("Pista"));
}

TEST(ReportFormat, DecimalSumsAreExact)
{
    ReportDecimal total;
    for (int i = 0; i < 10; ++i) {
        ReportDecimal d;
        // Ten additions of 0.1 do not give exactly 1 as doubles, but the decimal total prints
        // 1.0000.
        ASSERT_TRUE(ReportDecimal::fromVariant(0.1, d));
        total += d;
    }
    EXPECT_EQ(total.toPlainText(), QStringLiteral("1.0000"));
    ReportDecimal d;
    EXPECT_TRUE(ReportDecimal::fromVariant(QStringLiteral("-12,345"), d));
    EXPECT_EQ(d.toPlainText(), QStringLiteral("-12.3450"));
    // Non-numeric text and dates are rejected rather than converted.
    EXPECT_FALSE(ReportDecimal::fromVariant(QStringLiteral("doze"), d));
    EXPECT_FALSE(ReportDecimal::fromVariant(QDate(2026, 1, 1), d));
}
