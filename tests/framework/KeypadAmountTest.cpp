#include "framework/Tavo.KeypadAmount.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace tavo;

namespace {

TTavoKeypadAmount Typed(const char* keys)
{
    TTavoKeypadAmount amount;
    for (const char* k = keys; *k; ++k)
        amount.Press(QLatin1Char(*k));
    return amount;
}

} // namespace

TEST(KeypadAmount, KeySequencesGiveTheirAmounts)
{
    const struct {
        const char* keys;
        const char* amount; // plain form
        const char* text;   // what the keypad keeps typed
    } cases[] = {
        {"1,05", "1.05", "1,05"},
        {"12,50", "12.50", "12,50"},
        {",5", "0.50", ",5"},
        {"1,,5", "1.50", "1,5"},          // a second comma before more digits changes nothing
        {"12,5,0", "12.50", "12,50"},     // nor one after the fraction began
        {"12C", "0.00", ""},
        {"", "0.00", ""},
        {"12C3", "3.00", "3"},            // "C" in the middle starts over
        {"1,C5", "5.00", "5"},            // and forgets a pending comma
        {"1,5C,25", "0.25", ",25"},
        {"123456789", "123456789.00", "123456789"},
        {"1234567890", "123456789.00", "123456789"}, // whole part capped: no overflow of the cash book
        {"1,059", "1.05", "1,05"},        // cents only: a third decimal is ignored
        {"0005", "5.00", "5"},            // no leading zeros
        {"0,05", "0.05", "0,05"},
        {"1,", "1.00", "1"},              // nothing changes until the next digit
        {"7x8", "78.00", "78"},           // other keys are not keypad keys
    };
    for (const auto& c : cases) {
        const TTavoKeypadAmount amount = Typed(c.keys);
        EXPECT_EQ(amount.Value().toPlainText(), QString::fromUtf8(c.amount)) << c.keys;
        EXPECT_EQ(amount.Text(), QString::fromUtf8(c.text)) << c.keys;
    }
}

TEST(KeypadAmount, TheDecimalFlagLastsUntilTheNextDigit)
{
    TTavoKeypadAmount amount = Typed("3,");
    EXPECT_TRUE(amount.Decimal());
    amount.ResetDecimal(); // a dialog shown again forgets a pending comma
    amount.Press(QLatin1Char('4'));
    EXPECT_EQ(amount.Value(), Currency::fromCents(3400));
    EXPECT_FALSE(amount.Decimal());
}

TEST(KeypadAmount, ASetAmountIsContinuedByLaterDigits)
{
    TTavoKeypadAmount amount = Typed("9,");
    amount.SetValue(Currency::fromCents(1250));
    EXPECT_EQ(amount.Text(), QStringLiteral("12,5"));
    EXPECT_FALSE(amount.Decimal());
    amount.Press(QLatin1Char('3'));
    EXPECT_EQ(amount.Value(), Currency::fromCents(1253));
    amount.SetValue(Currency());
    EXPECT_EQ(amount.Text(), QString());
    amount.SetValue(Currency::fromCents(700));
    amount.Press(QLatin1Char('1'));
    EXPECT_EQ(amount.Value(), Currency::fromCents(7100));
}
