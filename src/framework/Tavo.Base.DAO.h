#pragma once

#include "framework/Tavo.Interception.h"
#include "framework/Tavo.RecordSet.h"

#include <memory>
#include <vector>

namespace tavo {

// Base of every data module: owns the record sets of one entity, attaches them
// to the connection of its family and offers the record-set operations every
// data module shares. Registered with the interception service for its life.
class TTavoBaseDAO {
public:
    TTavoBaseDAO();
    virtual ~TTavoBaseDAO();
    TTavoBaseDAO(const TTavoBaseDAO&) = delete;
    TTavoBaseDAO& operator=(const TTavoBaseDAO&) = delete;

    // The connection this module works on; the base has none.
    virtual sql::Connection* GetConnection() { return nullptr; }
    // GetConnection, or a failure when the family has no connection.
    sql::Connection& Connection();

    // The record set of that name, or nullptr.
    TTavoRecordSet* RecordSet(const QString& name);

    // Opens the set with its base query (all rows).
    void FetchAll(TTavoRecordSet* recordSet);
    void FetchAll(const QString& recordSetName);
    // Re-opens the set with its base query plus "<key> = id".
    void FilterById(TTavoRecordSet* recordSet, qint64 id);
    void FilterById(const QString& recordSetName, qint64 id);
    // FilterById with 0: an empty, open set ready for inserting.
    void OpenEmpty(TTavoRecordSet* recordSet);
    void OpenEmpty(const QString& recordSetName);

    // Rows of a query outside any record set, values bound in order.
    std::vector<TTavoRow> Query(const QString& text, const QVariantList& values = {});

    // Called by a record set right after Insert appended a row.
    virtual void AfterInsert(TTavoRecordSet& recordSet, TTavoRow& row);

protected:
    TTavoRecordSet& AddRecordSet(const QString& name, const QString& table, std::vector<TTavoField> fields);

private:
    TInterceptionRegistration m_registration;
    std::vector<std::unique_ptr<TTavoRecordSet>> m_recordSets;
};

} // namespace tavo
