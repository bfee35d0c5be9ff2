#pragma once

#include "framework/Tavo.Base.DAO.h"
#include "store/Tavo.PDV.MergeTable.h"
#include "store/Tavo.PDV.Outbox.h"
#include "web/Tavo.Web.DeliveryKey.h"

#include <mutex>
#include <optional>
#include <vector>

namespace tavo {

// Base of the terminal's data modules: they work on the calling thread's
// connection to the local database, and new rows get their key and defaults
// from the table's insert defaults.
class TPDVBaseDAO : public TTavoBaseDAO {
public:
    sql::Connection* GetConnection() override;
    void AfterInsert(TTavoRecordSet& recordSet, TTavoRow& row) override;

    // A merge table over the columns of one of this module's record sets of
    // downloaded rows, whose new rows start with the set's insert defaults.
    TPDVMergeTable MergeTable(TTavoRecordSet& recordSet, const QString& groupColumn = {});
};

// The upload pattern, page by page through the outbox (store/Tavo.PDV.Outbox.h):
// an entry left unfinished by an earlier run goes first, unchanged; then pages
// of the rows waiting when the upload started. For each page: one wire record
// per row, in key order (read through `rows`, a record set over the kind's
// table), one delivery of the list carrying the page's key (web: the
// "Idempotency-Key" header; venue: the recorded delivery key), and only after
// it succeeded the page's rows marked sent. A failed delivery raises and
// leaves its page, and every later one, waiting, except a refusal for the
// rows' content (TPDVOutbox::Refused): the refused row is set aside. Nothing waiting: nothing is
// delivered. Memory stays bounded by the page size whatever is waiting.
template <class Record, class ToRecord, class Deliver>
void UploadPendingRows(TPDVBaseDAO& dao, TTavoRecordSet& rows, const TPendingRows& kind, ToRecord toRecord,
                       Deliver deliver)
{
    TPDVOutbox outbox(dao.Connection());
    const qint64 upTo = outbox.LastPendingKey(kind);
    std::optional<TOutboxEntry> entry = outbox.Unfinished(kind);
    if (!entry)
        entry = outbox.RecordPage(kind, upTo);
    while (entry) {
        rows.Open(TPDVOutbox::RowsCondition(kind), {entry->id}, kind.keyColumn);
        std::vector<Record> list;
        list.reserve(static_cast<size_t>(rows.RecordCount()));
        for (const TTavoRow& row : rows.Rows())
            list.push_back(toRecord(row));
        rows.Close();
        if (!list.empty()) {
            TDeliveryKeyScope scope(entry->key);
            try {
                deliver(list);
            } catch (const std::exception& e) {
                if (!IsContentRefusal(e))
                    throw;
                // Refused for what a row holds: that row is set aside and
                // the others go on.
                entry = outbox.Refused(kind, *entry, messageOf(e), upTo);
                continue;
            }
        }
        entry = outbox.Finish(kind, *entry, upTo);
    }
}

// Serialises the uploads of one kind of row (sales, cash, reprints) across
// threads. The outbox alone already keeps two uploads from sending different
// pages with the same rows (the second delivers the first one's unfinished
// entry, under its key), but both would then deliver that entry at the same
// moment: one key twice in flight at the service, one page twice in the venue
// database's queue. With the lock a kind has one delivery at a time; the
// outbox covers what a lock cannot, a crash or an answer that never came.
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
