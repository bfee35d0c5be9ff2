#pragma once

#include "framework/Tavo.Sql.h"

#include <QString>
#include <QVariant>
#include <exception>
#include <optional>

namespace tavo {

// A kind of row the terminal uploads: where it keeps its sent mark and which
// of its rows still wait to be sent. The kind's name in the outbox is its
// table's name.
struct TPendingRows {
    QString table;
    QString keyColumn;
    QString flagColumn;
    QVariant sent;     // the mark of a sent row
    QString condition; // the rows still to be sent
};

const TPendingRows& PendingVendas();       // VENDA, VEN_ONLINE = 'N'
const TPendingRows& PendingCaixas();       // CAIXA, CAX_ONLINE = 'N'
const TPendingRows& PendingControles();    // CAIXA_CONTROLE, CAC_ONLINE = 'N' and closed
const TPendingRows& PendingReimpressoes(); // INGRESSO_REIMPRESSAO, IRE_ONLINE = 0

// "SELECT COUNT(*)" of the rows of `kind` waiting to be sent; it walks only
// the partial index of the waiting rows.
QString PendingCountSql(const TPendingRows& kind);

// Rows the service refused for their content, set aside (table
// ENVIO_RECUSA): how many, and the reason of the latest.
struct TRefusedRows {
    int count = 0;
    QString lastReason;
};
TRefusedRows RefusedRows();

// Whether a delivery failed because the service refused the rows for their
// content: a status of 4xx other than 401 (no permission), 404 and 409.
bool IsContentRefusal(const std::exception& failure);

// One page of rows recorded in the outbox: its entry and the random key it is
// delivered with, every time it is delivered.
struct TOutboxEntry {
    qint64 id = 0;
    QString key;
};

// The outbox of uploads (tables ENVIO and ENVIO_ITEM). Rows go up in pages of
// a bounded size: a page is selected and recorded here (a new random delivery
// key, its kind, the keys of its rows) in one transaction, delivered with its
// key, and only after the delivery succeeded are its rows marked sent and its
// entry removed, again in one transaction (the one that records the next
// page). An entry left behind by a crash or by an answer that never came is
// delivered again first, with the same key and exactly the same rows, so that
// a service that honours the key takes every page once. Works on the calling
// thread's connection.
class TPDVOutbox {
public:
    static constexpr int DefaultPageSize = 1000;

    explicit TPDVOutbox(sql::Connection& connection);

    // Largest key among the rows of `kind` waiting now; 0 when none. An upload
    // stops there, so that rows recorded while it runs wait for the next one.
    qint64 LastPendingKey(const TPendingRows& kind);

    // The entry of `kind` that was recorded but never finished, if any.
    std::optional<TOutboxEntry> Unfinished(const TPendingRows& kind);

    // Selects the next page of waiting rows of `kind` (keys up to `upTo`, in
    // key order, at most PageSize()) and records it under a new random key,
    // in one transaction. Nothing when no such row waits.
    std::optional<TOutboxEntry> RecordPage(const TPendingRows& kind, qint64 upTo);

    // Condition on the kind's table (one bound value: the entry's id) that
    // selects exactly the rows of an entry.
    static QString RowsCondition(const TPendingRows& kind);
    // The selection of a page: the keys of the waiting rows of `kind` up to a
    // key (second bound value), in key order, at most a number of rows (third
    // bound value); the first bound value is selected as it is (the entry).
    static QString PageSql(const TPendingRows& kind);

    // After a successful delivery: marks the entry's rows sent, removes the
    // entry and records the next page of rows up to `upTo` (as RecordPage),
    // in one transaction; answers the next page, if any.
    std::optional<TOutboxEntry> Finish(const TPendingRows& kind, const TOutboxEntry& entry, qint64 upTo);

    // The service refused the entry for its content (a 4xx status other than
    // 401, 404 and 409: it stored nothing of it). A single row is set aside
    // with `reason` and no longer waits; a larger page is split into halves,
    // each a new entry with a key of its own, so that the refused row is
    // found and the others go up. Answers what to deliver next (as Finish).
    std::optional<TOutboxEntry> Refused(const TPendingRows& kind, const TOutboxEntry& entry, const QString& reason,
                                        qint64 upTo);

    // Rows per page; tests may shrink it (0 restores the default).
    static int PageSize();
    static void SetPageSize(int rows);

private:
    // RecordPage inside the caller's transaction.
    std::optional<TOutboxEntry> Record(const TPendingRows& kind, qint64 upTo);

    sql::Connection& m_connection;
};

} // namespace tavo
