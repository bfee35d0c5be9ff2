#pragma once

#include "framework/Tavo.RecordSet.h"
#include "framework/Tavo.Sql.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tavo {

// One table of rows downloaded from the service, merged by key. The stored
// rows are read once, with one statement, when the table is loaded (or one by
// one, by key, when it is not); each wanted row is compared with its stored
// row and only what differs is written: an insert for a new key, an update of
// the changed columns alone for a known one. Unchanged rows are not touched.
// Values are compared in their stored forms (sql::storedValue). Works inside the caller's transaction.
class TPDVMergeTable {
    struct Column {
        QString name;
        bool required = false;  // a null value is refused, as the record set refuses it
        QVariant insertDefault; // value of a new row when the merge leaves the column alone
    };

public:
    // A wanted row: a value per column of the table; a column left unset
    // keeps its stored value (a new row gets the column's insert default).
    class Row {
    public:
        void Set(const QString& column, QVariant value);
        const std::optional<QVariant>& Value(std::size_t column) const { return m_values[column]; }

    private:
        friend class TPDVMergeTable;
        explicit Row(const TPDVMergeTable& table) : m_table(&table), m_values(table.m_columns.size()) {}
        const TPDVMergeTable* m_table;
        std::vector<std::optional<QVariant>> m_values;
    };

    // The columns of `recordSet` (its key field first), required as it
    // requires them; a new row starts as `insertDefaults` (the record set's
    // after-insert defaults). `groupColumn` names a parent column whose
    // members Members() answers.
    TPDVMergeTable(sql::Connection& connection, const TTavoRecordSet& recordSet, const TTavoRow& insertDefaults,
                   const QString& groupColumn = {});

    Row NewRow() const { return Row(*this); }

    // Reads every stored row at once; later look-ups never go to the file.
    void Load();

    // Writes `row` (its key set) where it differs from the stored row;
    // answers whether anything was written.
    bool Save(const Row& row);
    void Delete(qint64 key);

    // Keys of the rows whose group column holds `group`, as stored now.
    QSet<qint64> Members(qint64 group);

    // Rows written (inserted, updated or deleted) so far.
    qint64 Writes() const { return m_writes; }

private:
    using Stored = std::vector<QVariant>;
    const Stored* Find(qint64 key);
    void Remember(qint64 key, Stored values);
    QString SelectList() const;

    sql::Connection& m_connection;
    QString m_table;
    std::vector<Column> m_columns; // the key first
    QHash<QString, std::size_t> m_index;
    int m_groupColumn = -1;
    bool m_loaded = false;
    std::unordered_map<qint64, Stored> m_rows;         // stored rows known so far
    std::unordered_map<qint64, QSet<qint64>> m_groups; // group → member keys (loaded tables)
    QString m_insertSql;
    qint64 m_writes = 0;
};


} // namespace tavo
