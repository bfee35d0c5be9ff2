/*
 * Merges downloaded rows into one table by key, writing only what changed. The constructor fixes
 * the column order (key first) and the INSERT text. Save builds each wanted row from set values,
 * stored values or insert defaults, and compares it column by column with the stored row. Stored
 * rows come from a cache. Load fills that cache in one pass and makes it final. Without Load, Find
 * fetches rows one by one. Remember keeps the cache and the group index in step after each write.
 */
#include "store/Tavo.PDV.MergeTable.h"

#include "framework/Tavo.Exceptions.h"

#include <QStringList>

namespace tavo {
namespace {

// An invalid QVariant and a typed null both count as null, so the two compare equal.
bool IsNull(const QVariant& value) { return !value.isValid() || value.isNull(); }

// Only these two types count as numbers here. Any other numeric type falls through to the
// type-and-text comparison below.
bool IsNumber(const QVariant& value)
{
    return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double;
}

// A null or non-numeric value converts to 0.
qint64 KeyOf(const QVariant& value) { return value.toLongLong(); }

// Two values already in their stored forms.
bool SameStoredForm(const QVariant& a, const QVariant& b)
{
    // Null equals only null, so a stored null and a wanted 0 or empty text differ and lead to an
    // update.
    if (IsNull(a) || IsNull(b))
        return IsNull(a) && IsNull(b);
    if (IsNumber(a) && IsNumber(b)) {
        // A column of numeric affinity keeps a whole amount as an integer.
        if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong)
            return a.toLongLong() == b.toLongLong();
        // A mixed pair compares as doubles: a stored integer 5 and a wanted 5.0 are equal, so no
        // update is written. Two integers are compared exactly above, so keys beyond double
        // precision stay distinct.
        return a.toDouble() == b.toDouble();
    }
    // A text "5" and an integer 5 differ by type and are rewritten.
    if (a.typeId() != b.typeId())
        return false;
    // Byte arrays compare byte by byte; everything else compares by its text form.
    return a.typeId() == QMetaType::QByteArray ? a.toByteArray() == b.toByteArray() : a.toString() == b.toString();
}

} // namespace

// An unknown column name throws before any write. Setting an invalid QVariant still marks the
// column as set, so it stores null rather than keeping the stored value.
void TPDVMergeTable::Row::Set(const QString& column, QVariant value)
{
    const auto found = m_table->m_index.constFind(column);
    if (found == m_table->m_index.cend())
        throw ETavoBaseDAOException(QStringLiteral("O campo %1 não existe em %2!").arg(column, m_table->m_table));
    m_values[*found] = std::move(value);
}

