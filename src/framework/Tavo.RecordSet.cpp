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

bool TTavoRow::IsNull(const QString& column) const
{
    const QVariant value = m_values.value(column);
    return !value.isValid() || value.isNull();
}

QString TTavoRow::AsString(const QString& column) const
{
    return IsNull(column) ? QString() : m_values.value(column).toString();
}

qint64 TTavoRow::AsInt64(const QString& column) const
{
    return IsNull(column) ? 0 : m_values.value(column).toLongLong();
}

bool TTavoRow::AsBoolean(const QString& column) const
{
    if (IsNull(column))
        return false;
    const QVariant value = m_values.value(column);
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed().toLower();
        return text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("s");
    }
    return value.toLongLong() != 0;
}

Currency TTavoRow::AsCurrency(const QString& column) const { return Currency::fromVariant(m_values.value(column)); }

QDate TTavoRow::AsDate(const QString& column) const
{
    const QVariant value = m_values.value(column);
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return StoredTextToDate(AsString(column));
}

QTime TTavoRow::AsTime(const QString& column) const
{
    const QVariant value = m_values.value(column);
    if (value.typeId() == QMetaType::QTime)
        return value.toTime();
    return StoredTextToTime(AsString(column));
}

QDateTime TTavoRow::AsDateTime(const QString& column) const
{
    const QVariant value = m_values.value(column);
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    return StoredTextToDateTime(AsString(column));
}

namespace {

bool IsNumber(const QVariant& value)
{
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
    if (left.isNull() || right.isNull())
        return left.isNull() && right.isNull();
    if (IsNumber(left) && IsNumber(right))
        return left.typeId() == QMetaType::LongLong && right.typeId() == QMetaType::LongLong
                   ? left.toLongLong() == right.toLongLong()
                   : left.toDouble() == right.toDouble();
    return left.typeId() == right.typeId() && left == right;
}

// ------------------------------------------------------------- TTavoRecordSet

TTavoRecordSet::TTavoRecordSet(TTavoBaseDAO& owner, QString name, QString table, std::vector<TTavoField> fields)
    : m_owner(owner), m_name(std::move(name)), m_table(std::move(table)), m_fields(std::move(fields))
{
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
    return QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), m_table);
}

sql::Connection& TTavoRecordSet::Connection() const { return m_owner.Connection(); }

void TTavoRecordSet::Open(const QString& condition, const QVariantList& values, const QString& orderBy)
{
    QString text = BaseSql();
    if (!condition.isEmpty())
        text += QStringLiteral(" WHERE ") + condition;
    if (!orderBy.isEmpty())
        text += QStringLiteral(" ORDER BY ") + orderBy;
    OpenSql(text, values);
}

void TTavoRecordSet::OpenSql(const QString& sqlText, const QVariantList& values)
{
    std::vector<QVariantMap> fetched = Connection().rows(sqlText, values);
    m_rows.clear();
    m_rows.reserve(fetched.size());
    for (auto& values_ : fetched)
        m_rows.emplace_back(std::move(values_));
    m_current = 0;
    m_state = State::Browse;
}

void TTavoRecordSet::Close()
{
    m_rows.clear();
    m_current = -1;
    m_state = State::Closed;
}

TTavoRow& TTavoRecordSet::Current()
{
    if (!HasCurrent())
        throw ETavoBaseDAOException(QStringLiteral("O DataSet %1 não possui registro corrente!").arg(m_name));
    return m_rows[static_cast<size_t>(m_current)];
}

TTavoRow& TTavoRecordSet::Insert()
{
    if (m_state == State::Insert || m_state == State::Edit)
        Post();
    TTavoRow row;
    for (const auto& field : m_fields)
        row.SetNull(field.name);
    m_rows.push_back(row);
    m_current = RecordCount() - 1;
    m_state = State::Insert;
    try {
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
        if (size == sizes.constEnd())
            continue;
        const QVariant value = row.Value(field.name);
        if (value.typeId() != QMetaType::QString)
            continue;
        if (const QString problem = TextProblem(value.toString(), *size); !problem.isEmpty())
            throw ETavoBaseDAOException(ColumnTextMessage(field.name, problem));
    }
}

void TTavoRecordSet::WriteInsert()
{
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
    for (const auto& field : m_fields) {
        if (SameStoredValue(row.Value(field.name), m_editBackup.Value(field.name)))
            continue;
        assignments << field.name + QStringLiteral(" = ?");
        values << row.Value(field.name);
    }
    if (assignments.isEmpty())
        return;
    values << m_editBackup.Value(key.name);
    Connection().exec(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(m_table, assignments.join(QStringLiteral(", ")), key.name),
        values);
}

void TTavoRecordSet::Cancel()
{
    if (m_state == State::Insert) {
        m_rows.erase(m_rows.begin() + m_current);
        m_current = RecordCount() - 1;
    } else if (m_state == State::Edit) {
        Current() = m_editBackup;
    }
    if (m_state != State::Closed)
        m_state = State::Browse;
}

void TTavoRecordSet::Delete()
{
    const TTavoField& key = RequireKey();
    TTavoRow& row = Current();
    Connection().exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(m_table, key.name), {row.Value(key.name)});
    m_rows.erase(m_rows.begin() + m_current);
    if (m_current >= RecordCount())
        m_current = RecordCount() - 1;
    m_state = State::Browse;
}

// -------------------------------------------------------------- TTavoMemTable

TTavoMemTable::TTavoMemTable(QString name, std::vector<TTavoField> fields, QVariantMap defaults)
    : m_name(std::move(name)), m_fields(std::move(fields)), m_defaults(std::move(defaults))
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
    TTavoRow row;
    for (const auto& field : m_fields)
        row.Set(field.name, m_defaults.value(field.name));
    m_rows.push_back(std::move(row));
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
    return const_cast<TTavoMemTable*>(this)->Current();
}

} // namespace tavo
