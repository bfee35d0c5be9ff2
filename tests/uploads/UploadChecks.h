#pragma once

#include "store/Tavo.PDV.Database.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace tavo::test {

// The first column of every row of a local query, sorted.
inline QStringList SortedColumn(const QString& sql)
{
    QStringList values;
    for (const auto& row : TPDVDatabase::Connection().rows(sql))
        values << row.first().toString();
    values.sort();
    return values;
}

// One key of every record the service holds, sorted.
inline QStringList Held(const QJsonArray& records, const char* key)
{
    QStringList values;
    for (const QJsonValue& record : records)
        values << record.toObject().value(QLatin1String(key)).toVariant().toString();
    values.sort();
    return values;
}

// Entries waiting in the outbox.
inline int OutboxEntries()
{
    return TPDVDatabase::Connection().scalar(QStringLiteral("SELECT COUNT(*) FROM ENVIO")).toInt();
}

} // namespace tavo::test
