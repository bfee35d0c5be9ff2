#pragma once

#include "framework/Tavo.Base.DAO.h"

namespace tavo {

// Base of the terminal's data modules: they work on the calling thread's
// connection to the local database, and new rows get their key and defaults
// from the table's insert defaults.
class TPDVBaseDAO : public TTavoBaseDAO {
public:
    sql::Connection* GetConnection() override;
    void AfterInsert(TTavoRecordSet& recordSet, TTavoRow& row) override;
};

// Key and defaults of a row created on the terminal, one place per table:
// VENDA, CAIXA, CAIXA_CONTROLE, INGRESSO_REIMPRESSAO, PROMOTER. The key is the
// largest key of the table plus one, read inside the writer's transaction.
// Tables whose rows come from the server are left untouched.
void ApplyInsertDefaults(sql::Connection& connection, const QString& table, TTavoRow& row);

// Global identifier of a cash control: lower-case hexadecimal MD5 of the text
// form of a new GUID (32 characters).
QString NewControleId();

} // namespace tavo
