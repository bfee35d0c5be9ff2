/*
 * Tests the parsing of properties text, covering key=value lines, a leading byte order mark,
 * continuation lines starting with &, repeated keys, and integer reading with optional bounds.
 */
#include "framework/Tavo.PropertiesFile.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

TEST(TPropertiesFileTest, ReadsEntriesAsWritten)
{
    // The byte order mark is skipped before the first key. An & line appends a new line to the
    // previous value, and a blank line ends that, so &solta joins nothing and is not a key. The
    // last repeated key wins, only the first = splits a line, and blanks around a value are kept.
    const auto file = TPropertiesFile::Parse(QString::fromUtf8(
        "\xEF\xBB\xBFPDV.Printer=EPSON TM-T20\r\n"
        "PDV.StatusBar=linha 1\r\n"
        "&linha 2\r\n"
        "&linha 3 & mais\r\n"
        "\r\n"
        "&solta\r\n"
        "PDV.AppName=Primeiro\r\n"
        "PDV.AppName=Segundo\r\n"
        "PDV.AppLogo=C:\\Tavo\\logo=1.png\r\n"
        "PDV.WebSite= https://tavo.example \r\n"));

    EXPECT_EQ(file.Value(QStringLiteral("PDV.Printer")), QStringLiteral("EPSON TM-T20"));
    EXPECT_EQ(file.Value(QStringLiteral("PDV.StatusBar")), QStringLiteral("linha 1\nlinha 2\nlinha 3 & mais"));
    EXPECT_EQ(file.Value(QStringLiteral("PDV.AppName")), QStringLiteral("Segundo"));
    EXPECT_EQ(file.Value(QStringLiteral("PDV.AppLogo")), QStringLiteral("C:\\Tavo\\logo=1.png"));
    EXPECT_EQ(file.Value(QStringLiteral("PDV.WebSite")), QStringLiteral(" https://tavo.example "));
    EXPECT_FALSE(file.Contains(QStringLiteral("&solta")));
    EXPECT_EQ(file.Value(QStringLiteral("PDV.Ausente")), QString());
}

TEST(TPropertiesFileTest, IntegersAcceptBlanksAndRejectText)
{
    // Blanks around a number are accepted, and an empty or missing key reads 0. Text and a value
    // beyond int throw, and bounds of 0 to 65535 reject -3.
    const auto file = TPropertiesFile::Parse(QStringLiteral("A= 42 \nB=\nC=4x\nD=-3\nE=99999999999\n"));
    EXPECT_EQ(file.IntValue(QStringLiteral("A"), QStringLiteral("f")), 42);
    EXPECT_EQ(file.IntValue(QStringLiteral("B"), QStringLiteral("f")), 0);
    EXPECT_EQ(file.IntValue(QStringLiteral("Z"), QStringLiteral("f")), 0);
    EXPECT_EQ(file.IntValue(QStringLiteral("D"), QStringLiteral("f")), -3);
    EXPECT_THROW(file.IntValue(QStringLiteral("C"), QStringLiteral("f")), Exception);
    EXPECT_THROW(file.IntValue(QStringLiteral("E"), QStringLiteral("f")), Exception);
    EXPECT_THROW(file.IntValue(QStringLiteral("D"), QStringLiteral("f"), 0, 65535), Exception);
}

} // namespace
} // namespace tavo
