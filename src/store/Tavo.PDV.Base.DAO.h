#pragma once

#include "framework/Tavo.Base.DAO.h"

#include <QList>
#include <vector>
#include <mutex>

namespace tavo {

// Base of the terminal's data modules: they work on the calling thread's
// connection to the local database, and new rows get their key and defaults
// from the table's insert defaults.
class TPDVBaseDAO : public TTavoBaseDAO {
public:
    sql::Connection* GetConnection() override;
    void AfterInsert(TTavoRecordSet& recordSet, TTavoRow& row) override;

    // Marks exactly the rows `ids` of `table` as sent (`flagColumn` = `sent`),
    // in one transaction. Only rows selected before a delivery that succeeded
    // are ever passed here, so a row recorded during the delivery stays pending.
    void MarkAsSent(const QString& table, const QString& keyColumn, const QString& flagColumn, const QVariant& sent,
                    const QList<qint64>& ids);
};

// Where a table keeps its sent mark.
struct TSentMark {
    QString table;
    QString keyColumn;
    QString flagColumn;
    QVariant sent;
};

// The upload pattern: one wire record per pending row, in row order, one
// delivery of the whole list, and only after it succeeded the same rows marked
// as sent. Nothing pending: nothing is delivered.
template <class Record, class ToRecord, class Deliver>
void UploadPendingRows(TPDVBaseDAO& dao, const TTavoRecordSet& pending, const TSentMark& mark, ToRecord toRecord,
                       Deliver deliver)
{
    if (pending.IsEmpty())
        return;
    std::vector<Record> list;
    QList<qint64> ids;
    for (const TTavoRow& row : pending.Rows()) {
        list.push_back(toRecord(row));
        ids << row.AsInt64(mark.keyColumn);
    }
    deliver(list);
    dao.MarkAsSent(mark.table, mark.keyColumn, mark.flagColumn, mark.sent, ids);
}

// Serialises the uploads of one kind of row (sales, cash, reprints) across
// threads: an upload sends what is pending when it starts, so two uploads
// running at once would send the same rows twice.
enum class TUploadKind { Vendas, Caixas, Reimpressoes };
std::mutex& UploadMutex(TUploadKind kind);

// Key and defaults of a row created on the terminal, one place per table:
// VENDA, CAIXA, CAIXA_CONTROLE, INGRESSO_REIMPRESSAO, PROMOTER. The key is the
// largest key of the table plus one, read inside the writer's transaction.
// Tables whose rows come from the server are left untouched.
void ApplyInsertDefaults(sql::Connection& connection, const QString& table, TTavoRow& row);

// Global identifier of a cash control: lower-case hexadecimal MD5 of the text
// form of a new GUID (32 characters).
QString NewControleId();

} // namespace tavo
