/*
 * Turns field values into printed text with Brazilian separators. Numbers first become a plain
 * decimal text (dot, no grouping) that formatNumber reads. The format is split into ';' sections,
 * and each section is parsed once into a Pattern and cached per thread. The value is then rounded
 * as text so no binary drift enters, grouped with '.' and given a decimal ','. ReportDecimal reads
 * values into exact ten-thousandths, trying a fast digit scan before the general text parse. Dates
 * and times without a format are written directly, with QLocale as the fallback.
 */
#include "reportengine/Tavo.Report.Format.h"

#include "framework/Tavo.Currency.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QStringList>
#include <QTime>
#include <optional>
#include <vector>

namespace tavo {

namespace {

// Bool and character types are not counted as numbers; formatValue prints booleans as Sim/Não
// instead.
bool isNumericType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isIntegerType(const QVariant& v)
{
    return isNumericType(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

// "1234.5600" -> "1234.56", "12.000" -> "12".
QString trimFraction(QString text)
{
    if (!text.contains(u'.'))
        return text;
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

QString plainOf(const QVariant& v)
{
    // Unsigned 64-bit values are printed as unsigned, because values above the signed maximum
    // would not survive toLongLong.
    if (isIntegerType(v))
        return v.typeId() == QMetaType::ULongLong ? QString::number(v.toULongLong()) : QString::number(v.toLongLong());
    // Floating values are written with ten fixed places and then trimmed: 0.1 gives "0.1000000000"
    // and then "0.1". Digits past the tenth place are lost.
    if (isNumericType(v))
        return trimFraction(QString::number(v.toDouble(), 'f', 10));
    return {};
}

bool parsePlain(QString text, bool& negative, QString& whole, QString& fraction)
{
    // Accepts an optional sign, ',' or '.' as separator, and ASCII digits only. ".5" gives whole
    // "0" and fraction "5"; "-", "1.2.3" and "1e5" are refused. The sign is returned apart, so the
    // digits are always a magnitude.
    text = text.trimmed();
    negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text.remove(0, 1);
    text.replace(u',', u'.');
    const int dot = text.indexOf(u'.');
    whole = dot < 0 ? text : text.left(dot);
    fraction = dot < 0 ? QString() : text.mid(dot + 1);
    if (whole.isEmpty() && fraction.isEmpty())
        return false;
    for (const QString* part : {&whole, &fraction})
        for (QChar ch : *part)
            if (!ch.isDigit() || ch.unicode() > 127)
                return false;
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    return true;
}

// The ten-thousandths of a plain decimal text of up to 14 digits ("-1234.56",
// "12,5"), read without building texts: what parsePlain and roundDigits give
// for it. Nothing for any other text (which the general reading handles).
std::optional<std::int64_t> readShortDecimal(QStringView text)
{
    // Example "12,345678": the digits 1 to 6 build raw 123456 with four places, the 7 sets
    // roundUp, and the 8 is ignored, giving 123457 (12.3457). "-5" gives 5, scaled to 50000, then
    // -50000. The 14-digit cap keeps raw below 10^18, inside int64. Rounding is done on the
    // magnitude, so halves round away from zero.
    text = text.trimmed();
    qsizetype i = 0;
    const bool negative = i < text.size() && text[i] == u'-';
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    std::int64_t raw = 0;
    int digits = 0;
    bool separator = false;
    int places = 0;
    bool roundUp = false;
    for (; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        if (ch == u'.' || ch == u',') {
            if (separator)
                return std::nullopt;
            separator = true;
            continue;
        }
        if (ch < u'0' || ch > u'9' || ++digits > 14)
            return std::nullopt;
        if (!separator || places < 4) {
            raw = raw * 10 + (ch - u'0');
            places += separator ? 1 : 0;
        } else if (places == 4) {
            roundUp = ch >= u'5';
            ++places;
        }
    }
    if (digits == 0)
        return std::nullopt;
    for (; places < 4; ++places)
        raw *= 10;
    if (roundUp)
        ++raw;
    return negative ? -raw : raw;
}

// Splits on ';' outside quotes.
QStringList sections(const QString& format)
{
    // Quote characters stay in each section; parsePattern and unquote remove them later. Example:
    // `"a;b";0` splits into `"a;b"` and `0`.
    QStringList out;
    QString current;
    QChar quote;
    for (QChar ch : format) {
        if (!quote.isNull()) {
            current += ch;
            if (ch == quote)
                quote = QChar();
        } else if (ch == u'"' || ch == u'\'') {
            quote = ch;
            current += ch;
        } else if (ch == u';') {
            out << current;
            current.clear();
        } else {
            current += ch;
        }
    }
    out << current;
    return out;
}

QString unquote(const QString& literal)
{
    QString out;
    QChar quote;
    for (QChar ch : literal) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            else
                out += ch;
        } else if (ch == u'"' || ch == u'\'') {
            quote = ch;
        } else {
            out += ch;
        }
    }
    return out;
}

bool isPlaceholder(QChar ch) { return ch == u'0' || ch == u'#' || ch == u',' || ch == u'.'; }

struct Pattern {
    QString prefix, suffix;
    bool hasNumber = false;
    bool grouping = false;
    int minWhole = 0;
    int minFraction = 0;
    int maxFraction = 0;
};

Pattern parsePattern(const QString& section)
{
    Pattern p;
    // Locate the number: the first run of placeholders that holds a digit place, outside quotes.
    int first = -1, last = -1;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        const QChar ch = section[i];
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            continue;
        }
        if (ch == u'"' || ch == u'\'') {
            if (first >= 0)
                break;
            quote = ch;
            continue;
        }
        if (isPlaceholder(ch)) {
            if (first < 0)
                first = i;
            last = i;
        } else if (first >= 0) {
            break;
        }
    }
    QString number = first >= 0 ? section.mid(first, last - first + 1) : QString();
    // A section with no digit place, e.g. "Zero" or "-", is printed as its text in place of the
    // number.
    if (!number.contains(u'0') && !number.contains(u'#')) {
        p.prefix = unquote(section);
        return p;
    }
    p.hasNumber = true;
    p.prefix = unquote(section.left(first));
    p.suffix = unquote(section.mid(last + 1));
    const int dot = number.indexOf(u'.');
    const QString whole = dot < 0 ? number : number.left(dot);
    const QString fraction = dot < 0 ? QString() : number.mid(dot + 1);
    p.grouping = whole.contains(u',');
    p.minWhole = static_cast<int>(whole.count(u'0'));
    p.minFraction = static_cast<int>(fraction.count(u'0'));
    p.maxFraction = p.minFraction + static_cast<int>(fraction.count(u'#'));
    return p;
}

// Rounds |whole.fraction| to `places` (half away from zero) in text.
void roundDigits(QString& whole, QString& fraction, int places)
{
    // Rounding works on the digit texts. Example: whole "9", fraction "995", places 2. The third
    // digit 5 rounds up, and "999" carries to "000" with a leading 1, giving whole "10" and
    // fraction "00". A shorter fraction is padded with zeros instead.
    if (fraction.size() <= places) {
        fraction = fraction.leftJustified(places, u'0');
        return;
    }
    const bool up = fraction[places].unicode() >= u'5';
    fraction.truncate(places);
    if (!up)
        return;
    QString digits = whole + fraction;
    int i = static_cast<int>(digits.size()) - 1;
    for (; i >= 0; --i) {
        if (digits[i] == u'9') {
            digits[i] = u'0';
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
            break;
        }
    }
    if (i < 0)
        digits.prepend(u'1');
    whole = digits.left(digits.size() - places);
    fraction = digits.right(places);
}

QString group(const QString& digits)
{
    QString out;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        // A separator goes before each position that has a multiple of three digits left, so
        // "1234567" becomes "1.234.567".
        if (i > 0 && (n - i) % 3 == 0)
            out += u'.';
        out += digits[i];
    }
    return out;
}

