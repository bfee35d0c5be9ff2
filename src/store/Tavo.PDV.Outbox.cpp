/*
 * Implements the upload outbox. Kind builds each pending-row description, and its condition also
 * skips rows set aside in ENVIO_RECUSA. Record picks a page through PageSql and stores it in
 * ENVIO_ITEM and ENVIO. Finish and Refused each close one entry, then hand back an unfinished
 * entry before recording a new page, all in one transaction. The page size is shared across
 * threads through one atomic.
 */
#include "store/Tavo.PDV.Outbox.h"

#include "framework/Tavo.Clock.h"
#include "store/Tavo.PDV.Database.h"
#include "web/Tavo.Web.Resource.h"

#include <QUuid>
#include <atomic>
#include <utility>
#include <vector>

namespace tavo {
namespace {

// Zero or any negative value means DefaultPageSize.
std::atomic<int> g_pageSize{0};

// A row set aside (refused by the service for its content) no longer waits.
TPendingRows Kind(const char* table, const char* key, const char* flag, const QVariant& sent, const char* condition)
{
    // Example: VENDA with "VEN_ONLINE = 'N'" becomes "VEN_ONLINE = 'N' AND NOT EXISTS (SELECT 1
    // FROM ENVIO_RECUSA WHERE ENR_TIPO = 'VENDA' AND ENR_ID = VEN_ID)".
    return {QString::fromLatin1(table), QString::fromLatin1(key), QString::fromLatin1(flag), sent,
            QStringLiteral("%1 AND NOT EXISTS (SELECT 1 FROM ENVIO_RECUSA WHERE ENR_TIPO = '%2' AND ENR_ID = %3)")
                .arg(QString::fromLatin1(condition), QString::fromLatin1(table), QString::fromLatin1(key))};
}

// The keys of an entry's rows, in key order.
std::vector<qint64> EntryRows(sql::Connection& connection, qint64 entryId)
{
    std::vector<qint64> keys;
    for (const QVariantMap& row : connection.rows(
             QStringLiteral("SELECT ENI_ID FROM ENVIO_ITEM WHERE ENI_ENV_ID = ? ORDER BY ENI_ID"), {entryId}))
        keys.push_back(row.value(QStringLiteral("ENI_ID")).toLongLong());
    return keys;
}

void RemoveEntry(sql::Connection& connection, qint64 entryId)
{
    connection.exec(QStringLiteral("DELETE FROM ENVIO_ITEM WHERE ENI_ENV_ID = ?"), {entryId});
    connection.exec(QStringLiteral("DELETE FROM ENVIO WHERE ENV_ID = ?"), {entryId});
}

} // namespace

const TPendingRows& PendingVendas()
{
    // Each kind is built once, on first use; C++ makes that first initialization thread-safe.
    static const TPendingRows kind = Kind("VENDA", "VEN_ID", "VEN_ONLINE", QStringLiteral("S"), "VEN_ONLINE = 'N'");
    return kind;
}

const TPendingRows& PendingCaixas()
{
    static const TPendingRows kind = Kind("CAIXA", "CAX_ID", "CAX_ONLINE", QStringLiteral("S"), "CAX_ONLINE = 'N'");
    return kind;
}

const TPendingRows& PendingControles()
{
    // An open control is never sent: it goes up after its closing.
    static const TPendingRows kind = Kind("CAIXA_CONTROLE", "CAC_ID", "CAC_ONLINE", QStringLiteral("S"),
                                          "CAC_ONLINE = 'N' AND CAC_DTHR_FECHAMENTO IS NOT NULL");
    return kind;
}

const TPendingRows& PendingReimpressoes()
{
    // Unlike the other kinds, this one marks rows with the integers 0 and 1, not the texts 'N' and
    // 'S'.
    static const TPendingRows kind =
        Kind("INGRESSO_REIMPRESSAO", "IRE_ID", "IRE_ONLINE", 1, "IRE_ONLINE = 0");
    return kind;
}

QString PendingCountSql(const TPendingRows& kind)
{
    // The condition already excludes refused rows, so they are not counted as waiting.
    return QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(kind.table, kind.condition);
}

TPDVOutbox::TPDVOutbox(sql::Connection& connection) : m_connection(connection) {}

int TPDVOutbox::PageSize()
{
    const int size = g_pageSize.load();
    return size > 0 ? size : DefaultPageSize;
}

void TPDVOutbox::SetPageSize(int rows) { g_pageSize.store(rows); }

qint64 TPDVOutbox::LastPendingKey(const TPendingRows& kind)
{
    // Walks the kind's index of waiting rows from its end: one step.
    return m_connection
        .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %1 DESC LIMIT 1")
                    .arg(kind.keyColumn, kind.table, kind.condition))
        .toLongLong();
}

