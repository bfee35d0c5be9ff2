#include "framework/Tavo.RecordSet.h"

#include "framework/Tavo.Base.DAO.h"

#include <QStringList>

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
    return QDate::fromString(AsString(column).left(10), QStringLiteral("yyyy-MM-dd"));
}

QTime TTavoRow::AsTime(const QString& column) const
{
    const QVariant value = m_values.value(column);
    if (value.typeId() == QMetaType::QTime)
        return value.toTime();
    const QString text = AsString(column);
    QTime time = QTime::fromString(text.left(8), QStringLiteral("HH:mm:ss"));
    return time.isValid() ? time : QTime::fromString(text, QStringLiteral("HH:mm"));
}

QDateTime TTavoRow::AsDateTime(const QString& column) const
{
    const QVariant value = m_values.value(column);
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    const QString text = AsString(column);
    for (const char* format : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss.zzz",
                               "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime parsed = QDateTime::fromString(text, QString::fromLatin1(format));
        if (parsed.isValid())
            return parsed;
    }
    return {};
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
    m_owner.AfterInsert(*this, m_rows.back());
    return m_rows.back();
}

void TTavoRecordSet::Edit()
{
    m_editBackup = Current();
    m_state = State::Edit;
}

void TTavoRecordSet::Post()
{
    if (m_state != State::Insert && m_state != State::Edit)
        return;
    TTavoRow& row = Current();
    QStringList columns;
    QVariantList values;
    for (const auto& field : m_fields) {
        if (field.required && row.IsNull(field.name))
            throw ETavoBaseDAOException(QStringLiteral("O campo %1 deve ser informado!").arg(field.name));
        columns << field.name;
        values << row.Value(field.name);
    }
    if (m_state == State::Insert) {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        Connection().exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(m_table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                          values);
    } else {
        const TTavoField& key = RequireKey();
        QStringList assignments;
        for (const auto& column : columns)
            assignments << column + QStringLiteral(" = ?");
        values << m_editBackup.Value(key.name);
        Connection().exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                              .arg(m_table, assignments.join(QStringLiteral(", ")), key.name),
                          values);
    }
    m_state = State::Browse;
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

} // namespace tavo
