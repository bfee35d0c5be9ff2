#pragma once

#include "framework/Tavo.Currency.h"
#include "framework/Tavo.Sql.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

namespace tavo {

// The column names of a record set's rows and their positions, held once
// for all the rows of the set. A name given twice (a query's duplicate
// column) stands for its last position.
class TTavoColumns {
public:
    TTavoColumns() = default;
    explicit TTavoColumns(const QStringList& names);

    const QStringList& Names() const { return m_names; }
    int Count() const { return static_cast<int>(m_names.size()); }
    // Position of `name`, or -1.
    int IndexOf(const QString& name) const { return m_index.value(name, -1); }
    // Appends `name`; answers its position.
    int Append(const QString& name);

private:
    QStringList m_names;
    QHash<QString, int> m_index;
};

// One row of a record set: column name → stored value. The rows of one set
// share their column index; a row given a column its set does not have gets
// an index of its own.
class TTavoRow {
public:
    TTavoRow() = default;
    explicit TTavoRow(const QVariantMap& values);
    // `values` in the order of `columns`.
    TTavoRow(std::shared_ptr<TTavoColumns> columns, QVariantList values)
        : m_columns(std::move(columns)), m_values(std::move(values)) {}

    bool Has(const QString& column) const { return Position(column) >= 0; }
    bool IsNull(const QString& column) const;
    QVariant Value(const QString& column) const;
    void Set(const QString& column, const QVariant& value);
    void SetNull(const QString& column) { Set(column, QVariant()); }

    QString AsString(const QString& column) const;
    qint64 AsInt64(const QString& column) const;
    int AsInteger(const QString& column) const { return static_cast<int>(AsInt64(column)); }
    bool AsBoolean(const QString& column) const;
    Currency AsCurrency(const QString& column) const;
    QDate AsDate(const QString& column) const;
    QTime AsTime(const QString& column) const;
    QDateTime AsDateTime(const QString& column) const;
    QByteArray AsBytes(const QString& column) const { return Value(column).toByteArray(); }

    // Every column and its value.
    QVariantMap Values() const;

    // Where a column stands in the rows of this row's set (-1: not there).
    // A loop over many rows of one set looks each column up once and reads
    // it with At(), instead of finding the name again on every row.
    int Position(const QString& column) const { return m_columns ? m_columns->IndexOf(column) : -1; }
    // The value at `position` (from Position() on a row of the same set);
    // null at -1.
    const QVariant& At(int position) const;

private:
    // The stored value, or nullptr when the row has no such column.
    const QVariant* Find(const QString& column) const;

    std::shared_ptr<TTavoColumns> m_columns;
    QVariantList m_values;
};

// The rows a statement answered, sharing one column index.
std::vector<TTavoRow> ToRows(sql::Table table);

// A column of a record set: name, whether it is the key, whether it is required.
struct TTavoField {
    QString name;
    bool key = false;
    bool required = false;
};

class TTavoBaseDAO;

// Whether two values would be stored alike (null and an invalid date alike,
// 1 and 1.0 and true alike, a date and its stored text alike).
bool SameStoredValue(const QVariant& a, const QVariant& b);

// A record set of a data module: a base query over one table (or a fixed
// query), the rows it last opened, a current row, and the insert/edit/post
// cycle that writes rows back to the table with bound values.
class TTavoRecordSet {
public:
    enum class State { Closed, Browse, Insert, Edit };

    TTavoRecordSet(TTavoBaseDAO& owner, QString name, QString table, std::vector<TTavoField> fields);

    const QString& Name() const { return m_name; }
    const QString& Table() const { return m_table; }
    const std::vector<TTavoField>& Fields() const { return m_fields; }
    // The first field flagged as key, or nullptr.
    const TTavoField* KeyField() const;
    // "SELECT <columns> FROM <table>"
    QString BaseSql() const;

    // Re-opens the set with its base query plus an optional condition and order.
    void Open(const QString& condition = {}, const QVariantList& values = {}, const QString& orderBy = {});
    // Opens the set with a query of its own (joins, computed columns).
    void OpenSql(const QString& sqlText, const QVariantList& values = {});
    void Close();