std::optional<TOutboxEntry> TPDVOutbox::Unfinished(const TPendingRows& kind)
{
    const auto rows = m_connection.rows(
        QStringLiteral("SELECT ENV_ID, ENV_CHAVE FROM ENVIO WHERE ENV_TIPO = ? ORDER BY ENV_ID LIMIT 1"), {kind.table});
    if (rows.empty())
        return std::nullopt;
    return TOutboxEntry{rows.front().value(QStringLiteral("ENV_ID")).toLongLong(),
                        rows.front().value(QStringLiteral("ENV_CHAVE")).toString()};
}

std::optional<TOutboxEntry> TPDVOutbox::RecordPage(const TPendingRows& kind, qint64 upTo)
{
    sql::Transaction transaction(m_connection);
    std::optional<TOutboxEntry> entry = Record(kind, upTo);
    transaction.commit();
    return entry;
}

std::optional<TOutboxEntry> TPDVOutbox::Record(const TPendingRows& kind, qint64 upTo)
{
    // With no waiting row, LastPendingKey gives 0, and nothing is recorded.
    if (upTo <= 0)
        return std::nullopt;
    TOutboxEntry entry;
    // The id is taken before the page is chosen. When no row qualifies, neither ENVIO nor
    // ENVIO_ITEM receives anything.
    entry.id = m_connection.nextId(QStringLiteral("ENVIO"), QStringLiteral("ENV_ID"));
    // The page is chosen and recorded by one statement, through the kind's
    // index of waiting rows.
    const int rows = m_connection.exec(QStringLiteral("INSERT INTO ENVIO_ITEM (ENI_ENV_ID, ENI_ID) ") + PageSql(kind),
                                       {entry.id, upTo, PageSize()});
    if (rows == 0)
        return std::nullopt;
    entry.key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_connection.exec(
        QStringLiteral("INSERT INTO ENVIO (ENV_ID, ENV_CHAVE, ENV_TIPO, ENV_DTHR) VALUES (?, ?, ?, ?)"),
        {entry.id, entry.key, kind.table, Clock::now()});
    return entry;
}

QString TPDVOutbox::PageSql(const TPendingRows& kind)
{
    // The condition is parenthesised so the key bound applies to all of it. The first placeholder
    // is selected as a constant: the entry id for each ENVIO_ITEM row.
    return QStringLiteral("SELECT ?, %1 FROM %2 WHERE (%3) AND %1 <= ? ORDER BY %1 LIMIT ?")
        .arg(kind.keyColumn, kind.table, kind.condition);
}

QString TPDVOutbox::RowsCondition(const TPendingRows& kind)
{
    // Reads ENVIO_ITEM, so it works only while the entry's items still exist.
    return QStringLiteral("%1 IN (SELECT ENI_ID FROM ENVIO_ITEM WHERE ENI_ENV_ID = ?)").arg(kind.keyColumn);
}

