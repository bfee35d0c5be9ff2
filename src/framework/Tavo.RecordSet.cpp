/*
 * Holds query results as rows that share one column index, and runs a table-backed record set and
 * an in-memory table over them. ToRows turns a statement's answer into rows that all point at one
 * TTavoColumns, so each row carries only its values; TTavoRow::Set copies the index before adding
 * a column while other rows still share it. TTavoRecordSet reads through its owner's connection
 * and keeps a cursor and a state. On Post it writes the current row with bound values: an insert
 * writes every field, and an edit writes only the fields that SameStoredValue finds changed
 * against the backup taken at Edit. A browsed row changed without Edit is never written, because
 * Post does nothing outside Insert and Edit. TTavoMemTable keeps rows and a cursor with no
 * database behind them and fills new rows from its defaults.
 */
#include "framework/Tavo.RecordSet.h"

#include "framework/Tavo.Base.DAO.h"
#include "framework/Tavo.Helpful.h"
#include "framework/Tavo.Text.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <mutex>

namespace tavo {

// ------------------------------------------------------------------- TTavoRow

TTavoColumns::TTavoColumns(const QStringList& names)
{
    m_names.reserve(names.size());
    // Each name goes through Append, so a name given twice points at its last position in the
    // index while Names keeps both entries.
    for (const QString& name : names)
        Append(name);
}

int TTavoColumns::Append(const QString& name)
{
    // The position is the count before appending, so positions start at 0 and follow the order of
    // Names; a repeated name replaces its index entry.
    const int position = Count();
    m_names.append(name);
    m_index.insert(name, position);
    return position;
}

// QVariantMap iterates in key order, so keys() and the loop below list the columns in the same
// order: {b:2, a:1} gives columns a, b with values 1, 2.
TTavoRow::TTavoRow(const QVariantMap& values) : m_columns(std::make_shared<TTavoColumns>(values.keys()))
{
    m_values.reserve(values.size());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_values.append(it.value());
}

const QVariant* TTavoRow::Find(const QString& column) const
{
    // A missing column, or a row with no index at all, gives -1 and so nullptr.
    const int position = Position(column);
    return position < 0 ? nullptr : &m_values.at(position);
}

const QVariant& TTavoRow::At(int position) const
{
    // A static empty QVariant lets an out-of-range position return a reference without storing
    // anything in the row.
    static const QVariant none;
    return position < 0 || position >= m_values.size() ? none : m_values.at(position);
}

QVariant TTavoRow::Value(const QString& column) const
{
    const QVariant* value = Find(column);
    return value ? *value : QVariant();
}

void TTavoRow::Set(const QString& column, const QVariant& value)
{
    int position = Position(column);
    if (position < 0) {
        // The shared index stays as the other rows know it.
        if (!m_columns)
            m_columns = std::make_shared<TTavoColumns>();
        else if (m_columns.use_count() > 1)
            m_columns = std::make_shared<TTavoColumns>(*m_columns);
        // Appending to a private index affects only this row, so the other rows never see a column
        // that their value lists lack.
        position = m_columns->Append(column);
        // Resizing pads the list with invalid QVariants up to the new count, so the new position
        // is in range and earlier values keep their places.
        m_values.resize(m_columns->Count());
    }
    m_values[position] = value;
}

QVariantMap TTavoRow::Values() const
{
    QVariantMap values;
    if (!m_columns)
        return values;
    // Names and values are walked by position, so a duplicated name ends with the value of its
    // later position, which is also the one the index points to.
    const QStringList& names = m_columns->Names();
    for (int i = 0; i < names.size(); ++i)
        values.insert(names[i], m_values.at(i));
    return values;
}

bool TTavoRow::IsNull(const QString& column) const
{
    const QVariant* value = Find(column);
    // A missing column counts as null, and so does an invalid QVariant such as the padding that
    // Set adds.
    return !value || !value->isValid() || value->isNull();
}

QString TTavoRow::AsString(const QString& column) const
{
    const QVariant* value = Find(column);
    // A null value and a missing column both read as an empty QString; IsNull or Has tells them
    // apart.
    return !value || value->isNull() ? QString() : value->toString();
}

qint64 TTavoRow::AsInt64(const QString& column) const
{
    const QVariant* value = Find(column);
    // A null value and a missing column both read as 0.
    return !value || value->isNull() ? 0 : value->toLongLong();
}

bool TTavoRow::AsBoolean(const QString& column) const
{
    const QVariant* value = Find(column);
    if (!value || value->isNull())
        return false;
    // Text is trimmed and lower-cased, so " True " and "S" read as true while "0", "false" or any
    // other text reads as false. Values that are not text go through toLongLong, so 1, 2 and true
    // are true.
    if (value->typeId() == QMetaType::QString) {
        const QString text = value->toString().trimmed().toLower();
        return text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("s");
    }
    return value->toLongLong() != 0;
}

// Goes through Value, so a missing column reaches Currency::fromVariant as an invalid QVariant.
Currency TTavoRow::AsCurrency(const QString& column) const { return Currency::fromVariant(Value(column)); }

QDate TTavoRow::AsDate(const QString& column) const
{
    const QVariant* value = Find(column);
    // A missing column and a null value both parse an empty text, so they read alike; native QDate
    // and QDateTime values skip the parse.
    if (!value)
        return StoredTextToDate(QString());
    if (value->typeId() == QMetaType::QDate)
        return value->toDate();
    if (value->typeId() == QMetaType::QDateTime)
        return value->toDateTime().date();
    return StoredTextToDate(value->isNull() ? QString() : value->toString());
}

QTime TTavoRow::AsTime(const QString& column) const
{
    const QVariant* value = Find(column);
    // Same order as AsDate: missing and null parse an empty text, and only a native QTime skips
    // the parse.
    if (!value)
        return StoredTextToTime(QString());
    if (value->typeId() == QMetaType::QTime)
        return value->toTime();
    return StoredTextToTime(value->isNull() ? QString() : value->toString());
}

QDateTime TTavoRow::AsDateTime(const QString& column) const
{
    const QVariant* value = Find(column);
    // Missing and null parse an empty text; only a native QDateTime skips the parse.
    if (!value)
        return StoredTextToDateTime(QString());
    if (value->typeId() == QMetaType::QDateTime)
        return value->toDateTime();
    return StoredTextToDateTime(value->isNull() ? QString() : value->toString());
}

namespace {

bool IsNumber(const QVariant& value)
{
    // After storedValue every integer type is LongLong and every floating type is Double, so these
    // two types cover all numbers.
    return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double;
}

} // namespace

bool SameStoredValue(const QVariant& a, const QVariant& b)
{
    // Compared in the form the statement binds them (sql::storedValue): null
    // for null and invalid dates, integers for booleans, stored texts for
    // dates and times, a number for money.
    const QVariant left = sql::storedValue(a);
    const QVariant right = sql::storedValue(b);
    // Null on either side matches only null on the other, so an invalid date equals a null.
    if (left.isNull() || right.isNull())
        return left.isNull() && right.isNull();
    // Two integers compare exactly. An integer against a double compares as doubles, so 1, 1.0 and
    // true all match, and money (a double after storedValue) matches a whole number only when it
    // has no cents.
    if (IsNumber(left) && IsNumber(right))
        return left.typeId() == QMetaType::LongLong && right.typeId() == QMetaType::LongLong
                   ? left.toLongLong() == right.toLongLong()
                   : left.toDouble() == right.toDouble();
    // Any other pair must hold the same type, so the text "1" never equals the integer 1.
    return left.typeId() == right.typeId() && left == right;
}

std::vector<TTavoRow> ToRows(sql::Table table)
{
    // The table is taken by value so each row's value list can be moved out rather than copied;
    // all rows get one index built from the statement's column names.
    const auto columns = std::make_shared<TTavoColumns>(table.columns);
    std::vector<TTavoRow> rows;
    rows.reserve(table.rows.size());
    for (QVariantList& values : table.rows)
        rows.emplace_back(columns, std::move(values));
    return rows;
}

// ------------------------------------------------------------- TTavoRecordSet

TTavoRecordSet::TTavoRecordSet(TTavoBaseDAO& owner, QString name, QString table, std::vector<TTavoField> fields)
    : m_owner(owner), m_name(std::move(name)), m_table(std::move(table)), m_fields(std::move(fields)),
      m_fieldColumns(std::make_shared<TTavoColumns>())
{
    // New rows share this one index in field order, which is the order WriteInsert binds.
    for (const auto& field : m_fields)
        m_fieldColumns->Append(field.name);
}

const TTavoField* TTavoRecordSet::KeyField() const
{
    for (const auto& field : m_fields)
        if (field.key)
            return &field;
    return nullptr;
}

const TTavoField& TTavoRecordSet::RequireKey() const
{
    const TTavoField* key = KeyField();
    if (!key)
        throw ETavoBaseDAOException(QStringLiteral("Nenhum campo foi definido como chave em seu DataSet!"));
    return *key;
}

QString TTavoRecordSet::BaseSql() const
{
    QStringList columns;
    for (const auto& field : m_fields)
        columns << field.name;
    // The columns follow m_fields. Rows opened through OpenSql carry the query's own columns
    // instead.
    return QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), m_table);
}

