/*
 * Normalizes, formats and validates CPF numbers. Both FormatCpf and IsValidCpf start from
 * CpfDigits; only IsValidCpf looks at what the characters are.
 */
#include "framework/Tavo.Cpf.h"

namespace tavo {

QString CpfDigits(const QString& text)
{
    QString digits = text;
    digits.remove(QLatin1Char('.')).remove(QLatin1Char('/')).remove(QLatin1Char('-'));
    // Only the ends are trimmed, so a blank inside the number stays and later makes IsValidCpf
    // fail.
    return digits.trimmed();
}

QString FormatCpf(const QString& text)
{
    const QString digits = CpfDigits(text);
    if (digits.isEmpty())
        return {};
    // For example, "123456789" is padded to "00123456789" and returned as "001.234.567-89".
    const QString eleven = digits.left(11).rightJustified(11, QLatin1Char('0'));
    return eleven.left(3) + QLatin1Char('.') + eleven.mid(3, 3) + QLatin1Char('.') + eleven.mid(6, 3) +
           QLatin1Char('-') + eleven.mid(9, 2);
}

namespace {

// Check digit of the first `count` digits: weights count+1 down to 2, the sum
// modulo 11; a remainder below 2 gives 0, any other 11 minus the remainder.
int CheckDigit(const QString& digits, int count)
{
    int sum = 0;
    for (int i = 0; i < count; ++i)
        sum += digits.at(i).digitValue() * (count + 1 - i);
    const int remainder = sum % 11;
    // Worked for 529982247: 5·10+2·9+9·8+9·7+8·6+2·5+2·4+4·3+7·2 = 295, and 295 mod 11 = 9, so the
    // digit is 11−9 = 2. With that 2 appended, the second pass gives 347 mod 11 = 6, so the digit
    // is 5.
    return remainder < 2 ? 0 : 11 - remainder;
}

} // namespace

bool IsValidCpf(const QString& text)
{
    const QString digits = CpfDigits(text);
    if (digits.size() != 11)
        return false;
    // Letters or inner blanks are rejected here, before digitValue is trusted to give 0 to 9.
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    // Numbers such as eleven ones satisfy both check digits, so they are rejected explicitly.
    if (digits.count(digits.at(0)) == 11)
        return false;
    return CheckDigit(digits, 9) == digits.at(9).digitValue() && CheckDigit(digits, 10) == digits.at(10).digitValue();
}

} // namespace tavo
