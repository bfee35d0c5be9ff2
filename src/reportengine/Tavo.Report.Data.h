#pragma once

// The data a layout prints: a table of rows of named fields. Field names are
// matched without regard to case, as the layouts and templates write them.

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <algorithm>
#include <vector>

namespace tavo {

class ReportData {
public:
    ReportData() = default;
    explicit ReportData(QStringList fields);

    const QStringList& fields() const { return m_fields; }
    // Column of a field, or -1 when the table has no such field.
    int fieldIndex(const QString& field) const;
    bool hasField(const QString& field) const { return fieldIndex(field) >= 0; }

    // A row with one value per field, in the order of fields().
    void addRow(const QVariantList& values);
    // A row by field name; fields left out are null. An unknown name is refused.
    void addRow(const QVariantMap& values);
    // A row with one value per field, in the order of fields(), each value
    // made in its place (a braced list would make each one twice).
    template <class... Values>
    void addValues(Values&&... values)
    {
        QVariantList row;
        row.reserve(static_cast<qsizetype>(sizeof...(Values)));
        (row.emplace_back(std::forward<Values>(values)), ...);
        addRow(row);
    }
    void clear() { m_rows.clear(); }
    // Room for `rows` rows, for a table whose size is known.
    void reserve(int rows) { m_rows.reserve(static_cast<size_t>(std::max(rows, 0))); }

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    // Value of a field in a row; throws ETavoReportException for an unknown field.
    QVariant value(int row, const QString& field) const;
    const QVariant& value(int row, int column) const { return m_rows.at(static_cast<size_t>(row)).at(column); }

private:
    QStringList m_fields;
    QHash<QString, int> m_exact;  // each field as written
    std::vector<QVariantList> m_rows;
};

} // namespace tavo
