/*
 * Read-back helpers over the local database connection and over the log file in a program folder.
 */
#include "support/LocalQueries.h"

#include "store/Tavo.PDV.Database.h"

#include <QDir>
#include <QFile>

namespace tavo::test {

int Count(const QString& sql, const QVariantList& values)
{
    // A null or non-numeric result reads as 0.
    return TPDVDatabase::Connection().scalar(sql, values).toInt();
}

QStringList Column(const QString& sql, const QVariantList& values)
{
    QStringList out;
    for (const auto& row : TPDVDatabase::Connection().rows(sql, values))
        out << row.first().toString();
    return out;
}

QStringList LoggedErrors(const QString& folder)
{
    QStringList errors;
    QFile log(QDir(folder).filePath(QStringLiteral("Logs/Logs.txt")));
    // A log that cannot be opened gives an empty list.
    if (log.open(QIODevice::ReadOnly))
        for (const QString& line : QString::fromUtf8(log.readAll()).split(u'\n'))
            if (line.contains(QLatin1String("[ERROR]")))
                errors << line.section(QStringLiteral("Log | Message:"), 1);
    return errors;
}

} // namespace tavo::test
