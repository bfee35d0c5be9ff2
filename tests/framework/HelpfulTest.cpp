/*
 * Exercises the text and environment helpers. Server dates and times use fixed forms that ignore
 * the default locale, and stored database timestamps are read in local time, even across
 * daylight-saving gaps and repeats. Also covered are Base64 decoding, MD5 hex digests,
 * case-insensitive splitting, version comparison, reading a version marker from a file's bytes,
 * and a reachability probe to a settable host and port. Text that fails to parse must raise
 * EConvertError rather than give a default. The probe tests reset TInternetTest's shared settings
 * around each case, because without revalidation its first answer persists.
 */
#include "framework/Tavo.Helpful.h"
#include "support/QtPrinting.h"
#include "support/ScopedTimeZone.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QLocale>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavo {
namespace {

// Runs a block under another default locale and restores the previous one.
class ScopedLocale {
public:
    // Saves the current default before replacing it; the destructor restores it, so later tests do
    // not inherit a foreign locale.
    explicit ScopedLocale(const QLocale& locale) : m_previous(QLocale()) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

TEST(ServerTextTest, WritesFixedFormsUnderAnyLocale)
{
    // Day 5 and month 3 differ, so the expected text proves the day comes first.
    const QDateTime moment(QDate(2024, 3, 5), QTime(9, 7, 3));
    // Each of these locales formats dates differently by default, so one unchanged result shows
    // the functions do not use the default locale.
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Arabic, QLocale::Egypt),
                                  QLocale(QLocale::German, QLocale::Germany)}) {
        ScopedLocale scoped(locale);
        EXPECT_EQ(DateTimeToServerText(moment), QStringLiteral("05/03/2024 09:07:03")) << locale.name().toStdString();
        EXPECT_EQ(DateToServerText(moment.date()), QStringLiteral("05/03/2024"));
        EXPECT_EQ(TimeToServerText(QTime(21, 0, 9)), QStringLiteral("21:00:09"));
        // The round trip shows the reader accepts exactly what the writer produces.
        EXPECT_EQ(ServerTextToDateTime(DateTimeToServerText(moment)), moment);
        EXPECT_EQ(ServerTextToDate(QStringLiteral("31/12/2026")), QDate(2026, 12, 31));
        EXPECT_EQ(ServerTextToTime(QStringLiteral("23:59:58")), QTime(23, 59, 58));
    }
}

TEST(ServerTextTest, ReadsSingleDigitsAndHalfDayMarkers)
{
    EXPECT_EQ(ServerTextToDate(QStringLiteral("5/3/2024")), QDate(2024, 3, 5));
    EXPECT_EQ(ServerTextToDate(QStringLiteral(" 05/03/2024 ")), QDate(2024, 3, 5));
    EXPECT_EQ(ServerTextToDateTime(QStringLiteral("5/3/2024 9:7:3")), QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)));
    // A date without a time reads as midnight.
    EXPECT_EQ(ServerTextToDateTime(QStringLiteral("05/03/2024")), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_EQ(ServerTextToTime(QStringLiteral("9:07")), QTime(9, 7));
    // 12 AM maps to hour 0 and 1 PM to 13, and the marker may be upper or lower case.
    EXPECT_EQ(ServerTextToTime(QStringLiteral("12:30:00 AM")), QTime(0, 30));
    EXPECT_EQ(ServerTextToTime(QStringLiteral("1:15:00 pm")), QTime(13, 15));
}

TEST(ServerTextTest, TextThatDoesNotParseRaises)
{
    // Rejected: year-first order, day 32, a leap day in a non-leap year, month 13, a two-digit
    // year and trailing text.
    for (const char* text : {"", "2024-03-05", "32/01/2024", "29/02/2023", "05/13/2024", "5/3/24", "abc", "05/03/2024x"})
        EXPECT_THROW(ServerTextToDate(QString::fromLatin1(text)), EConvertError) << text;
    // A half-day marker after hour 13 or on hour 0 is refused, as are hour 24 and minute 60.
    for (const char* text : {"", "24:00:00", "12:60:00", "13:00 PM", "0:10 AM", "9h07", "09:07:03 05/03/2024"})
        EXPECT_THROW(ServerTextToTime(QString::fromLatin1(text)), EConvertError) << text;
    // A time with no date does not parse as a date-time.
    for (const char* text : {"", "05/03/2024 25:00:00", "05/03/2024 agora", "9:07:03"})
        EXPECT_THROW(ServerTextToDateTime(QString::fromLatin1(text)), EConvertError) << text;
}