// A numeric display format read into its sections and their patterns. A
// report formats thousands of values with the same few formats, so each
// format is read once per thread.
// The values it printed are remembered too: amounts and counts repeat.
struct NumberFormat {
    QStringList parts;
    std::vector<Pattern> patterns;
    QHash<QString, QString> printed;  // plain decimal -> its text
};

NumberFormat& numberFormat(const QString& format)
{
    // The cache is per thread, so no locking is needed. Callers must not keep the returned
    // reference across another call, since the clear at 256 formats and later inserts can drop it.
    thread_local QHash<QString, NumberFormat> known;
    if (const auto found = known.find(format); found != known.end())
        return *found;
    if (known.size() >= 256)
        known.clear();
    NumberFormat read;
    read.parts = sections(format);
    for (const QString& part : std::as_const(read.parts))
        read.patterns.push_back(parsePattern(part));
    return *known.insert(format, std::move(read));
}

QString formatWithSections(const QString& plainDecimal, const QString& format, const NumberFormat& read);

void appendTwoDigits(QString& out, int n)
{
    // Expects a value from 0 to 99. A year is written with two calls: 2024 gives "20" and "24",
    // and 1005 gives "10" and "05".
    out += QChar(u'0' + n / 10);
    out += QChar(u'0' + n % 10);
}

