/*
 * Runs a record set's select through the owning DAO's server connection and copies every returned
 * row into memory, then tracks a current row and a Closed/Browse/Insert/Edit state. Insert appends
 * a row keyed from the sequence and calls the owner's AfterInsert; Edit snapshots the current row.
 * Post turns the pending row into a bound INSERT or UPDATE, and Cancel undoes it. The DAO owns its
 * record sets and each set holds a reference back to it, so a set must not outlive its DAO.
 */
#include "server/Tavo.Server.Base.DAO.h"

#include <QSqlRecord>

namespace tavo {

// ----------------------------------------------------------- TServerRecordSet

TServerRecordSet::TServerRecordSet(TServerBaseDAO& owner, Definition definition)
    : m_owner(owner), m_definition(std::move(definition))
{
}

void TServerRecordSet::Open(const QString& condition, const QVariantList& values, const QString& orderBy)
{
    // The condition and order are appended verbatim, and values bind in order to its "?" marks:
    // Open("V_ID = ?", {7}) runs "... WHERE V_ID = ?" with 7.
    QString text = m_definition.selectSql;
    if (!condition.isEmpty())
        text += QStringLiteral(" WHERE ") + condition;
    if (!orderBy.isEmpty())
        text += QStringLiteral(" ORDER BY ") + orderBy;

    QSqlQuery query = m_owner.GetServerConnection().Execute(text, values);
    std::vector<TTavoRow> rows;
    while (query.next()) {
        const QSqlRecord record = query.record();
        TTavoRow row;
        for (int i = 0; i < record.count(); ++i)
            row.Set(record.fieldName(i), query.isNull(i) ? QVariant() : query.value(i));
        rows.push_back(std::move(row));
    }
    // Rows are gathered locally, so if Execute throws, the previous rows, current row and state
    // stay as they were.
    m_rows = std::move(rows);
    m_current = m_rows.empty() ? -1 : 0;
    m_state = State::Browse;
}

void TServerRecordSet::Close()
{
    m_rows.clear();
    m_current = -1;
    m_state = State::Closed;
}

TTavoRow& TServerRecordSet::Current()
{
    if (!HasCurrent())
        throw EServerBaseDAOException(QStringLiteral("O conjunto de dados %1 não tem registro atual.").arg(Name()));
    return m_rows[static_cast<size_t>(m_current)];
}

TTavoRow& TServerRecordSet::Insert()
{
    if (!Active())
        throw EServerBaseDAOException(QStringLiteral("O conjunto de dados %1 não está aberto.").arg(Name()));
    if (m_state == State::Insert || m_state == State::Edit)
        throw EServerBaseDAOException(
            QStringLiteral("O conjunto de dados %1 tem uma alteração pendente.").arg(Name()));

    TTavoRow row;
    // Without a sequence the key is not set here; Write still binds row.Value(key) unless
    // AfterInsert or the caller filled it.
    if (!m_definition.sequence.isEmpty()) {
        const QVariant key = m_owner.GetServerConnection().Scalar(
            QStringLiteral("SELECT NEXT VALUE FOR %1 FROM RDB$DATABASE").arg(m_definition.sequence));
        row.Set(m_definition.keyColumn, key.toLongLong());
    }
    m_rows.push_back(std::move(row));
    // The appended row is last, so it becomes current.
    m_current = RecordCount() - 1;
    m_state = State::Insert;
    m_owner.AfterInsert(*this, m_rows.back());
    return m_rows.back();
}

void TServerRecordSet::Edit()
{
    // Current throws when there is no current row, so Edit on an empty set fails before any state
    // changes.
    TTavoRow& row = Current();
    // A repeated Edit keeps the first snapshot, so Cancel restores the row as it was before the
    // first Edit.
    if (m_state == State::Insert || m_state == State::Edit)
        return;
    m_editBackup = row;
    m_state = State::Edit;
}

bool TServerRecordSet::Post()
{
    if (m_state != State::Insert && m_state != State::Edit)
        throw EServerBaseDAOException(
            QStringLiteral("O conjunto de dados %1 não está em inclusão nem em edição.").arg(Name()));
    TTavoRow& row = Current();
    TServerConnection& connection = m_owner.GetServerConnection();

    QStringList columns;
    QVariantList values;
    // Only listed columns the row holds are written; joined columns from the select never reach
    // the table.
    for (const QString& column : m_definition.writtenColumns) {
        if (row.Has(column)) {
            columns << column;
            values << row.Value(column);
        }
    }

    bool changed = true;
    try {
        changed = Write(connection, row, columns, values);
    } catch (...) {
        // A row the database refused is dropped, as if never inserted or edited.
        Cancel();
        throw;
    }
    m_state = State::Browse;
    return changed;
}

bool TServerRecordSet::Write(TServerConnection& connection, const TTavoRow& row, QStringList columns,
                             QVariantList values)
{
    const QString& key = m_definition.keyColumn;
    bool changed = true;
    if (m_state == State::Insert) {
        // With written columns A and B present, this gives "INSERT INTO T (KEY, A, B) VALUES (?,
        // ?, ?)".
        columns.prepend(key);
        values.prepend(row.Value(key));
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        connection.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(m_definition.table, columns.join(QStringLiteral(", ")),
                                    marks.join(QStringLiteral(", "))),
                           values);
    } else if (!columns.isEmpty()) {
        // An edit with no written columns present runs no statement and reports true.
        QStringList assignments;
        for (const QString& column : columns)
            assignments << column + QStringLiteral(" = ?");
        QString text = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                           .arg(m_definition.table, assignments.join(QStringLiteral(", ")), key);
        if (!m_definition.updateGuard.isEmpty())
            text += QStringLiteral(" AND (%1)").arg(m_definition.updateGuard);
        // The key is bound last, after the SET values, and taken from the snapshot, so an edit
        // that changed the key still targets the original row.
        values << m_editBackup.Value(key);
        QSqlQuery query = connection.Execute(text, values);
        changed = query.numRowsAffected() > 0;
    }
    return changed;
}

void TServerRecordSet::Cancel()
{
    if (m_state == State::Insert) {
        // After dropping the inserted row, the first row becomes current, not the one current
        // before Insert.
        m_rows.erase(m_rows.begin() + m_current);
        m_current = m_rows.empty() ? -1 : 0;
    } else if (m_state == State::Edit) {
        Current() = m_editBackup;
    }
    // Cancel in Browse changes nothing, and a closed set stays closed.
    if (m_state != State::Closed)
        m_state = State::Browse;
}

// ------------------------------------------------------------- TServerBaseDAO

TServerBaseDAO::TServerBaseDAO(TServerConnection* connection)
    : m_connection(connection ? connection : &TServerConnection::Instance())
{
}

// A condition no row meets, so the set opens active but empty.
void TServerBaseDAO::OpenEmpty(TServerRecordSet& recordSet) { recordSet.Open(QStringLiteral("1 = 0")); }

void TServerBaseDAO::AfterInsert(TServerRecordSet&, TTavoRow&) {}

TServerRecordSet& TServerBaseDAO::AddServerRecordSet(TServerRecordSet::Definition definition)
{
    // Each set is held by unique_ptr, so the returned reference stays valid as the vector grows.
    m_serverRecordSets.push_back(std::make_unique<TServerRecordSet>(*this, std::move(definition)));
    return *m_serverRecordSets.back();
}

} // namespace tavo