std::optional<TOutboxEntry> TPDVOutbox::Finish(const TPendingRows& kind, const TOutboxEntry& entry, qint64 upTo)
{
    sql::Transaction transaction(m_connection);
    // Entry ids are reused once an entry is gone: only the entry that still
    // carries this key is finished here.
    if (m_connection.scalar(QStringLiteral("SELECT COUNT(*) FROM ENVIO WHERE ENV_ID = ? AND ENV_CHAVE = ?"),
                            {entry.id, entry.key})
            .toLongLong() > 0) {
        // The rows are marked before RemoveEntry deletes the items that RowsCondition reads. A
        // stale entry whose key no longer matches marks nothing.
        m_connection.exec(
            QStringLiteral("UPDATE %1 SET %2 = ? WHERE ").arg(kind.table, kind.flagColumn) + RowsCondition(kind),
            {kind.sent, entry.id});
        RemoveEntry(m_connection, entry.id);
    }
    // The next page in the same commit: one synced commit per page. Entries
    // split from a refused page go first.
    std::optional<TOutboxEntry> next = Unfinished(kind);
    if (!next)
        next = Record(kind, upTo);
    transaction.commit();
    return next;
}

std::optional<TOutboxEntry> TPDVOutbox::Refused(const TPendingRows& kind, const TOutboxEntry& entry,
                                                const QString& reason, qint64 upTo)
{
    sql::Transaction transaction(m_connection);
    if (m_connection.scalar(QStringLiteral("SELECT COUNT(*) FROM ENVIO WHERE ENV_ID = ? AND ENV_CHAVE = ?"),
                            {entry.id, entry.key})
            .toLongLong() > 0) {
        // The keys are read before the entry is removed, since they are needed for the split or
        // the set-aside below.
        const std::vector<qint64> keys = EntryRows(m_connection, entry.id);
        RemoveEntry(m_connection, entry.id);
        if (keys.size() == 1) {
            // INSERT OR REPLACE lets a row refused again overwrite its earlier reason. The reason
            // is cut to 2000 characters.
            m_connection.exec(QStringLiteral("INSERT OR REPLACE INTO ENVIO_RECUSA (ENR_TIPO, ENR_ID, ENR_MOTIVO, "
                                             "ENR_DTHR) VALUES (?, ?, ?, ?)"),
                              {kind.table, keys.front(), reason.left(2000), Clock::now()});
        } else {
            // The service took nothing of the page: its halves go again, each
            // under a key of its own, the first half first.
            const std::size_t half = keys.size() / 2;
            for (const auto& [from, to] : {std::pair{std::size_t{0}, half}, std::pair{half, keys.size()}}) {
                const qint64 id = m_connection.nextId(QStringLiteral("ENVIO"), QStringLiteral("ENV_ID"));
                for (std::size_t i = from; i < to; ++i)
                    m_connection.exec(QStringLiteral("INSERT INTO ENVIO_ITEM (ENI_ENV_ID, ENI_ID) VALUES (?, ?)"),
                                      {id, keys[i]});
                // Each half's ENVIO row is written before the next nextId call.
                m_connection.exec(
                    QStringLiteral("INSERT INTO ENVIO (ENV_ID, ENV_CHAVE, ENV_TIPO, ENV_DTHR) VALUES (?, ?, ?, ?)"),
                    {id, QUuid::createUuid().toString(QUuid::WithoutBraces), kind.table, Clock::now()});
            }
        }
    }
    std::optional<TOutboxEntry> next = Unfinished(kind);
    if (!next)
        next = Record(kind, upTo);
    transaction.commit();
    return next;
}

bool IsContentRefusal(const std::exception& failure)
{
    // Decided by exception type alone: any ETavoWebRefused, or a type derived from it, counts.
    return dynamic_cast<const ETavoWebRefused*>(&failure) != nullptr;
}

TRefusedRows RefusedRows()
{
    sql::Connection& connection = TPDVDatabase::Connection();
    TRefusedRows refused;
    // Uses the shared database connection, not an outbox's connection.
    refused.count = connection.scalar(QStringLiteral("SELECT COUNT(*) FROM ENVIO_RECUSA")).toInt();
    if (refused.count > 0)
        refused.lastReason = connection
                                 .scalar(QStringLiteral("SELECT ENR_MOTIVO FROM ENVIO_RECUSA ORDER BY ENR_DTHR DESC, "
                                                        "ENR_ID DESC LIMIT 1"))
                                 .toString();
    return refused;
}

} // namespace tavo