sql::Connection& TTavoRecordSet::Connection() const { return m_owner.Connection(); }

void TTavoRecordSet::Open(const QString& condition, const QVariantList& values, const QString& orderBy)
{
    // The condition and the order are spliced in as text; only `values` are bound, in the order
    // their marks appear in the condition.
    QString text = BaseSql();
    if (!condition.isEmpty())
        text += QStringLiteral(" WHERE ") + condition;
    if (!orderBy.isEmpty())
        text += QStringLiteral(" ORDER BY ") + orderBy;
    OpenSql(text, values);
}

void TTavoRecordSet::OpenSql(const QString& sqlText, const QVariantList& values)
{
    // The new rows replace all earlier ones, including a row still being inserted or edited, which
    // is dropped without being posted. The cursor goes to the first row; on an empty result that
    // position is past the end, so HasCurrent is false and Eof is true.
    m_rows = ToRows(Connection().table(sqlText, values));
    m_current = 0;
    m_state = State::Browse;
}

void TTavoRecordSet::Close()
{
    m_rows.clear();
    // With no rows and -1, HasCurrent is false until the set is opened again.
    m_current = -1;
    m_state = State::Closed;
}

TTavoRow& TTavoRecordSet::Current()
{
    if (!HasCurrent())
        throw ETavoBaseDAOException(QStringLiteral("O DataSet %1 não possui registro corrente!").arg(m_name));
    return m_rows[static_cast<size_t>(m_current)];
}

