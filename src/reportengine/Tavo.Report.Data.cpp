/*
 * Stores a report's rows as QVariant lists whose columns follow the field names given at
 * construction. The constructor refuses names that are equal without regard to case, and indexes
 * each name as written. fieldIndex tries that exact index before a case-insensitive scan. Both
 * addRow forms and value-by-name resolve columns through it, and they throw ETavoReportException
 * for a wrong row length or an unknown name.
 */
#include "reportengine/Tavo.Report.Data.h"

#include "reportengine/Tavo.Report.Layout.h"

namespace tavo {

ReportData::ReportData(QStringList fields) : m_fields(std::move(fields))
{
    // Pairwise check, so "Total" with "TOTAL" throws. Because of this check, the case-insensitive
    // scan in fieldIndex can match at most one field.
    for (int i = 0; i < m_fields.size(); ++i)
        for (int j = 0; j < i; ++j)
            if (m_fields[i].compare(m_fields[j], Qt::CaseInsensitive) == 0)
                throw ETavoReportException(
                    QStringLiteral("O campo \"%1\" aparece mais de uma vez nos dados do relatório.").arg(m_fields[i]));
    for (int i = 0; i < m_fields.size(); ++i)
        m_exact.insert(m_fields[i], i);
}

int ReportData::fieldIndex(const QString& field) const
{
    // Layouts mostly write a name as the data does: looked up first as it is.
    if (const auto found = m_exact.constFind(field); found != m_exact.cend())
        return *found;
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void ReportData::addRow(const QVariantList& values)
{
    if (values.size() != m_fields.size())
        throw ETavoReportException(QStringLiteral("Linha de dados com %1 valores para %2 campos.")
                                       .arg(values.size()).arg(m_fields.size()));
    m_rows.push_back(values);
}

void ReportData::addRow(const QVariantMap& values)
{
    QVariantList row;
    row.reserve(m_fields.size());
    // Every column starts as a null QVariant, which is what an omitted field holds and prints as
    // empty.
    for (int i = 0; i < m_fields.size(); ++i)
        row.append(QVariant());
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int column = fieldIndex(it.key());
        if (column < 0)
            throw ETavoReportException(
                QStringLiteral("O campo \"%1\" não existe nos dados do relatório.").arg(it.key()));
        // Two keys that differ only in case reach the same column; the one later in the map's key
        // order overwrites the other.
        row[column] = it.value();
    }
    m_rows.push_back(std::move(row));
}

QVariant ReportData::value(int row, const QString& field) const
{
    const int column = fieldIndex(field);
    if (column < 0)
        throw ETavoReportException(QStringLiteral("O campo \"%1\" não existe nos dados do relatório.").arg(field));
    return value(row, column);
}

} // namespace tavo
