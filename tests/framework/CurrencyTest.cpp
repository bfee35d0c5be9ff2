/*
 * Pins down the Currency value type. Parsing accepts a dot or a comma as the decimal mark and
 * rounds half away from zero to cents, so 0.005 gives 0.01 and -0.005 gives -0.01. Output comes in
 * a plain dotted form, a grouped local form and a money form, and sums stay exact in cents.
 */
#include "framework/Tavo.Currency.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using tavo::Currency;

TEST(Currency, ParsesAndRoundsAtTheBoundary)
{
    struct Case { const char* text; const char* plain; const char* locale; };
    const Case cases[] = {
        {"1234.56", "1234.56", "1.234,56"},
        {"1234,5", "1234.50", "1.234,50"},
        {"0.005", "0.01", "0,01"},
        {"-0.005", "-0.01", "-0,01"},
        {"0.0049", "0.00", "0,00"},
        {"1000000", "1000000.00", "1.000.000,00"},
    };
    for (const auto& c : cases) {
        Currency value;
        ASSERT_TRUE(Currency::tryParse(QString::fromUtf8(c.text), value)) << c.text;
        EXPECT_EQ(value.toPlainText(), QString::fromUtf8(c.plain)) << c.text;
        EXPECT_EQ(value.toLocaleText(), QString::fromUtf8(c.locale)) << c.text;
    }
}

TEST(Currency, RejectsTextThatIsNotAnAmount)
{
    Currency value;
    // A second separator, trailing letters or a bare sign makes tryParse report failure instead of
    // raising.
    for (const char* text : {"", "abc", "1.2.3", "12a", "-"})
        EXPECT_FALSE(Currency::tryParse(QString::fromUtf8(text), value)) << text;
}

TEST(Currency, SumsExactlyWhereDoublesDrift)
{
    Currency total;
    // Ten tenths added as doubles do not make exactly 1.0, yet the total must be exactly 100
    // cents.
    for (int i = 0; i < 10; ++i)
        total += Currency::fromDouble(0.1);
    EXPECT_EQ(total, Currency::fromCents(100));
    EXPECT_EQ(Currency::fromDouble(1234.56).toMoneyText(), QStringLiteral("R$ 1.234,56"));
    // For a negative amount the minus sign comes before the money prefix.
    EXPECT_EQ((-Currency::fromCents(150)).toMoneyText(), QStringLiteral("-R$ 1,50"));
}
