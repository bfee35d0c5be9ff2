/*
 * Collects the terminal's shared helpers. They convert between dates and times and two text forms:
 * the server's dd/MM/yyyy text and the stored yyyy-mm-dd text. They also cover Base64 and MD5,
 * splitting text into lines and versions, reading a file's version from an embedded marker, and a
 * TCP reachability test with an optional cached result. The server conversions throw EConvertError
 * on bad text, while the stored-text readers return an invalid value instead. The internet test
 * keeps its target, timeout and cache in one mutex-guarded state and releases the lock while it
 * connects.
 */
#include "framework/Tavo.Helpful.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimeZone>

#include <cctype>
#include <ctime>
#include <malloc.h>
#include <mutex>
#include <optional>

#ifndef TAVO_VERSION_TEXT
// The version used when the build defines none.
#define TAVO_VERSION_TEXT "0.0.0.0"
#endif

// The version marker of this program, found by GetFileVersion in any file
// built from these sources (installers included).
extern const char g_tavoFileVersionMarker[];
// The bytes "TavoFileVersion=" followed by the version text are stored in the binary. gnu::used
// keeps them there even though no code reads the array, so scanForMarker can find them in the
// built file.
[[gnu::used]] const char g_tavoFileVersionMarker[] = "TavoFileVersion=" TAVO_VERSION_TEXT;