TEST(StoredTextTest, ReadsEveryFormTheDatabaseHolds)
{
    // Fixes the local zone, so the expected moments, built in local time, name the same instants
    // on every machine.
    test::ScopedTimeZone zone("America/Sao_Paulo");
    struct Case {
        const char* text;
        // An invalid moment marks text that must not read.
        QDateTime moment; // invalid: does not read
    };
    const QDate day(2026, 12, 13);
    // A space or a T may separate date and time, and one to three fraction digits are read as a
    // fraction: .5 is 500 ms and .05 is 50 ms. Four digits, a trailing dot or blank, missing
    // seconds, out-of-range fields, a one-digit day, day-first order and a letter in place of a
    // digit all fail.
    const Case cases[] = {
        {"2026-12-13 21:30:15.250", QDateTime(day, QTime(21, 30, 15, 250))},
        {"2026-12-13 21:30:15", QDateTime(day, QTime(21, 30, 15))},
        {"2026-12-13T21:30:15.250", QDateTime(day, QTime(21, 30, 15, 250))},
        {"2026-12-13T21:30:15", QDateTime(day, QTime(21, 30, 15))},
        {"2026-12-13 21:30:15.5", QDateTime(day, QTime(21, 30, 15, 500))},
        {"2026-12-13 21:30:15.05", QDateTime(day, QTime(21, 30, 15, 50))},
        {"2026-12-13", QDateTime(day, QTime(0, 0))},
        {"2024-02-29 00:00:00.000", QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
        {"", {}},
        {"2026-12-13 21:30", {}},
        {"2026-12-13 21:30:15.", {}},
        {"2026-12-13 21:30:15.2500", {}},
        {"2026-12-13 21:30:15 ", {}},
        {"2026-12-13x21:30:15", {}},
        {"2023-02-29 10:00:00", {}},
        {"2026-13-01 10:00:00", {}},
        {"2026-12-13 24:00:00", {}},
        {"2026-12-13 21:60:00", {}},
        {"2026-12-1", {}},
        {"13/12/2026 21:30:15", {}},
        {"2026-12-13 2l:30:15", {}},
        {"+026-12-13 21:30:15", {}},
    };
    for (const Case& c : cases) {
        const QDateTime read = StoredTextToDateTime(QString::fromLatin1(c.text));
        EXPECT_EQ(read.isValid(), c.moment.isValid()) << c.text;
        if (c.moment.isValid()) {
            EXPECT_EQ(read, c.moment) << c.text;
            // A result must be in local time, not UTC or a fixed offset.
            EXPECT_EQ(read.timeSpec(), Qt::LocalTime) << c.text;
        }
    }
    // What the database writes reads back as the same moment.
    const QDateTime written(day, QTime(23, 59, 59, 999));
    // The write pattern with the highest millisecond value reads back unchanged.
    EXPECT_EQ(StoredTextToDateTime(written.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))), written);
}

TEST(StoredTextTest, ReadsDatesAndTimesAlone)
{
    struct Case {
        const char* text;
        QDate date;
        QTime time;
    };
    // StoredTextToDate also takes the day out of a full moment. StoredTextToTime reads a time
    // alone, with or without seconds or milliseconds. Both return a null value for text of the
    // other kind or with a bad field, instead of raising.
    const Case cases[] = {
        {"2026-12-13", QDate(2026, 12, 13), {}},
        {"2026-12-13 21:30:15.250", QDate(2026, 12, 13), {}}, // a moment's day
        {"21:30:15", {}, QTime(21, 30, 15)},
        {"21:30", {}, QTime(21, 30)},
        {"21:30:15.250", {}, QTime(21, 30, 15, 250)},
        {"", {}, {}},
        {"2026-02-30", {}, {}},
        {"25:00:00", {}, {}},
        {"21:3", {}, {}},
        {"21:30:15x", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StoredTextToDate(QString::fromLatin1(c.text)), c.date) << c.text;
        EXPECT_EQ(StoredTextToTime(QString::fromLatin1(c.text)), c.time) << c.text;
    }
}

