#pragma once

#include "framework/Tavo.Exceptions.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

namespace tavo {

// A text that does not convert to the wanted value (date, time, integer,
// Base64, version number).
TAVO_DECLARE_EXCEPTION(EConvertError, Exception);

// --- Text forms of the central service's records ---------------------------
// Fixed forms whatever the machine's regional settings: "dd/mm/yyyy",
// "hh:mm:ss" (24 hours) and "dd/mm/yyyy hh:mm:ss". Reading accepts single-digit
// day, month, hours, minutes and seconds, surrounding blanks and an optional
// "AM"/"PM" marker; anything else raises EConvertError.

QString DateTimeToServerText(const QDateTime& value);
QString DateToServerText(const QDate& value);
QString TimeToServerText(const QTime& value);
QDate ServerTextToDate(const QString& text);
// A date alone ("05/03/2024") reads as that day at midnight.
QDateTime ServerTextToDateTime(const QString& text);
QTime ServerTextToTime(const QString& text);

// --- Text forms of the local database ----------------------------------------
// Dates "YYYY-MM-DD", times "HH:MM:SS" and moments "YYYY-MM-DD HH:MM:SS.zzz"
// (local time), as sql::storedValue writes them. Reading is direct (no format
// parsing): the reports read thousands of them. A moment also reads without
// its fraction (or with one to three digits), with "T" in place of the blank,
// or as a date alone (midnight); a time also reads as "HH:MM" or with a
// fraction. Anything else, or a value out of range, reads as invalid. A local
// time the clock skipped (a daylight-saving gap) reads as the moment after the
// gap, as QDateTime places it.
QDate StoredTextToDate(QStringView text);
QTime StoredTextToTime(QStringView text);
QDateTime StoredTextToDateTime(QStringView text);

// Fixes the process's local time zone to the one in force at start (the TZ
// variable, or the system's zone written into TZ when it is unset), so that
// each local-time conversion no longer makes the C library look at the zone
// file again. Answers the zone's name, for the log.
QString PinLocalTimeZone();

// Hands the memory the heap holds free back to the system: after a large
// passing job (a catalogue read and merged), so that an idle terminal does not
// keep its peak.
void ReleaseFreeMemory();

// Decodes standard Base64 (line breaks and blanks between the characters are
// allowed, as the service wraps long pictures). Raises EConvertError on any
// other character or a broken padding, so a damaged picture is never stored.
QByteArray Base64ToStream(const QString& text);

// 32-character lower-case hexadecimal MD5 digest of the text's UTF-8 bytes.
QString Md5Hex(const QString& text);

// Splits at every occurrence of the separator (compared without regard to
// case). Parts are lines (line breaks already in the text separate parts too):
// empty parts in the middle remain, a separator at the very end does not start
// a further part, and an empty text has no part.
QStringList SplitText(const QString& text, const QString& separator);

// --- Versions ---------------------------------------------------------------

// Compares two dotted versions: 1 when the first is newer, 2 when the second
// is newer, 0 when equal. Each of the first four parts is padded on the right
// with "0" to four characters before it is compared as a number, so "9"
// (9000) counts as newer than "10" (1000). Raises EConvertError for a part that
// is not a number.
int CompareVersion(const QString& first, const QString& second);

struct TFileVersion {
    int Major = 0;
    int Minor = 0;
    int Release = 0;
    int Build = 0;

    // "major.minor.release.build"
    QString ToText() const;
    bool operator==(const TFileVersion&) const = default;
};

// The version of the running program, fixed by the build.
TFileVersion ApplicationVersion();

// The version stamped into an executable. Linux executables carry no version
// resource; the programs of this system embed the marker
// "TavoFileVersion=<major>.<minor>.<release>.<build>" instead, which this
// function looks for. The running program answers its build version. A file
// without the marker (or missing) answers 0.0.0.0.
TFileVersion GetFileVersion(const QString& path);

// --- Internet test -----------------------------------------------------------

// The bare internet test: a TCP connection attempt to a public web site (by
// default "www.google.com:80"; the environment variable TAVO_INTERNET_TARGET
// or SetTarget can point it elsewhere, e.g. a loopback port in tests or a
// reachable host on a closed network). Its answer is cached for the process
// unless revalidation is on: then every call tests anew. Never raises.
class TInternetTest {
public:
    static bool IsConnected();

    // Target of the connection attempt ("host:port" or host and port).
    static void SetTarget(const QString& host, quint16 port);
    static QString Target();
    static void SetTimeoutMs(int msecs);

    // The cache mode (set from the terminal settings on their first use).
    static void SetRevalidate(bool revalidate);
    static bool Revalidate();

    // Forgets the cached answer, the target, the time-out and the cache mode.
    static void Reset();
};

// Same as TInternetTest::IsConnected.
bool IsConnectedInternet();

} // namespace tavo