// The key column goes first and is always required, with no insert default. The other columns
// follow in record-set order.
TPDVMergeTable::TPDVMergeTable(sql::Connection& connection, const TTavoRecordSet& recordSet,
                               const TTavoRow& insertDefaults, const QString& groupColumn)
    : m_connection(connection), m_table(recordSet.Table())
{
    const TTavoField* key = recordSet.KeyField();
    if (!key)
        throw ETavoBaseDAOException(QStringLiteral("Nenhum campo foi definido como chave em seu DataSet!"));
    m_columns.push_back({key->name, true, {}});
    for (const TTavoField& field : recordSet.Fields())
        if (&field != key)
            m_columns.push_back({field.name, field.required, insertDefaults.Value(field.name)});

    QStringList names;
    QStringList marks;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        m_index.insert(m_columns[i].name, i);
        names << m_columns[i].name;
        marks << QStringLiteral("?");
        // A group column that is empty or not found leaves m_groupColumn at -1.
        if (m_columns[i].name == groupColumn)
            m_groupColumn = static_cast<int>(i);
    }
    // Built once with every column, in m_columns order; Save binds wanted[i] to placeholder i + 1.
    m_insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(m_table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

QString TPDVMergeTable::SelectList() const
{
    QStringList names;
    for (const Column& column : m_columns)
        names << column.name;
    return names.join(QStringLiteral(", "));
}

// Refills the cache from scratch. Once m_loaded is set, Find treats any key missing from m_rows as
// absent from the table.
void TPDVMergeTable::Load()
{
    m_rows.clear();
    m_groups.clear();
    sql::CachedStatement statement = m_connection.cached(QStringLiteral("SELECT %1 FROM %2").arg(SelectList(), m_table));
    const int count = static_cast<int>(m_columns.size());
    while (statement->step()) {
        Stored values;
        values.reserve(m_columns.size());
        for (int i = 0; i < count; ++i)
            values.push_back(statement->value(i));
        const qint64 key = KeyOf(values[0]);
        if (m_groupColumn >= 0)
            m_groups[KeyOf(values[static_cast<std::size_t>(m_groupColumn)])].insert(key);
        m_rows.emplace(key, std::move(values));
    }
    m_loaded = true;
}

// Without Load, a miss costs one keyed SELECT. A key not found is not cached, so asking again
// queries again.
const TPDVMergeTable::Stored* TPDVMergeTable::Find(qint64 key)
{
    const auto found = m_rows.find(key);
    if (found != m_rows.end())
        return &found->second;
    if (m_loaded)
        return nullptr;
    sql::CachedStatement statement =
        m_connection.cached(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(SelectList(), m_table, m_columns[0].name));
    statement->bind(1, key);
    if (!statement->step())
        return nullptr;
    Stored values;
    for (int i = 0; i < static_cast<int>(m_columns.size()); ++i)
        values.push_back(statement->value(i));
    return &m_rows.emplace(key, std::move(values)).first->second;
}

// The group index is kept only for loaded tables. Example: row 7 moving from group 3 to group 4
// leaves m_groups[3] and joins m_groups[4].
void TPDVMergeTable::Remember(qint64 key, Stored values)
{
    if (m_loaded && m_groupColumn >= 0) {
        const auto index = static_cast<std::size_t>(m_groupColumn);
        const auto old = m_rows.find(key);
        if (old != m_rows.end())
            m_groups[KeyOf(old->second[index])].remove(key);
        m_groups[KeyOf(values[index])].insert(key);
    }
    m_rows[key] = std::move(values);
}

bool TPDVMergeTable::Save(const Row& row)
{
    // A missing or null key throws before anything is read or written.
    const std::optional<QVariant>& keyValue = row.Value(0);
    if (!keyValue || IsNull(*keyValue))
        throw ETavoBaseDAOException(QStringLiteral("O campo %1 deve ser informado!").arg(m_columns[0].name));
    const qint64 key = KeyOf(*keyValue);
    const Stored* stored = Find(key);

    // The row as it is to be stored, in stored forms.
    Stored wanted;
    wanted.reserve(m_columns.size());
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const std::optional<QVariant>& value = row.Value(i);
        // Precedence is: the value set on the row, else the stored value, else the insert default.
        // An unset column on an existing row therefore keeps what is stored.
        wanted.push_back(value ? sql::storedValue(*value)
                         : stored ? (*stored)[i]
                                  : sql::storedValue(m_columns[i].insertDefault));
        // Checked after filling, so a required column left unset passes when its stored value is
        // not null. A failure throws before any statement runs.
        if (m_columns[i].required && IsNull(wanted.back()))
            throw ETavoBaseDAOException(QStringLiteral("O campo %1 deve ser informado!").arg(m_columns[i].name));
    }

    if (!stored) {
        sql::CachedStatement insert = m_connection.cached(m_insertSql);
        for (std::size_t i = 0; i < wanted.size(); ++i)
            insert->bind(static_cast<int>(i) + 1, wanted[i]);
        insert->exec();
    } else {
        QStringList assignments;
        QVariantList values;
        // Starts at 1 because the key is never updated; it is the WHERE value.
        for (std::size_t i = 1; i < m_columns.size(); ++i) {
            if (SameStoredForm((*stored)[i], wanted[i]))
                continue;
            assignments << m_columns[i].name + QStringLiteral(" = ?");
            values << wanted[i];
        }
        // Nothing differs: nothing is written, and neither m_writes nor the cache changes.
        if (assignments.isEmpty())
            return false;
        // The key is bound last, to match the placeholder of the WHERE.
        values << key;
        m_connection.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                              .arg(m_table, assignments.join(QStringLiteral(", ")), m_columns[0].name),
                          values);
    }
    ++m_writes;
    Remember(key, std::move(wanted));
    return true;
}

// The DELETE runs and is counted even when no row has that key.
void TPDVMergeTable::Delete(qint64 key)
{
    m_connection.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(m_table, m_columns[0].name), {key});
    ++m_writes;
    const auto found = m_rows.find(key);
    if (found != m_rows.end()) {
        if (m_loaded && m_groupColumn >= 0)
            m_groups[KeyOf(found->second[static_cast<std::size_t>(m_groupColumn)])].remove(key);
        m_rows.erase(found);
    }
}

// For a loaded table the answer comes from the index that Save and Delete keep current. Otherwise
// the stored rows are queried.
QSet<qint64> TPDVMergeTable::Members(qint64 group)
{
    if (m_loaded && m_groupColumn >= 0) {
        const auto found = m_groups.find(group);
        return found == m_groups.end() ? QSet<qint64>() : found->second;
    }
    QSet<qint64> keys;
    sql::CachedStatement statement = m_connection.cached(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
            .arg(m_columns[0].name, m_table, m_columns[static_cast<std::size_t>(m_groupColumn)].name));
    statement->bind(1, group);
    while (statement->step())
        keys.insert(statement->value(0).toLongLong());
    return keys;
}

} // namespace tavo
