/*
 * Table tests for CPF checking and formatting. IsValidCpf must accept eleven digits whose two
 * check digits agree, ignoring dots, dashes, a slash and surrounding blanks. It must reject any
 * other length, letters, inner blanks and a single repeated digit. FormatCpf drops separators and
 * blanks and groups what remains into the dotted form. It pads short input on the left with zeros
 * and keeps only the first eleven characters of long input.
 */
#include "framework/Tavo.Cpf.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace tavo;

TEST(Cpf, ValidNumbersPassAndEveryKindOfFaultFails)
{
    const struct {
        const char* text;
        bool valid;
        const char* why;
    } cases[] = {
        {"529.982.247-25", true, "formatted"},
        {"52998224725", true, "bare digits"},
        {"111.444.777-35", true, "formatted"},
        {"123.456.789-09", true, "first check digit 0 (remainder 1)"},
        {" 529982247/25 ", true, "slash and surrounding blanks dropped"},
        {"529.982.247-35", false, "wrong first check digit"},
        {"529.982.247-26", false, "wrong second check digit"},
        {"111.111.111-11", false, "one digit repeated, although its check digits add up"},
        {"00000000000", false, "zeros repeated"},
        {"99999999999", false, "nines repeated"},
        {"5299822472", false, "ten digits"},
        {"529982247250", false, "twelve digits"},
        {"529.982.247-2a", false, "a letter"},
        {"529 982 247 25", false, "inner blanks are not separators"},
        {"", false, "empty"},
    };
    // The why text is printed with each failure, so a broken case names the rule it covers.
    for (const auto& c : cases)
        EXPECT_EQ(IsValidCpf(QString::fromUtf8(c.text)), c.valid) << c.text << ": " << c.why;
}

TEST(Cpf, FormatGroupsTheDigitsPaddingOrCuttingToEleven)
{
    const struct {
        const char* text;
        const char* formatted;
    } cases[] = {
        {"52998224725", "529.982.247-25"},
        {"529.982.247-25", "529.982.247-25"},
        {" 529982247-25 ", "529.982.247-25"},
        {"529/982/247/25", "529.982.247-25"},
        {"123", "000.000.001-23"},
        {"529982247251234", "529.982.247-25"},
        {"abc", "000.000.00a-bc"},
        {"", ""},
        {"   ", ""},
        {"..-", ""},
    };
    // Input made only of blanks or separators formats to an empty string, not to a run of zeros.
    for (const auto& c : cases)
        EXPECT_EQ(FormatCpf(QString::fromUtf8(c.text)), QString::fromUtf8(c.formatted)) << c.text;
}
