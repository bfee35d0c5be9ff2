/*
 * Reads and writes the JSON of the web service's records field by field. Reader fills each field
 * from a key of a JSON object and leaves the field as it was when the key is absent (and, for most
 * types, null). On a bad value it throws ETavoWebDTOException naming the key's path and the value
 * received. Writer puts amounts and dates into the service's forms. ParseDocument yields the
 * top-level array or object that reading starts from.
 */
#include "web/Tavo.Web.DTO.h"

#include "framework/Tavo.Helpful.h"

#include <QJsonParseError>
#include <cmath>
#include <limits>

namespace tavo::dto_detail {

namespace {

// Amounts whose magnitude exceeds this are refused by the Currency reader; exactly 1e12 still
// passes.
constexpr double kLargestAmount = 1e12;

QString DescribeType(const QJsonValue& json)
{
    switch (json.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return json.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return json.toVariant().typeId() == QMetaType::LongLong ? QString::number(json.toInteger())
                                                                 : QString::number(json.toDouble(), 'g', 17);
    case QJsonValue::String: return QStringLiteral("\"%1\"").arg(json.toString());
    case QJsonValue::Array: return QStringLiteral("uma lista");
    case QJsonValue::Object: return QStringLiteral("um objeto");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("indefinido");
}

// An integer exactly as the document holds it: JSON integers are kept as 64-bit
// values by the parser; a number with a fraction or beyond 64 bits is refused.
bool ToExactInteger(const QJsonValue& json, qint64& out)
{
    if (!json.isDouble())
        return false;
    const QVariant variant = json.toVariant();
    // A number the parser kept as a 64-bit integer is taken as it is; only other doubles go on to
    // the checks below.
    if (variant.typeId() == QMetaType::LongLong) {
        out = variant.toLongLong();
        return true;
    }
    const double d = json.toDouble();
    // A whole double below 2^53 in magnitude is taken, since every integer up to there is exact in
    // a double: 3.0 gives 3, while 3.5 or 1e20 is refused.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9007199254740992.0) {
        out = static_cast<qint64>(d);
        return true;
    }
    return false;
}

} // namespace

QString Reader::Where(const char* key) const
{
    // A path of "eventos[0]" with key "id" gives "eventos[0].id"; with no path, just the key.
    return m_path.isEmpty() ? QString::fromLatin1(key) : m_path + QLatin1Char('.') + QLatin1String(key);
}

void Reader::Fail(const char* key, const QString& problem) const
{
    // Always throws. The message ends with what the key holds, such as "id: esperado um número
    // inteiro, recebido "abc"".
    throw ETavoWebDTOException(QStringLiteral("%1: %2, recebido %3")
                                   .arg(Where(key), problem, DescribeType(m_object.value(QLatin1String(key)))));
}

void Reader::operator()(const char* key, qint64& value)
{
    const QJsonValue json = m_object.value(QLatin1String(key));
    if (json.isUndefined() || json.isNull())
        return;
    if (!ToExactInteger(json, value))
        Fail(key, QStringLiteral("esperado um número inteiro"));
}

void Reader::operator()(const char* key, qint32& value)
{
    const QJsonValue json = m_object.value(QLatin1String(key));
    if (json.isUndefined() || json.isNull())
        return;
    qint64 wide = 0;
    if (!ToExactInteger(json, wide) || wide < std::numeric_limits<qint32>::min()
        || wide > std::numeric_limits<qint32>::max())
        Fail(key, QStringLiteral("esperado um número inteiro de 32 bits"));
    // Reached only in range, because Fail throws; 3000000000 never gets here.
    value = static_cast<qint32>(wide);
}

void Reader::operator()(const char* key, bool& value)
{
    const QJsonValue json = m_object.value(QLatin1String(key));
    // Unlike the other readers, this one refuses null; it skips only an absent key.
    if (json.isUndefined())
        return;
    if (!json.isBool())
        Fail(key, QStringLiteral("esperado true ou false"));
    value = json.toBool();
}

void Reader::operator()(const char* key, QString& value)
{
    const QJsonValue json = m_object.value(QLatin1String(key));
    switch (json.type()) {
    case QJsonValue::Undefined: return;
    // The service sends null for texts it has no value for; the stores that
    // read such keys treat "null" like an empty value.
    case QJsonValue::Null: value = QStringLiteral("null"); return;
    case QJsonValue::String: value = json.toString(); return;
    // A number or boolean where a text is expected becomes its text, 42 as "42" and true as
    // "true"; arrays and objects fail.
    case QJsonValue::Double: value = DescribeType(json); return;
    case QJsonValue::Bool: value = DescribeType(json); return;
    default: Fail(key, QStringLiteral("esperado um texto"));
    }
}

void Reader::operator()(const char* key, Currency& value)
{
    const QJsonValue json = m_object.value(QLatin1String(key));
    if (json.isUndefined() || json.isNull())
        return;
    if (json.isDouble()) {
        // Far beyond any amount of a ticket sale, and beyond what a count of
        // ten-thousandths in 64 bits holds exactly.
        const double amount = json.toDouble();
        if (!std::isfinite(amount) || std::fabs(amount) > kLargestAmount)
            Fail(key, QStringLiteral("valor fora do intervalo aceito"));
        value = Currency::fromDouble(amount).roundedToCents();
        return;
    }
    Currency parsed;
    // A text is trimmed and parsed by Currency; a boolean, list, object or unparseable text
    // reaches the failure below.
    if (json.isString() && Currency::tryParse(json.toString().trimmed(), parsed)) {
        value = parsed.roundedToCents();
        return;
    }
    Fail(key, QStringLiteral("esperado um valor numérico"));
}

void Reader::operator()(const char* key, QDateTime& value)
{
    const QJsonValue json = m_object.value(QLatin1String(key));
    if (json.isUndefined() || json.isNull())
        return;
    if (!json.isString())
        Fail(key, QStringLiteral("esperada uma data e hora"));
    const QString text = json.toString().trimmed();
    // A blank or "null" string gives an invalid date and time.
    if (text.isEmpty() || text == QLatin1String("null")) {
        value = QDateTime();
        return;
    }
    try {
        value = ServerTextToDateTime(text);
    } catch (const EConvertError& e) {
        Fail(key, QStringLiteral("esperada uma data e hora dd/mm/aaaa hh:mm:ss (%1)").arg(e.message()));
    }
}

void Writer::operator()(const char* key, const Currency& value)
{
    // Cents are exact in a double; the shortest form of that double is what
    // goes on the wire (12.5, 1234.56).
    const Currency cents = value.roundedToCents();
    m_object.insert(QLatin1String(key), static_cast<double>(cents.cents()) / 100.0);
}

void Writer::operator()(const char* key, const QDateTime& value)
{
    // An invalid date goes out as an empty text, which the reader turns back into an invalid one;
    // a valid one is sent in local time.
    m_object.insert(QLatin1String(key), value.isValid() ? DateTimeToServerText(value.toLocalTime()) : QString());
}

QJsonValue ParseDocument(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw ETavoWebDTOException(
            QStringLiteral("JSON inválido na posição %1: %2").arg(error.offset).arg(error.errorString()));
    // Only an array or an object at the top is returned; a document that parses as neither is
    // refused.
    if (document.isArray())
        return document.array();
    if (document.isObject())
        return document.object();
    throw ETavoWebDTOException(QStringLiteral("documento JSON vazio"));
}

} // namespace tavo::dto_detail