TEST(StoredTextTest, MomentsAroundDaylightSavingChangesInSaoPaulo)
{
    test::ScopedTimeZone zone("America/Sao_Paulo");
    // 2018-11-04: clocks went from 00:00 to 01:00 (-03 to -02); the skipped
    // hour reads as the same instant written with the offset before it.
    const QDateTime gap = StoredTextToDateTime(QStringLiteral("2018-11-04 00:30:00.000"));
    ASSERT_TRUE(gap.isValid());
    // A time inside the skipped hour resolves under the earlier offset: 00:30 at -03 is 03:30 UTC,
    // which shows locally as 01:30 at -02.
    EXPECT_EQ(gap.toUTC(), QDateTime(QDate(2018, 11, 4), QTime(3, 30), Qt::UTC));
    EXPECT_EQ(gap.time(), QTime(1, 30));
    const QDateTime midnight = StoredTextToDateTime(QStringLiteral("2018-11-04"));
    ASSERT_TRUE(midnight.isValid()) << "a day that started without its midnight";
    // With local midnight skipped, the bare date still reads: 00:00 at -03 is 03:00 UTC, the first
    // real instant of that day.
    EXPECT_EQ(midnight.toUTC(), QDateTime(QDate(2018, 11, 4), QTime(3, 0), Qt::UTC));
    // Either side of the gap reads as written.
    EXPECT_EQ(StoredTextToDateTime(QStringLiteral("2018-11-03 23:59:59.999")).toUTC(),
              QDateTime(QDate(2018, 11, 4), QTime(2, 59, 59, 999), Qt::UTC));
    EXPECT_EQ(StoredTextToDateTime(QStringLiteral("2018-11-04 01:00:00.000")).toUTC(),
              QDateTime(QDate(2018, 11, 4), QTime(3, 0), Qt::UTC));
    // 2019-02-16: 23:00 to 23:59 happened twice; the moment reads as one of them.
    const QDateTime twice = StoredTextToDateTime(QStringLiteral("2019-02-16 23:30:00.000"));
    ASSERT_TRUE(twice.isValid());
    // Only the wall time is checked, since either occurrence is accepted.
    EXPECT_EQ(twice.time(), QTime(23, 30));
    // Since 2019 there is no daylight saving: a November midnight is plain.
    EXPECT_EQ(StoredTextToDateTime(QStringLiteral("2026-11-01")).toUTC(),
              QDateTime(QDate(2026, 11, 1), QTime(3, 0), Qt::UTC));
}

TEST(Base64Test, DecodesStandardAlphabetAcrossLineBreaks)
{
    EXPECT_EQ(Base64ToStream(QStringLiteral("VGF2byBQRFY=")), QByteArray("Tavo PDV"));
    // Line breaks between groups are skipped.
    EXPECT_EQ(Base64ToStream(QStringLiteral("VGF2\r\nbyBQ\r\nRFY=")), QByteArray("Tavo PDV"));
    EXPECT_EQ(Base64ToStream(QStringLiteral("/+/+")), QByteArray::fromHex("ffeffe"));
    // Empty text decodes to an empty array without raising.
    EXPECT_EQ(Base64ToStream(QString()), QByteArray());
}

TEST(Base64Test, BrokenTextRaisesInsteadOfStoringAPartialPicture)
{
    // Missing padding, a character outside the alphabet, padding in the middle and the URL-safe
    // alphabet all raise.
    for (const char* text : {"VGF2byBQRFY", "VGF2*yBQRFY=", "VG=2byBQRFY=", "-_-_"})
        EXPECT_THROW(Base64ToStream(QString::fromLatin1(text)), EConvertError) << text;
    // A non-ASCII character raises too, rather than being dropped.
    EXPECT_THROW(Base64ToStream(QStringLiteral("VGF2byBQRFé=")), EConvertError);
}

