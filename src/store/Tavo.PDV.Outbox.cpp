#include "store/Tavo.PDV.Outbox.h"

#include "framework/Tavo.Clock.h"

#include <QUuid>
#include <atomic>

namespace tavo {
namespace {

std::atomic<int> g_pageSize{0};

TPendingRows Kind(const char* table, const char* key, const char* flag, const QVariant& sent, const char* condition)
{
    return {QString::fromLatin1(table), QString::fromLatin1(key), QString::fromLatin1(flag), sent,
            QString::fromLatin1(condition)};
}

} // namespace

const TPendingRows& PendingVendas()
{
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
    static const TPendingRows kind =
        Kind("INGRESSO_REIMPRESSAO", "IRE_ID", "IRE_ONLINE", 1, "IRE_ONLINE = 0");
    return kind;
}

QString PendingCountSql(const TPendingRows& kind)
{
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
    if (upTo <= 0)
        return std::nullopt;
    TOutboxEntry entry;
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
    return QStringLiteral("SELECT ?, %1 FROM %2 WHERE (%3) AND %1 <= ? ORDER BY %1 LIMIT ?")
        .arg(kind.keyColumn, kind.table, kind.condition);
}

QString TPDVOutbox::RowsCondition(const TPendingRows& kind)
{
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
        m_connection.exec(
            QStringLiteral("UPDATE %1 SET %2 = ? WHERE ").arg(kind.table, kind.flagColumn) + RowsCondition(kind),
            {kind.sent, entry.id});
        m_connection.exec(QStringLiteral("DELETE FROM ENVIO_ITEM WHERE ENI_ENV_ID = ?"), {entry.id});
        m_connection.exec(QStringLiteral("DELETE FROM ENVIO WHERE ENV_ID = ?"), {entry.id});
    }
    // The next page in the same commit: one synced commit per page.
    std::optional<TOutboxEntry> next = Record(kind, upTo);
    transaction.commit();
    return next;
}

} // namespace tavo
