/*
 * Reads and changes the data behind the point-of-sale reports. It selects the events still listed
 * for reports, collects per event the history texts of the cash credits that sales record, and
 * finds the newest open and newest closed cash control. It also rewrites the report flags of cash,
 * sale and box rows by date. Those flag updates all go through UpdateFlags. UpdateFlags expands
 * each statement template once per table in FlagsRelatorio and runs the whole set inside one
 * RunInTransaction call.
 */
#include "reports/Tavo.PDV.Relatorio.DAO.h"

#include "store/Tavo.PDV.Tabelas.h"

#include "framework/Tavo.Base.BC.h"

namespace tavo {

namespace {

// Each report flag with the moment that dates its row.
struct TFlagRelatorio {
    // Fills the three placeholders of a statement template: table for %1, flag for %2 and moment
    // for %3.
    const char* table;
    const char* flag;
    const char* moment;
};

// Each statement is expanded once per entry, in this order. With two statements that makes six
// executions over CAIXA, VENDA and CAMAROTE.
constexpr TFlagRelatorio FlagsRelatorio[] = {
    {"CAIXA", "CAX_RELATORIO", "CAX_DTHR"},
    {"VENDA", "VEN_RELATORIO", "VEN_DTHR"},
    {"CAMAROTE", "CAM_RELATORIO", "CAM_VENDA_DATAHORA"},
};

using TFlagStatements = std::vector<std::pair<const char*, QVariantList>>;

// Runs, for every flagged table in order, the statements given (table, flag
// and moment columns filled in; the moments themselves always bound), all in
// one transaction.
void UpdateFlags(sql::Connection& connection, const TFlagStatements& statements)
{
    // The whole nested loop runs inside this one call, so every table's statements share one
    // transaction. A failure is reported as EPDVRelatorioDAOException.
    RunInTransaction<EPDVRelatorioDAOException>(connection, [&] {
        // Tables form the outer loop, so one table gets all its statements, in the order given,
        // before the next table starts.
        for (const TFlagRelatorio& f : FlagsRelatorio)
            for (const auto& [text, values] : statements)
                connection.exec(QString::fromLatin1(text)
                                    .arg(QLatin1String(f.table), QLatin1String(f.flag), QLatin1String(f.moment)),
                                values);
    });
}

} // namespace

// FindHistoricosDeVendaPorEvento pairs every ticket description with each of these four kinds.
// Adding or removing a kind changes which cash credits count as sale credits.
QStringList PrecoTipos()
{
    return {QStringLiteral("Normal"), QStringLiteral("Meia"), QStringLiteral("Outro"), QStringLiteral("Cortesia")};
}

// The two parts are joined as upper-cased description, space, and the upper-cased kind in
// parentheses. For example "Pista" with "Meia" gives "PISTA (MEIA)".
QString HistoricoCreditoVenda(const QString& ingDescricao, const QString& vendaTipo)
{
    return ingDescricao.toUpper() + QStringLiteral(" (") + vendaTipo.toUpper() + QStringLiteral(")");
}

TPDVRelatorioDAO::TPDVRelatorioDAO()
{
    // Builds the record set over EVENTO from the event-with-organizer column list plus
    // EVE_RELATORIO. It keeps a pointer to the record set that AddRecordSet returns, which
    // Evento() and FilterEventosRelatorio use.
    m_evento = &AddRecordSet(QStringLiteral("Evento"), QStringLiteral("EVENTO"), TPDVTabelas::Campos(QStringLiteral("EVENTO"), TPDVTabelas::EventoComOrganizador() + std::vector<const char*>{"EVE_RELATORIO"}));
}

void TPDVRelatorioDAO::FilterEventosRelatorio()
{
    // The select list comes from the record set's own fields, so the query returns exactly the
    // columns the record set was built with.
    QStringList columns;
    for (const TTavoField& f : m_evento->Fields())
        columns << f.name;
    // The LEFT JOINs keep events that have no category or no organizer. Their joined columns come
    // back null.
    m_evento->OpenSql(QStringLiteral("SELECT %1 FROM EVENTO "
                                     "LEFT JOIN CATEGORIA ON EVE_CAT_ID = CAT_ID "
                                     "LEFT JOIN ORGANIZADOR ON EVE_ORG_ID = ORG_ID "
                                     "WHERE EVE_SITUACAO IN ('Aberto', 'Cancelado', 'Finalizado') "
                                     "AND EVE_EXCLUIDO = 'N' AND EVE_RELATORIO = 1 "
                                     "ORDER BY EVE_ID DESC")
                          .arg(columns.join(QStringLiteral(", "))));
}

void TPDVRelatorioDAO::UpdateEventoForaDosRelatorios(qint64 pEventoId)
{
    // Only the flag changes. An id that matches no row updates nothing and raises no error.
    Connection().exec(QStringLiteral("UPDATE EVENTO SET EVE_RELATORIO = 0 WHERE EVE_ID = ?"), {pEventoId});
}

QHash<qint64, QSet<QString>> TPDVRelatorioDAO::FindHistoricosDeVendaPorEvento()
{
    // Maps an event id to the set of texts. A QSet collapses texts that repeat.
    QHash<qint64, QSet<QString>> out;
    const QStringList tipos = PrecoTipos();
    // out[...] creates an empty set the first time an event id appears. Each ticket type then adds
    // one text per price kind. An event with ticket types "Pista" and "Vip" gets eight texts,
    // "PISTA (NORMAL)" through "VIP (CORTESIA)".
    for (const auto& row : Connection().rows(QStringLiteral("SELECT ING_EVE_ID, ING_DESCRICAO FROM INGRESSO"))) {
        QSet<QString>& texts = out[row.value(QStringLiteral("ING_EVE_ID")).toLongLong()];
        for (const QString& tipo : tipos)
            texts.insert(HistoricoCreditoVenda(row.value(QStringLiteral("ING_DESCRICAO")).toString(), tipo));
    }
    // Box descriptions are added upper-cased and without a price kind, into the same per-event
    // sets the tickets filled.
    for (const auto& row : Connection().rows(QStringLiteral("SELECT CAM_EVE_ID, CAM_DESCRICAO FROM CAMAROTE")))
        out[row.value(QStringLiteral("CAM_EVE_ID")).toLongLong()].insert(
            row.value(QStringLiteral("CAM_DESCRICAO")).toString().toUpper());
    return out;
}

std::optional<QDateTime> TPDVRelatorioDAO::FindAberturaUltimoControleAberto()
{
    // Chooses the newest control by CAC_ID, not by its opening moment.
    const auto rows = Query(QStringLiteral("SELECT CAC_DTHR_ABERTURA FROM CAIXA_CONTROLE "
                                           "WHERE CAC_DTHR_FECHAMENTO IS NULL ORDER BY CAC_ID DESC LIMIT 1"));
    // No open control at all yields an empty optional rather than an invalid date.
    if (rows.empty())
        return std::nullopt;
    return rows.front().AsDateTime(QStringLiteral("CAC_DTHR_ABERTURA"));
}

std::optional<TPeriodoControle> TPDVRelatorioDAO::FindUltimoControleFechado()
{
    // The newest closed control is again chosen by highest CAC_ID.
    const auto rows = Query(QStringLiteral("SELECT CAC_DTHR_ABERTURA, CAC_DTHR_FECHAMENTO FROM CAIXA_CONTROLE "
                                           "WHERE CAC_DTHR_FECHAMENTO IS NOT NULL ORDER BY CAC_ID DESC LIMIT 1"));
    // When no control was ever closed, the result is an empty optional.
    if (rows.empty())
        return std::nullopt;
    return TPeriodoControle{rows.front().AsDateTime(QStringLiteral("CAC_DTHR_ABERTURA")),
                            rows.front().AsDateTime(QStringLiteral("CAC_DTHR_FECHAMENTO"))};
}

void TPDVRelatorioDAO::UpdateRelatoriosAPartirDe(const QDateTime& pMomento)
{
    // With a moment of 10:00, a row dated 09:59:59 gets flag 0 and one dated exactly 10:00 gets 1.
    // A row whose moment is NULL matches neither comparison and keeps its flag.
    UpdateFlags(Connection(), {{"UPDATE %1 SET %2 = 0 WHERE %3 < ?", {pMomento}},
                               {"UPDATE %1 SET %2 = 1 WHERE %3 >= ?", {pMomento}}});
}

void TPDVRelatorioDAO::UpdateRelatoriosNoPeriodo(const QDateTime& pInicio, const QDateTime& pFim)
{
    // BETWEEN includes both ends, so rows dated exactly at pInicio or pFim return. The second
    // statement clears everything strictly outside. Rows with a NULL moment are touched by
    // neither.
    UpdateFlags(Connection(), {{"UPDATE %1 SET %2 = 1 WHERE %3 BETWEEN ? AND ?", {pInicio, pFim}},
                               {"UPDATE %1 SET %2 = 0 WHERE (%3 < ?) OR (%3 > ?)", {pInicio, pFim}}});
}

} // namespace tavo
