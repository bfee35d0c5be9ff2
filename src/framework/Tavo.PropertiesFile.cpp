/*
 * Reads, parses and extends the program's properties files. Loading goes through
 * ReadPropertiesText (bounded bytes), DecodePropertiesText (UTF-8 or a single-byte fallback), then
 * Parse into a key-to-value hash. AppendMissingDefaults works on the raw bytes instead, so the
 * file's existing text, encoding and line ends stay as they were, and it writes through
 * WritePropertiesText only when something was added.
 */
#include "framework/Tavo.PropertiesFile.h"

#include "framework/Tavo.Helpful.h"
#include "framework/Tavo.PrivateFiles.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace tavo {
QByteArray ReadPropertiesText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EPropertiesFileException(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(path, file.errorString()));
    // Read one byte past the limit: what the file holds decides, not what its
    // size claimed when it was opened.
    QByteArray text = file.read(TPropertiesFile::MaxFileSize + 1);
    // With the 1 MB limit, a file of 1,048,577 bytes or more yields 1,048,577 bytes here and is
    // refused.
    if (text.size() > TPropertiesFile::MaxFileSize)
        throw EPropertiesFileException(
            QStringLiteral("O arquivo de configuração %1 é maior que o limite de %2 KB e não foi lido.")
                .arg(path)
                .arg(TPropertiesFile::MaxFileSize / 1024));
    if (file.error() != QFileDevice::NoError)
        throw EPropertiesFileException(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(path, file.errorString()));
    return text;
}

// UTF-8 when the bytes are valid UTF-8; otherwise the file comes from an
// editor that saved it in the Windows code page (Latin-1 where that code page
// is not available), as the settings of older installations were written.
QString DecodePropertiesText(const QByteArray& bytes)
{
    // Stateless, so the whole buffer is judged at once and hasError covers every byte.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // isValid is false when this Qt build has no such codec; Latin-1 then decodes every byte.
    QStringDecoder windows("windows-1252", QStringConverter::Flag::Stateless);
    if (windows.isValid())
        return windows.decode(bytes);
    return QString::fromLatin1(bytes);
}

TPropertiesFile TPropertiesFile::Load(const QString& path)
{
    if (!QFile::exists(path))
        return {};
    return Parse(DecodePropertiesText(ReadPropertiesText(path)));
}

TPropertiesFile TPropertiesFile::Parse(const QString& text)
{
    TPropertiesFile result;
    QString body = text;
    // A byte-order mark is not trimmed as a blank, so it would otherwise become part of the first
    // key.
    if (body.startsWith(QChar(0xFEFF)))
        body.remove(0, 1);

    QString lastKey; // the entry a continuation line belongs to
    const QStringList lines = body.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("//"))) {
            // A comment ends the entry, so an "&" line after it is dropped.
            lastKey.clear();
            continue;
        }
        // Checked on the raw line: an indented "&" is not a continuation. Example: "Msg=Hello"
        // then "&world" gives "Hello\nworld".
        if (line.startsWith(QLatin1Char('&'))) {
            if (!lastKey.isEmpty())
                result.m_values[lastKey] += QLatin1Char('\n') + line.mid(1);
            continue;
        }
        // Only the first '=' splits: "a=b=c" gives key "a" and value "b=c"; "k = v" gives the
        // value " v".
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) {
            lastKey.clear();
            continue;
        }
        const QString key = line.left(equals).trimmed();
        if (key.isEmpty()) {
            lastKey.clear();
            continue;
        }
        result.m_values.insert(key, line.mid(equals + 1));
        lastKey = key;
    }
    return result;
}

int TPropertiesFile::IntValue(const QString& key, const QString& fileName, int minimum, int maximum) const
{
    const QString value = Value(key);
    if (value.isEmpty())
        return 0;
    bool ok = false;
    // Trimmed first, so " 5 " reads 5; parsed as 64-bit, so a value beyond int fails the bounds
    // check instead of being cut.
    const qlonglong number = value.trimmed().toLongLong(&ok, 10);
    if (!ok || number < minimum || number > maximum) {
        throw EConvertError(
            QStringLiteral("O valor '%1' da configuração %2 no arquivo %3 não é um número inteiro válido.")
                .arg(value, key, fileName));
    }
    return static_cast<int>(number);
}

bool IsSim(const QString& value, bool trimmed)
{
    return (trimmed ? value.trimmed() : value).toUpper() == QLatin1String("SIM");
}

QByteArray WithMissingDefaults(const QByteArray& text, const QList<QPair<QString, QString>>& defaults,
                               QStringList* appended)
{
    // One CR LF anywhere makes every added line end in CR LF.
    const QByteArray lineBreak = text.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    QByteArray added;
    for (const auto& [key, value] : defaults) {
        const QByteArray probe = (key + QLatin1Char('=')).toUtf8();
        // Checking `added` too keeps a key listed twice in the defaults from being appended twice.
        // The probe is a plain substring, so "XKey=" or a commented "//Key=" also counts as
        // present.
        if (text.contains(probe) || added.contains(probe))
            continue;
        added += probe + value.toUtf8() + lineBreak;
        if (appended)
            appended->append(key);
    }
    if (added.isEmpty())
        return text;
    QByteArray result = text;
    if (!result.isEmpty() && !result.endsWith('\n'))
        result += lineBreak; // never glue the first new entry onto the last line
    return result + added;
}

void WritePropertiesText(const QString& path, const QByteArray& text)
{
    QSaveFile file(path);
    // The settings hold the venue database's password: the program's user's only.
    if (!file.open(QIODevice::WriteOnly) || !privatefiles::Restrict(file) || file.write(text) != text.size() ||
        !file.commit()) {
        throw EPropertiesFileException(
            QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, file.errorString()));
    }
}

QStringList AppendMissingDefaults(const QString& path, const QList<QPair<QString, QString>>& defaults)
{
    const QByteArray original = ReadPropertiesText(path);
    QStringList appended;
    const QByteArray text = WithMissingDefaults(original, defaults, &appended);
    if (!appended.isEmpty())
        WritePropertiesText(path, text);
    return appended;
}

} // namespace tavo