TTavoRow TTavoRecordSet::NewRow() const
{
    QVariantList nulls;
    // The list is sized to the field count with invalid QVariants, which IsNull reads as null and
    // storedValue binds as NULL.
    nulls.resize(m_fieldColumns->Count());
    return TTavoRow(m_fieldColumns, std::move(nulls));
}

TTavoRow& TTavoRecordSet::Insert()
{
    // A pending insert or edit is written first. If that write fails, it is cancelled and its
    // exception passes on before any new row exists.
    if (m_state == State::Insert || m_state == State::Edit)
        Post();
    m_rows.push_back(NewRow());
    m_current = RecordCount() - 1;
    m_state = State::Insert;
    try {
        // While the handler runs, the state is Insert and the new row is current, so the handler
        // can fill it through Current(). If the handler throws, Cancel erases that row. The
        // returned reference stays valid only until m_rows next changes.
        m_owner.AfterInsert(*this, m_rows.back());
    } catch (...) {
        Cancel();
        throw;
    }
    return m_rows.back();
}

void TTavoRecordSet::Edit()
{
    // Already editing (or inserting): the row keeps what it held when the
    // edit began, against which Post finds the changed columns.
    if (m_state == State::Insert || m_state == State::Edit)
        return;
    // A full copy of the row that shares its column index. Cancel assigns it back, and WriteUpdate
    // both compares against it and takes the key from it.
    m_editBackup = Current();
    m_state = State::Edit;
}