    bool Active() const { return m_state != State::Closed; }
    State GetState() const { return m_state; }
    bool IsEmpty() const { return m_rows.empty(); }
    int RecordCount() const { return static_cast<int>(m_rows.size()); }
    bool HasCurrent() const { return m_current >= 0 && m_current < RecordCount(); }

    void First() { m_current = 0; }
    void Last() { m_current = RecordCount() - 1; }
    void Next() { ++m_current; }
    bool Eof() const { return m_current >= RecordCount(); }
    // The current row's position (0 for the first row); moving out of range
    // leaves no current row.
    int RecNo() const { return m_current; }
    void SetRecNo(int position) { m_current = position; }
    TTavoRow& Current();
    const std::vector<TTavoRow>& Rows() const { return m_rows; }
    std::vector<TTavoRow>& Rows() { return m_rows; }

    // Appends a new row; the owner's after-insert handler fills its key and
    // defaults (when it fails, the row is dropped). Post writes it. A row
    // still being inserted or edited is posted first.
    TTavoRow& Insert();
    // Starts editing the current row; while already inserting or editing it
    // changes nothing.
    void Edit();
    // Writes the current row and returns to browsing: a new row is inserted
    // whole; an edited row updates, by key, only the columns whose value
    // changed since Edit (nothing at all when none did). When the write fails
    // the row is cancelled (a new row is dropped, an edited one gets back
    // what it held) and the failure passes on, so nothing of it is written
    // later by another Post or Insert.
    void Post();
    void Cancel();
    // Deletes the current row from the table.
    void Delete();

private:
    sql::Connection& Connection() const;
    const TTavoField& RequireKey() const;
    // A row of the set's fields, all null.
    TTavoRow NewRow() const;
    void CheckRequired(const TTavoRow& row) const;
    void WriteInsert();
    void WriteUpdate();

    TTavoBaseDAO& m_owner;
    QString m_name;
    QString m_table;
    std::vector<TTavoField> m_fields;
    std::shared_ptr<TTavoColumns> m_fieldColumns;  // of new rows
    std::vector<TTavoRow> m_rows;
    int m_current = -1;
    State m_state = State::Closed;
    TTavoRow m_editBackup;
};

// An in-memory table: named fields, rows and a current row, with no database
// behind it (the purchase being assembled, the lines of a receipt). New rows
// hold the table's defaults and null in every other field.
class TTavoMemTable {
public:
    TTavoMemTable(QString name, std::vector<TTavoField> fields, QVariantMap defaults = {});

    const QString& Name() const { return m_name; }
    const std::vector<TTavoField>& Fields() const { return m_fields; }
    QStringList FieldNames() const;
    bool HasField(const QString& name) const;

    void EmptyDataSet();
    // Appends a new row, which becomes the current one.
    TTavoRow& Append();
    // Copies every field of `from` that the table has, by name.
    void CopyFields(const TTavoRow& from, TTavoRow& to) const;

    bool IsEmpty() const { return m_rows.empty(); }
    int RecordCount() const { return static_cast<int>(m_rows.size()); }
    bool HasCurrent() const { return m_current >= 0 && m_current < RecordCount(); }
    // The current row's position (0 for the first row).
    int RecNo() const { return m_current; }
    // Moves to the row at `position`; out of range leaves no current row.
    void SetRecNo(int position) { m_current = position; }
    void First() { m_current = 0; }
    void Next() { ++m_current; }
    bool Eof() const { return m_current >= RecordCount(); }
    // Moves to the first row whose `field` holds `value`; false (cursor
    // unchanged) when there is none.
    bool Locate(const QString& field, const QVariant& value);
    // Raises ETavoBaseDAOException when there is no current row.
    TTavoRow& Current();
    const TTavoRow& Current() const;
    const std::vector<TTavoRow>& Rows() const { return m_rows; }
    std::vector<TTavoRow>& Rows() { return m_rows; }

private:
    QString m_name;
    std::vector<TTavoField> m_fields;
    QVariantMap m_defaults;
    std::shared_ptr<TTavoColumns> m_fieldColumns;  // of new rows
    std::vector<TTavoRow> m_rows;
    int m_current = -1;
};

} // namespace tavo
