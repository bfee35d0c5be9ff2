#pragma once

#include <QString>

namespace tavo {

// The CPF (Brazilian taxpayer number) as the terminal stores and checks it.
// Both routines first drop the separators ".", "/" and "-" and the blanks
// around the text, so "529.982.247-25", "52998224725" and " 529982247-25 "
// are the same number.

// The text without separators and surrounding blanks.
QString CpfDigits(const QString& text);

// The form ddd.ddd.ddd-dd: the digits left-padded with zeros to 11 characters
// (a longer text is cut to its first 11), with the separators after the third,
// sixth and ninth characters. An empty (or blank) text stays empty. No check
// is made here: what is not a number is still grouped, so the operator sees
// what was typed.
QString FormatCpf(const QString& text);

// Exactly 11 digits, not one digit repeated eleven times, and the tenth and
// eleventh digits are the two modulo-11 check digits of the ones before them.
bool IsValidCpf(const QString& text);

} // namespace tavo