TEST(Md5HexTest, MatchesTheReferenceVectorsInLowerCase)
{
    // Digests are compared as lowercase hex, including the one for empty text.
    EXPECT_EQ(Md5Hex(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(Md5Hex(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(Md5Hex(QStringLiteral("message digest")), QStringLiteral("f96b697d7cb7938d525a2f31aaf161d0"));
    // UTF-8 bytes, not Latin-1: "ç" is C3 A7.
    EXPECT_EQ(Md5Hex(QStringLiteral("ç")), Md5Hex(QString::fromUtf8("\xC3\xA7")));
    EXPECT_NE(Md5Hex(QStringLiteral("ç")), QString::fromLatin1(QCryptographicHash::hash("\xE7", QCryptographicHash::Md5).toHex()));
}

TEST(SplitTextTest, KeepsEmptyMiddlePartsAndIgnoresCase)
{
    // Empty parts between separators are kept.
    EXPECT_EQ(SplitText(QStringLiteral("1..2"), QStringLiteral(".")), (QStringList{"1", "", "2"}));
    EXPECT_EQ(SplitText(QStringLiteral("1.2.0.10"), QStringLiteral(".")), (QStringList{"1", "2", "0", "10"}));
    EXPECT_EQ(SplitText(QStringLiteral("aXbxc"), QStringLiteral("x")), (QStringList{"a", "b", "c"}));
    // A multi-character separator splits only on the whole sequence, so the first ", " inside ",,
    // c" leaves "b," as a part.
    EXPECT_EQ(SplitText(QStringLiteral("a, b,, c"), QStringLiteral(", ")), (QStringList{"a", "b,", "c"}));
    // A trailing separator adds no empty last part: "1.2." gives two parts and "." gives one empty
    // part.
    EXPECT_EQ(SplitText(QStringLiteral("1.2."), QStringLiteral(".")), (QStringList{"1", "2"}));
    EXPECT_EQ(SplitText(QStringLiteral("."), QStringLiteral(".")), (QStringList{""}));
    // The text's own line breaks separate parts as well.
    EXPECT_EQ(SplitText(QStringLiteral("1.2.0.10\r\n"), QStringLiteral(".")), (QStringList{"1", "2", "0", "10"}));
    // Null text gives no parts at all, unlike ".", which gives one empty part.
    EXPECT_TRUE(SplitText(QString(), QStringLiteral(".")).isEmpty());
}

struct VersionCase {
    const char* first;
    const char* second;
    int expected;
};

// Lets the test framework show a readable case in failure messages for the parameterized test.
void PrintTo(const VersionCase& c, std::ostream* os)
{
    *os << '"' << c.first << "\" vs \"" << c.second << "\" -> " << c.expected;
}

class CompareVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(CompareVersionTest, FollowsThePaddingRule)
{
    const auto& c = GetParam();
    EXPECT_EQ(CompareVersion(QString::fromLatin1(c.first), QString::fromLatin1(c.second)), c.expected)
        << c.first << " vs " << c.second;
}

// The table expects 0 for equal, 1 when the first is greater and 2 when the second is. Each part
// compares like digits after a decimal point, as if padded on the right with zeros. So 10 against
// 9 becomes 10 against 90, and the second wins, while 3 against 21 becomes 30 against 21, and the
// first wins. Missing parts count as zero, empty text is lowest, and a fifth part is ignored.
INSTANTIATE_TEST_SUITE_P(Table, CompareVersionTest,
                         ::testing::Values(VersionCase{"1.2.0.10", "1.2.0.9", 2},
                                           VersionCase{"2", "1.9.9.9", 1},
                                           VersionCase{"1.0.0.0", "1.0.0.0", 0},
                                           VersionCase{"1", "1.0.0.0", 0},
                                           VersionCase{"1.0.0.1", "1.0.0.0", 1},
                                           VersionCase{"1.3", "1.21", 1},
                                           VersionCase{"", "1.0", 2},
                                           VersionCase{"1.0", "", 1},
                                           VersionCase{"", "", 0},
                                           VersionCase{"1.2.3.4.9", "1.2.3.4", 0},
                                           VersionCase{"1.0.0.0", "1.0.0.00001", 2}));

TEST(CompareVersionTest, NonNumericPartRaises)
{
    // A part that is not a number raises rather than counting as zero.
    EXPECT_THROW(CompareVersion(QStringLiteral("1.0.beta"), QStringLiteral("1.0.0")), EConvertError);
}

TEST(FileVersionTest, RunningProgramAnswersTheBuildVersion)
{
    // The running test program must report the version it was built with, both as a value and as
    // dotted text.
    const TFileVersion own = GetFileVersion(QCoreApplication::applicationFilePath());
    EXPECT_EQ(own, ApplicationVersion());
    EXPECT_EQ(own.ToText(), QStringLiteral(TAVO_VERSION_TEXT));
}

TEST(FileVersionTest, ReadsTheMarkerOfAnotherFileAndZerosWithoutIt)
{
    QTemporaryDir dir;
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    QByteArray installer(3 * 1024 * 1024, '\x7f');
    // The 30-byte marker starts 10 bytes before the 1 MiB offset and ends past it, inside a 3 MiB
    // file; a NUL byte ends the version text before the trailing bytes.
    installer.replace(1024 * 1024 - 10, 30, "TavoFileVersion=2.10.0.345\0xx", 30);
    EXPECT_EQ(GetFileVersion(write(QStringLiteral("installer"), installer)), (TFileVersion{2, 10, 0, 345}));
    // No marker, a marker with only two parts, or a missing file each give the default version
    // instead of raising.
    EXPECT_EQ(GetFileVersion(write(QStringLiteral("plain"), QByteArray("no marker here"))), TFileVersion{});
    EXPECT_EQ(GetFileVersion(write(QStringLiteral("broken"), QByteArray("TavoFileVersion=1.2"))), TFileVersion{});
    EXPECT_EQ(GetFileVersion(dir.filePath(QStringLiteral("missing"))), TFileVersion{});
    EXPECT_EQ((TFileVersion{1, 2, 3, 4}).ToText(), QStringLiteral("1.2.3.4"));
}

class InternetTestTest : public ::testing::Test {
protected:
    // The probe's target, timeout and cached answer are shared by every call, so each test starts
    // and ends from the defaults.
    void SetUp() override { TInternetTest::Reset(); }
    void TearDown() override { TInternetTest::Reset(); }

    // A port on loopback that nobody listens to.
    static quint16 closedPort()
    {
        // Binds a free loopback port and releases it when server goes out of scope, leaving a port
        // with no listener.
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        return server.serverPort();
    }
};

TEST_F(InternetTestTest, ReachableTargetAnswersTrueAndClosedPortFalse)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    TInternetTest::SetTarget(QStringLiteral("127.0.0.1"), server.serverPort());
    EXPECT_TRUE(IsConnectedInternet());

    TInternetTest::SetTarget(QStringLiteral("127.0.0.1"), closedPort());
    EXPECT_FALSE(IsConnectedInternet());
}

TEST_F(InternetTestTest, WithoutRevalidationTheFirstAnswerStaysForTheProcess)
{
    auto server = std::make_unique<QTcpServer>();
    ASSERT_TRUE(server->listen(QHostAddress::LocalHost));
    const quint16 port = server->serverPort();
    TInternetTest::SetTarget(QStringLiteral("127.0.0.1"), port);
    // With revalidation off the first answer is kept, so removing the server changes nothing until
    // revalidation is switched back on.
    TInternetTest::SetRevalidate(false);

    EXPECT_TRUE(IsConnectedInternet());
    server.reset(); // the network cable is pulled
    EXPECT_TRUE(IsConnectedInternet());

    TInternetTest::SetRevalidate(true);
    EXPECT_FALSE(IsConnectedInternet());
}

TEST_F(InternetTestTest, UnusableTargetAnswersFalseWithoutRaising)
{
    // Port 0 is no connectable target, and the probe must answer false instead of raising.
    TInternetTest::SetTarget(QStringLiteral("127.0.0.1"), 0);
    TInternetTest::SetTimeoutMs(2000);
    EXPECT_FALSE(IsConnectedInternet());
}

} // namespace
} // namespace tavo
