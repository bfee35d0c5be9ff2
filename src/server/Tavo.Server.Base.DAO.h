#pragma once

#include "framework/Tavo.Base.DAO.h"
#include "server/Tavo.Server.Database.h"

#include <QStringList>
#include <memory>
#include <vector>

namespace tavo {

class TServerBaseDAO;

// A record set on the venue database: a fixed query (joins allowed), the rows
// it last opened, a current row, and the insert/edit/post cycle that writes
// the terminal's own columns of one table back with bound values.
class TServerRecordSet {
public:
    enum class State { Closed, Browse, Insert, Edit };

    struct Definition {
        QString name;            // "Venda"
        QString selectSql;       // "SELECT ... FROM VENDA V LEFT JOIN ..."
        QString table;           // table written by Post
        QString keyColumn;       // key of that table
        QString sequence;        // sequence the key of an inserted row is taken from
        QStringList writtenColumns; // columns Post writes besides the key
        QString updateGuard;     // extra condition of every update (may be empty)
    };

    TServerRecordSet(TServerBaseDAO& owner, Definition definition);

    const QString& Name() const { return m_definition.name; }
    const Definition& GetDefinition() const { return m_definition; }

    // Re-opens the set with its query plus an optional condition and order.
    void Open(const QString& condition = {}, const QVariantList& values = {}, const QString& orderBy = {});
    void Close();

    bool Active() const { return m_state != State::Closed; }
    State GetState() const { return m_state; }
    bool IsEmpty() const { return m_rows.empty(); }
    int RecordCount() const { return static_cast<int>(m_rows.size()); }
    bool HasCurrent() const { return m_current >= 0 && m_current < RecordCount(); }
    TTavoRow& Current();

    // Appends a row whose key is the next value of the set's sequence; the
    // owner's after-insert handler fills its defaults. Post writes it.
    TTavoRow& Insert();
    void Edit();
    // Writes the current row and returns to browsing. Answers false when an
    // update found no row to change (the update guard excluded it).
    bool Post();
    void Cancel();

private:
    bool Write(TServerConnection& connection, const TTavoRow& row, QStringList columns, QVariantList values);

    TServerBaseDAO& m_owner;
    Definition m_definition;
    std::vector<TTavoRow> m_rows;
    int m_current = -1;
    State m_state = State::Closed;
    TTavoRow m_editBackup;
};

// Base of the venue route's data modules: their record sets work on the
// route's connection adapter (the process-wide one unless one is given), not
// on the terminal's local database.
class TServerBaseDAO : public TTavoBaseDAO {
public:
    explicit TServerBaseDAO(TServerConnection* connection = nullptr);

    // The local connection: none for this family.
    sql::Connection* GetConnection() override { return nullptr; }
    TServerConnection& GetServerConnection() { return *m_connection; }

    // The set opened with a condition no row meets, ready for inserting.
    void OpenEmpty(TServerRecordSet& recordSet);

    using TTavoBaseDAO::AfterInsert;
    using TTavoBaseDAO::OpenEmpty;
    // Called by a record set right after Insert appended a row (key filled).
    virtual void AfterInsert(TServerRecordSet& recordSet, TTavoRow& row);

protected:
    TServerRecordSet& AddServerRecordSet(TServerRecordSet::Definition definition);

private:
    TServerConnection* m_connection;
    std::vector<std::unique_ptr<TServerRecordSet>> m_serverRecordSets;
};

} // namespace tavo
