#pragma once

#include "framework/Tavo.Exceptions.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <climits>

namespace tavo {

// A properties file that cannot be read, written or converted.
TAVO_DECLARE_EXCEPTION(EPropertiesFileException, Exception);

// A properties file of the program's folder: one "key=value" entry per line.
// A line whose trimmed text begins with "//" is a comment; a line beginning
// with "&" right after an entry continues that entry's value on a new line.
// Keys are trimmed, values are kept as written (a leading blank stays), only
// the line end (LF or CR LF) is removed. When a key appears twice the later
// entry wins.
class TPropertiesFile {
public:
    // Settings files are small; a larger file is refused unread rather than
    // held in memory.
    static constexpr qint64 MaxFileSize = 1024 * 1024;

    TPropertiesFile() = default;

    // Reads the file; a missing file gives an empty set of entries. The text is
    // UTF-8, or the Windows code page when the bytes are not valid UTF-8.
    // Raises EPropertiesFileException when the file exists but cannot be
    // read or is larger than MaxFileSize.
    static TPropertiesFile Load(const QString& path);
    static TPropertiesFile Parse(const QString& text);

    bool Contains(const QString& key) const { return m_values.contains(key); }
    // The value as written, or an empty text.
    QString Value(const QString& key) const { return m_values.value(key); }
    // The value converted to an integer; an absent or empty value gives 0.
    // Raises EConvertError naming the key and the file for a value that is not
    // a number in [minimum, maximum].
    int IntValue(const QString& key, const QString& fileName, int minimum = INT_MIN, int maximum = INT_MAX) const;

private:
    QHash<QString, QString> m_values;
};

// The settings object's switch rule: on exactly when the value in upper case
// (trimmed first when `trimmed`) equals "SIM".
bool IsSim(const QString& value, bool trimmed = false);

// The bytes of a properties file. Raises EPropertiesFileException naming the
// file when it cannot be read or is larger than TPropertiesFile::MaxFileSize.
QByteArray ReadPropertiesText(const QString& path);

// `text` followed by "<key>=<default>" for every (key, default) pair whose text
// "<key>=" occurs nowhere in it, in the given order, every byte of `text`
// kept (new lines end like the file's, LF or CR LF). `appended` receives the
// keys added.
QByteArray WithMissingDefaults(const QByteArray& text, const QList<QPair<QString, QString>>& defaults,
                               QStringList* appended = nullptr);

// Replaces the file with `text` atomically (a new file is written and renamed
// over the old one), so a crash never leaves the operator without a settings
// file. Raises EPropertiesFileException when it cannot be written.
void WritePropertiesText(const QString& path, const QByteArray& text);

// Appends the missing defaults to the file (WithMissingDefaults), writing
// nothing when no key is missing. Returns the keys appended. Raises
// EPropertiesFileException when the file cannot be read or written.
QStringList AppendMissingDefaults(const QString& path, const QList<QPair<QString, QString>>& defaults);

} // namespace tavo