void TTavoRecordSet::Post()
{
    if (m_state != State::Insert && m_state != State::Edit)
        return;
    // A row that could not be written is dropped (insert) or brought back to
    // what it held (edit): a set that lives on must never write it later with
    // the next operation's rows.
    try {
        if (m_state == State::Insert)
            WriteInsert();
        else
            WriteUpdate();
    } catch (...) {
        Cancel();
        throw;
    }
    // Reached only on success; on failure, Cancel has already returned the set to Browse.
    m_state = State::Browse;
}

namespace {

// Sizes of the text columns of `table` declared with one ("VARCHAR(100)",
// "CHAR(1)"), read once per process: the schema does not change while the
// program runs.
QHash<QString, int> TextSizes(sql::Connection& connection, const QString& table)
{
    static std::mutex mutex;
    static QHash<QString, QHash<QString, int>> known;
    // The lock guards the process-wide cache and is held across the query, so concurrent callers
    // for an unknown table wait instead of querying twice.
    std::lock_guard lock(mutex);
    const auto found = known.constFind(table);
    if (found != known.constEnd())
        return *found;
    static const QRegularExpression sized(QStringLiteral("CHAR\\s*\\(\\s*(\\d+)\\s*\\)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString quoted = table;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    QHash<QString, int> sizes;
    for (const QVariantMap& column : connection.rows(QStringLiteral("PRAGMA table_info('%1')").arg(quoted))) {
        const QRegularExpressionMatch match = sized.match(column.value(QStringLiteral("type")).toString());
        if (match.hasMatch())
            sizes.insert(column.value(QStringLiteral("name")).toString().toUpper(), match.captured(1).toInt());
    }
    // A table with no sized columns, or one that is not found, is not cached and is queried again
    // on every call.
    if (!sizes.isEmpty())
        known.insert(table, sizes);
    return sizes;
}

} // namespace

void TTavoRecordSet::CheckRequired(const TTavoRow& row) const
{
    for (const auto& field : m_fields)
        if (field.required && row.IsNull(field.name))
            throw ETavoBaseDAOException(QStringLiteral("O campo %1 deve ser informado!").arg(field.name));
    // What the screens let through is refused here: a text longer than its
    // column, or with a control character (a NUL would cut the stored copy).
    const QHash<QString, int> sizes = TextSizes(Connection(), m_table);
    for (const auto& field : m_fields) {
        const auto size = sizes.constFind(field.name.toUpper());
        // Fields whose column has no declared size are not checked.
        if (size == sizes.constEnd())
            continue;
        const QVariant value = row.Value(field.name);
        // Only QString values are checked; numbers, bytes and dates pass whatever their length.
        if (value.typeId() != QMetaType::QString)
            continue;
        if (const QString problem = TextProblem(value.toString(), *size); !problem.isEmpty())
            throw ETavoBaseDAOException(ColumnTextMessage(field.name, problem));
    }
}

void TTavoRecordSet::WriteInsert()
{
    // Every field is written in field order, including those left null; a column that the row
    // gained through Set outside the fields is not written.
    const TTavoRow& row = Current();
    CheckRequired(row);
    QStringList columns;
    QStringList marks;
    QVariantList values;
    for (const auto& field : m_fields) {
        columns << field.name;
        marks << QStringLiteral("?");
        values << row.Value(field.name);
    }
    Connection().exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(m_table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                      values);
}

void TTavoRecordSet::WriteUpdate()
{
    const TTavoRow& row = Current();
    CheckRequired(row);
    const TTavoField& key = RequireKey();
    // Only the columns this edit changed are written, so that what another
    // writer stored in the other columns since the row was read stays.
    QStringList assignments;
    QVariantList values;
    // For fields ID (key), NAME and QTD, a backup {1, 'A', 2} and a row {1, 'B', 2.0}: QTD matches
    // (2 and 2.0 compare as numbers), so the statement is UPDATE t SET NAME = ? WHERE ID = ? with
    // 'B' and 1.
    for (const auto& field : m_fields) {
        if (SameStoredValue(row.Value(field.name), m_editBackup.Value(field.name)))
            continue;
        assignments << field.name + QStringLiteral(" = ?");
        values << row.Value(field.name);
    }
    // When nothing changed, no statement runs, so posting an untouched edit leaves the table
    // alone.
    if (assignments.isEmpty())
        return;
    // The key comes from the backup, so the WHERE finds the row as it was read even when the edit
    // changed its key.
    values << m_editBackup.Value(key.name);
    Connection().exec(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(m_table, assignments.join(QStringLiteral(", ")), key.name),
        values);
}

void TTavoRecordSet::Cancel()
{
    if (m_state == State::Insert) {
        // The row erased is the current one, which Insert made the last. The cursor moves to the
        // new last row, or to -1 when the set is now empty.
        m_rows.erase(m_rows.begin() + m_current);
        m_current = RecordCount() - 1;
    } else if (m_state == State::Edit) {
        // Current() throws when there is no current row.
        Current() = m_editBackup;
    }
    // A closed set stays closed; Browse, Insert and Edit all end in Browse.
    if (m_state != State::Closed)
        m_state = State::Browse;
}

void TTavoRecordSet::Delete()
{
    // The key is required before anything runs, so a set without a key deletes nothing.
    const TTavoField& key = RequireKey();
    TTavoRow& row = Current();
    // The key value is read from the current row as it stands now.
    Connection().exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(m_table, key.name), {row.Value(key.name)});
    m_rows.erase(m_rows.begin() + m_current);
    // After the erase the cursor keeps its position, which now holds the next row. Deleting the
    // last row moves it back one, to -1 when the set becomes empty.
    if (m_current >= RecordCount())
        m_current = RecordCount() - 1;
    m_state = State::Browse;
}

// -------------------------------------------------------------- TTavoMemTable

TTavoMemTable::TTavoMemTable(QString name, std::vector<TTavoField> fields, QVariantMap defaults)
    : m_name(std::move(name)), m_fields(std::move(fields)), m_defaults(std::move(defaults)),
      m_fieldColumns(std::make_shared<TTavoColumns>(FieldNames()))
{
}

QStringList TTavoMemTable::FieldNames() const
{
    QStringList names;
    for (const auto& field : m_fields)
        names << field.name;
    return names;
}

bool TTavoMemTable::HasField(const QString& name) const
{
    for (const auto& field : m_fields)
        if (field.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TTavoMemTable::EmptyDataSet()
{
    m_rows.clear();
    m_current = -1;
}

TTavoRow& TTavoMemTable::Append()
{
    QVariantList values;
    values.reserve(m_fieldColumns->Count());
    for (const auto& field : m_fields)
        values.append(m_defaults.value(field.name));
    m_rows.emplace_back(m_fieldColumns, std::move(values));
    m_current = RecordCount() - 1;
    return m_rows.back();
}

void TTavoMemTable::CopyFields(const TTavoRow& from, TTavoRow& to) const
{
    for (const auto& field : m_fields)
        if (from.Has(field.name))
            to.Set(field.name, from.Value(field.name));
}

bool TTavoMemTable::Locate(const QString& field, const QVariant& value)
{
    for (int i = 0; i < RecordCount(); ++i) {
        // Matching uses SameStoredValue, so 1 finds 1.0 or true, and a null value finds the first
        // row whose field is null or missing.
        if (SameStoredValue(m_rows[static_cast<size_t>(i)].Value(field), value)) {
            m_current = i;
            return true;
        }
    }
    return false;
}

TTavoRow& TTavoMemTable::Current()
{
    if (!HasCurrent())
        throw ETavoBaseDAOException(QStringLiteral("O DataSet %1 não possui registro corrente!").arg(m_name));
    return m_rows[static_cast<size_t>(m_current)];
}

const TTavoRow& TTavoMemTable::Current() const
{
    // Reuses the non-const overload, which only reads, so the same range check and exception
    // apply.
    return const_cast<TTavoMemTable*>(this)->Current();
}

} // namespace tavo