// "dd/MM/yyyy", "HH:mm:ss" and "dd/MM/yyyy HH:mm:ss" written directly (the
// dates of four-digit years), as the Brazilian locale writes them.
std::optional<QString> shortDateTimeText(const QDate& date, const QTime& time, bool withDate, bool withTime)
{
    // Invalid values and years outside 1000–9999 give nothing; formatValue then hands them to
    // QLocale with the same patterns.
    if ((withDate && (!date.isValid() || date.year() < 1000 || date.year() > 9999)) || (withTime && !time.isValid()))
        return std::nullopt;
    QString out;
    out.reserve(19);
    if (withDate) {
        appendTwoDigits(out, date.day());
        out += u'/';
        appendTwoDigits(out, date.month());
        out += u'/';
        appendTwoDigits(out, date.year() / 100);
        appendTwoDigits(out, date.year() % 100);
    }
    if (withDate && withTime)
        out += u' ';
    if (withTime) {
        appendTwoDigits(out, time.hour());
        out += u':';
        appendTwoDigits(out, time.minute());
        out += u':';
        appendTwoDigits(out, time.second());
    }
    return out;
}

} // namespace

bool ReportDecimal::fromVariant(const QVariant& value, ReportDecimal& out)
{
    QString plain;
    if (isNumericType(value)) {
        if (isIntegerType(value)) {
            // Integers are scaled exactly, so 12 gives 120000. Doubles are rounded once at four
            // places, so 1.23456 gives 12346.
            out.m_raw = value.toLongLong() * 10000;
            return true;
        }
        out.m_raw = qRound64(value.toDouble() * 10000.0);
        return true;
    }
    if (value.typeId() != QMetaType::QString)
        return false;
    const QString text = value.toString();
    // The scan handles up to 14 digits. Longer texts go through parsePlain and roundDigits, and a
    // result too large for int64 makes toLongLong fail, so the value is refused.
    if (const auto raw = readShortDecimal(text)) {
        out.m_raw = *raw;
        return true;
    }
    bool negative = false;
    QString whole, fraction;
    if (!parsePlain(text, negative, whole, fraction))
        return false;
    roundDigits(whole, fraction, 4);
    bool ok = false;
    const qint64 raw = (whole + fraction).toLongLong(&ok);
    if (!ok)
        return false;
    out.m_raw = negative ? -raw : raw;
    return true;
}

QString ReportDecimal::toPlainText() const
{
    return PlainDecimalText(m_raw, 4);
}

QString formatNumber(const QString& plainDecimal, const QString& format)
{
    // The printed cache is keyed by the exact plain text, so "1234.5" and "1234.50" are stored
    // separately even though they print alike.
    NumberFormat& read = numberFormat(format);
    if (const auto found = read.printed.constFind(plainDecimal); found != read.printed.cend())
        return *found;
    if (read.printed.size() >= 4096)
        read.printed.clear();
    return *read.printed.insert(plainDecimal, formatWithSections(plainDecimal, format, read));
}

