#pragma once

#include "framework/Tavo.Currency.h"

#include <QChar>
#include <QString>

namespace tavo {

// The rule of the on-screen amount keypad (keys 0-9, "," and "C") that the
// value dialog, the calculator and the sale, cash and box screens share. The
// keypad edits the amount through its typed text, with the comma as decimal
// separator:
//  - a digit is appended to the text; when the decimal flag is set and the
//    text has no comma yet, a comma goes in before it. The flag is cleared
//    after every digit;
//  - "," sets the decimal flag; nothing changes until the next digit (so a
//    second "," before more digits changes nothing);
//  - "C" empties the text (amount 0) and clears the flag.
// Money has cents: a digit beyond the second decimal place is ignored, and so
// is one that would make the whole part longer than MaxWholeDigits, so the
// amount can never grow past what the cash book stores.
class TTavoKeypadAmount {
public:
    static constexpr int MaxWholeDigits = 9;
    static constexpr int MaxFractionDigits = 2;

    // One key: '0'..'9', ',' or 'C' (also 'c'); any other key changes nothing
    // and answers false.
    bool Press(QChar key);
    void Digit(int digit);
    void Comma() { m_decimal = true; }
    void Clear();

    // The amount the text reads as (0 for an empty text).
    Currency Value() const;
    // Replaces the amount (its text becomes the plain form "12,5") and clears
    // the decimal flag; later digits continue from it.
    void SetValue(Currency value);

    // The typed text ("", "12", "1,05", ",5").
    const QString& Text() const { return m_text; }
    // The next digit starts the fraction.
    bool Decimal() const { return m_decimal; }
    void ResetDecimal() { m_decimal = false; }

private:
    QString m_text;
    bool m_decimal = false;
};

} // namespace tavo