namespace tavo {
namespace {

const QRegularExpression& dateExpression()
{
    // Day and month take one or two digits, the year exactly four, and the pattern must fill the
    // whole text.
    static const QRegularExpression re(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{4})$)"));
    return re;
}

const QRegularExpression& timeExpression()
{
    // Accepts H:M, an optional :S with an optional .fff, and an optional AM/PM suffix in any case.
    static const QRegularExpression re(
        QStringLiteral(R"(^(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,3}))?)?(?:\s*(AM|PM))?$)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

std::optional<QDate> parseDate(const QString& text)
{
    const auto m = dateExpression().match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // The captures are day, month, year, handed to QDate in the reverse order. A day such as 31 in
    // month 2 gives an invalid date, and so nullopt.
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QTime> parseTime(const QString& text)
{
    const auto m = timeExpression().match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int hours = m.captured(1).toInt();
    const int minutes = m.captured(2).toInt();
    const int seconds = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    // The fraction is padded on the right, so ".5" becomes "500", that is 500 ms, and is read as
    // tenths.
    const int msecs = m.captured(4).isEmpty() ? 0 : m.captured(4).leftJustified(3, QLatin1Char('0')).toInt();
    const QString half = m.captured(5).toUpper();
    // The 1 to 12 range is checked only when AM or PM is given. "12:15 AM" becomes 00:15 and "1:00
    // PM" becomes 13:00.
    if (!half.isEmpty()) {
        if (hours < 1 || hours > 12)
            return std::nullopt;
        if (half == QLatin1String("AM"))
            hours = hours == 12 ? 0 : hours;
        else
            hours = hours == 12 ? 12 : hours + 12;
    }
    const QTime time(hours, minutes, seconds, msecs);
    // Out-of-range parts, such as hour 25 or minute 60, fail here.
    if (!QTime::isValid(hours, minutes, seconds, msecs))
        return std::nullopt;
    return time;
}

[[noreturn]] void conversionFailed(const QString& text, const QString& what)
{
    // The thrown message holds the rejected text and what it should have been.
    throw EConvertError(QStringLiteral("'%1' não é %2 válida").arg(text, what));
}

} // namespace

QString DateTimeToServerText(const QDateTime& value)
{
    // Writes the same form that ServerTextToDateTime reads back.
    return value.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString DateToServerText(const QDate& value)
{
    return value.toString(QStringLiteral("dd/MM/yyyy"));
}

QString TimeToServerText(const QTime& value)
{
    return value.toString(QStringLiteral("HH:mm:ss"));
}

QDate ServerTextToDate(const QString& text)
{
    if (auto date = parseDate(text.trimmed()))
        return *date;
    conversionFailed(text, QStringLiteral("uma data"));
}

QDateTime ServerTextToDateTime(const QString& text)
{
    const QString trimmed = text.trimmed();
    // The text splits at its first whitespace character; the rest, trimmed, is the time.
    const qsizetype blank = trimmed.indexOf(QRegularExpression(QStringLiteral("\\s")));
    const QString datePart = blank < 0 ? trimmed : trimmed.left(blank);
    const QString timePart = blank < 0 ? QString() : trimmed.mid(blank).trimmed();
    const auto date = parseDate(datePart);
    if (!date)
        conversionFailed(text, QStringLiteral("uma data e hora"));
    // A date with no time part is read as midnight.
    if (timePart.isEmpty())
        return QDateTime(*date, QTime(0, 0));
    const auto time = parseTime(timePart);
    if (!time)
        conversionFailed(text, QStringLiteral("uma data e hora"));
    return QDateTime(*date, *time);
}

namespace {

// The number written by `count` digits at `at`, or -1.
int Digits(QStringView text, qsizetype at, qsizetype count)
{
    // Returns -1 when the text is too short or any character is not an ASCII digit, so callers
    // check only for a negative result.
    if (at + count > text.size())
        return -1;
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

bool CharAt(QStringView text, qsizetype at, char16_t wanted) { return at < text.size() && text[at] == wanted; }

// "HH:MM", "HH:MM:SS" or "HH:MM:SS.f" (one to three fraction digits) filling
// the whole text.
QTime ReadStoredTime(QStringView text)
{
    const int hour = Digits(text, 0, 2);
    const int minute = CharAt(text, 2, u':') ? Digits(text, 3, 2) : -1;
    if (hour < 0 || minute < 0)
        return {};
    // Exactly five characters is "HH:MM", with seconds set to 0.
    if (text.size() == 5)
        return QTime(hour, minute);
    const int second = CharAt(text, 5, u':') ? Digits(text, 6, 2) : -1;
    if (second < 0)
        return {};
    int msec = 0;
    if (text.size() > 8) {
        // This counts the characters after the point. In "HH:MM:SS.5" there is one digit, so 5 is
        // scaled to 500 ms.
        const qsizetype digits = text.size() - 9;
        if (!CharAt(text, 8, u'.') || digits < 1 || digits > 3)
            return {};
        msec = Digits(text, 9, digits);
        if (msec < 0)
            return {};
        for (qsizetype i = digits; i < 3; ++i)
            msec *= 10;
    }
    return QTime(hour, minute, second, msec); // invalid when out of range
}

// The local moment of a valid date and time. One the clock skipped (the hour
// lost when daylight saving starts; in Brazil it started at midnight) is read
// with the offset in force before the gap, which places it after the gap,
// instead of being lost as an invalid moment.
QDateTime LocalMoment(const QDate& date, const QTime& time)
{
    QDateTime moment(date, time);
    if (moment.isValid())
        return moment;
    const int before = QDateTime(date.addDays(-1), time).offsetFromUtc();
    return QDateTime(date, time, Qt::OffsetFromUTC, before).toLocalTime();
}

} // namespace

QDate StoredTextToDate(QStringView text)
{
    // Only the first ten characters, "yyyy-mm-dd" with '-' at positions 4 and 7, are read. Any
    // text after them is ignored here.
    if (text.size() < 10 || !CharAt(text, 4, u'-') || !CharAt(text, 7, u'-'))
        return {};
    const int year = Digits(text, 0, 4);
    const int month = Digits(text, 5, 2);
    const int day = Digits(text, 8, 2);
    if (year < 0 || month < 0 || day < 0)
        return {};
    return QDate(year, month, day); // invalid when out of range
}

QTime StoredTextToTime(QStringView text) { return ReadStoredTime(text); }

QDateTime StoredTextToDateTime(QStringView text)
{
    const QDate date = StoredTextToDate(text);
    if (!date.isValid())
        return {};
    if (text.size() == 10)
        return LocalMoment(date, QTime(0, 0));
    // The time may follow a blank or a 'T'.
    if (!CharAt(text, 10, u' ') && !CharAt(text, 10, u'T'))
        return {};
    const QStringView timePart = text.mid(11);
    // A moment always carries its seconds; "HH:MM" is a time-only form.
    if (timePart.size() < 8)
        return {};
    const QTime time = ReadStoredTime(timePart);
    return time.isValid() ? LocalMoment(date, time) : QDateTime();
}

QString PinLocalTimeZone()
{
    // A TZ already set wins and is left untouched.
    const QByteArray current = qgetenv("TZ");
    if (!current.isEmpty())
        return QString::fromLocal8Bit(current);
    // The zone /etc/localtime names; its file is read once from now on.
    QByteArray zone = QTimeZone::systemTimeZoneId();
    // When the system zone id is missing or unknown, TZ falls back to the file /etc/localtime.
    if (zone.isEmpty() || !QTimeZone(zone).isValid())
        zone = ":/etc/localtime";
    qputenv("TZ", zone);
    // tzset makes the C library take up the new TZ at once.
    tzset();
    return QString::fromLatin1(zone);
}

// Asks the C allocator to hand freed heap memory back to the system.
void ReleaseFreeMemory() { malloc_trim(0); }

QTime ServerTextToTime(const QString& text)
{
    if (auto time = parseTime(text.trimmed()))
        return *time;
    conversionFailed(text, QStringLiteral("uma hora"));
}

QByteArray Base64ToStream(const QString& text)
{
    QByteArray ascii;
    ascii.reserve(text.size());
    for (const QChar c : text) {
        if (c.isSpace())
            continue;
        // Non-ASCII characters are rejected before the cast to char, which would otherwise keep
        // only their low byte.
        if (c.unicode() > 0x7F)
            throw EConvertError(QStringLiteral("Texto Base64 inválido: caractere '%1' fora do alfabeto").arg(c));
        ascii.append(static_cast<char>(c.unicode()));
    }
    // Once blanks are removed, the text must be whole groups of four, so '=' padding is required.
    if (ascii.size() % 4 != 0)
        throw EConvertError(QStringLiteral("Texto Base64 inválido: comprimento incompleto"));
    // With the abort option, any character outside the alphabet or any misplaced padding makes
    // decoding fail rather than be skipped.
    auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw EConvertError(QStringLiteral("Texto Base64 inválido"));
    return std::move(*decoded);
}

QString Md5Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QStringList SplitText(const QString& text, const QString& separator)
{
    // Every separator becomes a line break; the text is then read as lines.
    QString lines = text;
    // The separator is matched case-insensitively, so "x" also splits at "X".
    if (!separator.isEmpty())
        lines.replace(separator, QStringLiteral("\n"), Qt::CaseInsensitive);
    if (lines.isEmpty())
        return {};
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList parts = lines.split(lineBreak);
    // A line break at the very end ends the last line; it starts no new one.
    if (parts.size() > 1 && parts.last().isEmpty())
        parts.removeLast();
    // So "a.b." with "." gives "a" and "b", "a..b" keeps an empty middle part, and a lone line
    // break gives one empty line.
    return parts;
}

// Returns 0 when equal, 1 when the first is greater and 2 when the second is greater. An empty
// version loses to a non-empty one; two empty versions both pad to four zeros and compare equal.
int CompareVersion(const QString& first, const QString& second)
{
    QStringList a = SplitText(first, QStringLiteral("."));
    QStringList b = SplitText(second, QStringLiteral("."));
    if (a.isEmpty() && !b.isEmpty())
        return 2;
    if (!a.isEmpty() && b.isEmpty())
        return 1;
    // Missing parts count as "0", and parts after the fourth are never compared.
    while (a.size() < 4)
        a.append(QStringLiteral("0"));
    while (b.size() < 4)
        b.append(QStringLiteral("0"));

    const auto number = [](const QString& part, const QString& version) {
        bool ok = false;
        // Each part is padded on the right to four characters, so "5" reads as 5000 and "10" as
        // 1000. That makes "1.5" compare greater than "1.10". A part that is not a number throws,
        // naming the whole version.
        const qlonglong value = part.leftJustified(4, QLatin1Char('0')).toLongLong(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' não é um número de versão válido").arg(version));
        return value;
    };
    for (int i = 0; i < 4; ++i) {
        const qlonglong x = number(a.at(i), first);
        const qlonglong y = number(b.at(i), second);
        if (y > x)
            return 2;
        if (x > y)
            return 1;
    }
    return 0;
}

QString TFileVersion::ToText() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(Major).arg(Minor).arg(Release).arg(Build);
}

namespace {

std::optional<TFileVersion> parseVersionText(const QByteArray& text)
{
    // Exactly four dotted parts, each a number from 0 to 65535.
    const QList<QByteArray> parts = text.split('.');
    if (parts.size() != 4)
        return std::nullopt;
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts.at(i).toInt(&ok);
        if (!ok || numbers[i] < 0 || numbers[i] > 0xFFFF)
            return std::nullopt;
    }
    return TFileVersion{numbers[0], numbers[1], numbers[2], numbers[3]};
}

// Looks for "TavoFileVersion=" followed by four dotted numbers.
std::optional<TFileVersion> scanForMarker(QFile& file)
{
    static const QByteArray marker("TavoFileVersion=");
    // The file is read in 1 MiB blocks. The last 64 bytes of each window are carried into the
    // next, so a marker cut by a block edge is still found.
    constexpr qint64 chunk = 1 << 20;
    constexpr qint64 overlap = 64;
    QByteArray window;
    while (!file.atEnd()) {
        const QByteArray block = file.read(chunk);
        if (block.isEmpty())
            break;
        window.append(block);
        qsizetype at = 0;
        while ((at = window.indexOf(marker, at)) >= 0) {
            qsizetype end = at + marker.size();
            while (end < window.size() && (std::isdigit(static_cast<unsigned char>(window.at(end))) || window.at(end) == '.'))
                ++end;
            // When the digits run to the end of the window and the file goes on, the search waits
            // for the next block to see the whole number.
            if (end == window.size() && !file.atEnd())
                break; // the number may continue in the next block
            // A marker not followed by four valid numbers is skipped, and the search goes on after
            // it.
            if (auto version = parseVersionText(window.mid(at + marker.size(), end - at - marker.size())))
                return version;
            at = end;
        }
        if (window.size() > overlap)
            window = window.right(overlap);
    }
    return std::nullopt;
}

} // namespace

TFileVersion ApplicationVersion()
{
    // The compiled-in text, or a default TFileVersion when that text is malformed.
    return parseVersionText(QByteArray(TAVO_VERSION_TEXT)).value_or(TFileVersion{});
}

TFileVersion GetFileVersion(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    // Canonical paths are compared, so a relative path or a link to the running program also
    // counts. Its version is then taken from the compiled text without scanning.
    if (QCoreApplication::instance()
        && info.canonicalFilePath() == QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath()) {
        return ApplicationVersion();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A file with no valid marker gives a default TFileVersion.
    return scanForMarker(file).value_or(TFileVersion{});
}

// --- Internet test -----------------------------------------------------------

namespace {

// With revalidate set, every IsConnected call connects anew. With it cleared, the first result is
// kept until SetTarget or Reset clears tested.
struct InternetState {
    std::mutex mutex;
    bool revalidate = true;
    bool tested = false;
    bool lastResult = false;
    QString host;
    quint16 port = 0;
    int timeoutMs = 5000;
};

InternetState& internet()
{
    static InternetState state;
    return state;
}

void defaultTarget(QString& host, quint16& port)
{
    // The built-in target is a public web host on port 80; TAVO_INTERNET_TARGET replaces it.
    host = QStringLiteral("www.google.com");
    port = 80;
    const QString configured = qEnvironmentVariable("TAVO_INTERNET_TARGET").trimmed();
    if (configured.isEmpty())
        return;
    const qsizetype colon = configured.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    // The port is taken after the last colon and must be 1 to 65535, so "host:8080" splits. With
    // "host:abc" or ":80", the whole text becomes the host and the port stays 80.
    const int value = colon > 0 ? configured.mid(colon + 1).toInt(&ok) : 0;
    if (colon > 0 && ok && value > 0 && value <= 0xFFFF) {
        host = configured.left(colon);
        port = static_cast<quint16>(value);
    } else {
        host = configured;
    }
}

bool attemptConnection(const QString& host, quint16 port, int timeoutMs)
{
    QTcpSocket socket;
    socket.connectToHost(host, port);
    const bool connected = socket.waitForConnected(timeoutMs);
    // Only whether a TCP connection opens within the timeout is tested; nothing is sent.
    socket.abort();
    return connected;
}

} // namespace

bool TInternetTest::IsConnected()
{
    try {
        auto& state = internet();
        QString host;
        quint16 port = 0;
        int timeoutMs = 0;
        {
            // The settings are copied under the lock and the lock is released before connecting,
            // so a slow attempt never blocks the setters or other callers.
            std::lock_guard lock(state.mutex);
            if (!state.revalidate && state.tested)
                return state.lastResult;
            if (state.host.isEmpty())
                defaultTarget(state.host, state.port);
            host = state.host;
            port = state.port;
            timeoutMs = state.timeoutMs;
        }
        const bool result = attemptConnection(host, port, timeoutMs);
        std::lock_guard lock(state.mutex);
        // In cached mode, when several threads test at once, the first to finish stores its result
        // and the later ones return that stored value.
        if (state.revalidate || !state.tested) {
            state.tested = true;
            state.lastResult = result;
        }
        return state.revalidate ? result : state.lastResult;
    } catch (...) {
        // Any exception, including one from the socket, is reported as not connected.
        return false;
    }
}

void TInternetTest::SetTarget(const QString& host, quint16 port)
{
    auto& state = internet();
    std::lock_guard lock(state.mutex);
    state.host = host;
    state.port = port;
    // A new target discards the cached result, so the next call tests it even in cached mode.
    state.tested = false;
}

QString TInternetTest::Target()
{
    auto& state = internet();
    std::lock_guard lock(state.mutex);
    // Fills in the default target the same way IsConnected does, so both report the same host and
    // port.
    if (state.host.isEmpty())
        defaultTarget(state.host, state.port);
    return QStringLiteral("%1:%2").arg(state.host).arg(state.port);
}

void TInternetTest::SetTimeoutMs(int msecs)
{
    auto& state = internet();
    std::lock_guard lock(state.mutex);
    state.timeoutMs = msecs;
}

void TInternetTest::SetRevalidate(bool revalidate)
{
    auto& state = internet();
    std::lock_guard lock(state.mutex);
    state.revalidate = revalidate;
}

bool TInternetTest::Revalidate()
{
    auto& state = internet();
    std::lock_guard lock(state.mutex);
    return state.revalidate;
}

void TInternetTest::Reset()
{
    auto& state = internet();
    std::lock_guard lock(state.mutex);
    state.revalidate = true;
    state.tested = false;
    state.lastResult = false;
    // Clearing the host makes the next use read TAVO_INTERNET_TARGET again.
    state.host.clear();
    state.port = 0;
    state.timeoutMs = 5000;
}

bool IsConnectedInternet()
{
    return TInternetTest::IsConnected();
}

} // namespace tavo