namespace {

QString formatWithSections(const QString& plainDecimal, const QString& format, const NumberFormat& read)
{
    bool negative = false;
    QString whole, fraction;
    if (!parsePlain(plainDecimal, negative, whole, fraction))
        return plainDecimal;
    const QStringList& parts = read.parts;
    // Pick the section from the unrounded sign; a value that rounds to zero
    // under the chosen section prints as zero without a sign.
    const bool isZero = QString(whole + fraction).count(u'0') == whole.size() + fraction.size();
    int index = 0;
    // Zero uses the third section when there are three, and a negative uses a non-empty second
    // section; otherwise the first is used. Example: "-1234.5" with "R$ ,0.00;-R$ ,0.00" picks
    // "-R$ ,0.00" and prints "-R$ 1.234,50", with the minus coming from that section's prefix.
    if (isZero && parts.size() >= 3)
        index = 2;
    else if (negative && !isZero && parts.size() >= 2 && !parts[1].isEmpty())
        index = 1;
    // The empty format is handled here because its single section has no digit place and would
    // otherwise print empty. Example: "0012.500" prints "12,5", and "-0.0" prints "0" without a
    // sign.
    if (format.isEmpty()) {
        while (whole.size() > 1 && whole.startsWith(u'0'))
            whole.remove(0, 1);
        QString out = whole;
        const QString trimmed = trimFraction(QStringLiteral("0.") + fraction).mid(2);
        if (!trimmed.isEmpty())
            out += u',' + trimmed;
        return (negative && out != QStringLiteral("0") ? QStringLiteral("-") : QString()) + out;
    }
    const Pattern& p = read.patterns[static_cast<size_t>(index)];
    if (!p.hasNumber)
        return p.prefix;
    // Rounds to the most decimals allowed, then drops trailing zeros down to the fewest required.
    // With "0.0#", 2.5 prints "2,5" and 2.345 prints "2,35".
    roundDigits(whole, fraction, p.maxFraction);
    while (fraction.size() > p.minFraction && fraction.endsWith(u'0'))
        fraction.chop(1);
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    // A zero integer part is dropped when the pattern has no '0' before the decimals, so "#.00"
    // prints 0.5 as ",50". If nothing is left at all, "0" is printed.
    if (whole == QStringLiteral("0") && p.minWhole == 0)
        whole.clear();
    if (whole.size() < p.minWhole)
        whole = whole.rightJustified(p.minWhole, u'0');
    const bool roundsToZero = QString(whole + fraction).count(u'0') == whole.size() + fraction.size();
    QString number = p.grouping ? group(whole) : whole;
    if (!fraction.isEmpty())
        number += u',' + fraction;
    if (number.isEmpty())
        number = QStringLiteral("0");
    // Only the first section gets a minus added; other sections carry their own sign text. A
    // negative that rounds to zero, e.g. -0.004 with "0.00", prints "0,00".
    const bool sign = negative && index == 0 && !roundsToZero;
    return (sign ? QStringLiteral("-") : QString()) + p.prefix + number + p.suffix;
}

} // namespace

QString formatValue(const QVariant& value, const QString& format)
{
    // Null and invalid values print as empty text, whatever the format.
    if (!value.isValid() || value.isNull())
        return {};
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    if (format.isEmpty()) {
        std::optional<QString> text;
        switch (value.typeId()) {
        case QMetaType::QDate:
            text = shortDateTimeText(value.toDate(), {}, true, false);
            break;
        case QMetaType::QTime:
            text = shortDateTimeText({}, value.toTime(), false, true);
            break;
        case QMetaType::QDateTime: {
            const QDateTime moment = value.toDateTime();
            if (moment.isValid())
                text = shortDateTimeText(moment.date(), moment.time(), true, true);
            break;
        }
        default:
            break;
        }
        if (text)
            return *text;
    }
    switch (value.typeId()) {
    case QMetaType::QDate:
        return brazil.toString(value.toDate(), format.isEmpty() ? QStringLiteral("dd/MM/yyyy") : format);
    case QMetaType::QTime:
        return brazil.toString(value.toTime(), format.isEmpty() ? QStringLiteral("HH:mm:ss") : format);
    case QMetaType::QDateTime:
        return brazil.toString(value.toDateTime(),
                               format.isEmpty() ? QStringLiteral("dd/MM/yyyy HH:mm:ss") : format);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Sim") : QStringLiteral("Não");
    default:
        break;
    }
    if (isNumericType(value))
        return formatNumber(plainOf(value), format);
    if (value.typeId() == QMetaType::QString && !format.isEmpty()) {
        // Numeric text (an amount read as text) takes a numeric format too.
        ReportDecimal d;
        // fromVariant only checks that the text is numeric; the text itself goes to formatNumber,
        // so decimals past the fourth place are kept. "1,23456" with "0.00000" prints "1,23456".
        // "1,234.56" has two separators, so it is refused and printed as written.
        if (ReportDecimal::fromVariant(value, d))
            return formatNumber(value.toString().trimmed().replace(u',', u'.'), format);
    }
    return value.toString();
}

} // namespace tavo
