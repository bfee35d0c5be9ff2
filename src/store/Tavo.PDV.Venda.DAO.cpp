/*
 * Stores and reads the point of sale's ticket sales and box sales, and builds the rows that ticket
 * printing and the sales reports use. Two record sets, m_venda and m_camarote, serve editing; most
 * reads go through direct SQL with bound values. Printing state is kept per copy in VENDA_VIA. A
 * copy's job and printer are recorded while it prints and cleared when it is marked printed or
 * released. The sale as a whole is marked printed once all its copies are. printForm and
 * BoxPrintForm give the shared SELECT and joins, which the Find methods finish with their own
 * WHERE and ORDER BY.
 */
#include "store/Tavo.PDV.Venda.DAO.h"

#include "store/Tavo.PDV.Tabelas.h"

#include "store/Tavo.PDV.PontoVenda.BC.h"

#include <QStringList>


namespace tavo {
namespace {

// Gives one row per sale and copy of its ticket type. A type with three INGRESSO_VIA rows gives
// three rows per sale. A type with none gives one row whose IVI_ columns are NULL, and that row
// matches VENDA_VIA copy 0. The printed value is the copy's when it is zero or more, else the
// sale's: a sale of 50 prints 0 for a copy of 0 and 50 for a copy of -1. VEN_VALOR_ORIGINAL keeps
// the sale's own value.
QString printForm(bool withPromoter)
{
    return QStringLiteral(
               "SELECT EVE_ID, EVE_DESCRICAO, EVE_DT_INICIO, EVE_HR_INICIO, EVE_DT_FIM, EVE_HR_FIM, ORG_NOME, "
               "ORG_CABECALHO, EVE_LOGO_CABECALHO AS ORG_LOGO_CABECALHO, EVE_NOME, EVE_LOCAL, EVE_CEP, EVE_ENDERECO, "
               "EVE_BAIRRO, EVE_COMPLEMENTO, EVE_CIDADE, EVE_ENDNRO, EVE_UF, POV_ID, POV_DESCRICAO, ING_ID, "
               "ING_DESCRICAO, ING_TIPO, ING_PASSAPORTE, VEN_ID, VEN_EAN, VEN_TIPO, VEN_DTHR, ") +
           (withPromoter ? QStringLiteral("VEN_PROMOTER_CPF, VEN_PROMOTER_NOME, VEN_PROMOTER_FONE, VEN_PROMOTER_EMAIL, ")
                         : QString()) +
           QStringLiteral(
               "VENDA.VEN_VALOR AS VEN_VALOR_ORIGINAL, "
               "CASE WHEN IVI_VALOR IS NULL THEN VENDA.VEN_VALOR WHEN IVI_VALOR >= 0 THEN IVI_VALOR "
               "ELSE VENDA.VEN_VALOR END AS VEN_VALOR, "
               "CASE WHEN TRIM(COALESCE(IVI_DESCRICAO, '')) = '' THEN ING_DESCRICAO ELSE IVI_DESCRICAO END "
               "AS ING_DESCRICAO_IMPRESSAO, IVI_NUMERO, IVI_DESCRICAO, "
               "CASE WHEN VEN_IMPRESSA = 'S' OR VVI_IMPRESSA = 'S' THEN 'S' ELSE 'N' END AS VIA_IMPRESSA, "
               "VVI_TRABALHO, VVI_IMPRESSORA "
               "FROM VENDA "
               "INNER JOIN EVENTO ON VEN_EVE_ID = EVE_ID "
               "INNER JOIN INGRESSO ON VEN_ING_ID = ING_ID "
               "INNER JOIN PONTO_VENDA ON VEN_POV_ID = POV_ID "
               "INNER JOIN ORGANIZADOR ON EVE_ORG_ID = ORG_ID "
               "LEFT JOIN INGRESSO_VIA ON ING_ID = IVI_ING_ID "
               "LEFT JOIN VENDA_VIA ON VVI_VEN_ID = VEN_ID AND VVI_NUMERO = COALESCE(IVI_NUMERO, 0) ");
}

// Boxes with their event, organizer and copies: one row per box copy, or one row with NULL CAI_
// columns when the box has none. Unlike a sale, a copy's value replaces the box's only when above
// zero, so a copy of 0 prints CAM_VALOR. There is no WHERE here; callers append it.
const char* const BoxPrintForm =
    "SELECT EVE_ID, EVE_DT_INICIO, EVE_HR_INICIO, EVE_DT_FIM, EVE_HR_FIM, EVE_DESCRICAO, EVE_NOME, EVE_LOCAL, "
    "EVE_CEP, EVE_ENDERECO, EVE_BAIRRO, EVE_COMPLEMENTO, EVE_CIDADE, EVE_ENDNRO, EVE_UF, ORG_NOME, ORG_CABECALHO, "
    "EVE_LOGO_CABECALHO AS ORG_LOGO_CABECALHO, CAM_ID, CAM_NUMERO, CAM_DESCRICAO, CAM_VALOR, CAM_VENDA_DATAHORA, "
    "CAM_VENDA_NOME, CAM_VENDA_CPF, CAM_VENDA_EMAIL, CAM_VENDA_TELEFONE, CAI_ID, CAI_NUMERO, CAI_DESCRICAO, "
    "CAI_VALOR, "
    "CASE WHEN CAI_VALOR IS NULL THEN CAM_VALOR WHEN CAI_VALOR > 0 THEN CAI_VALOR ELSE CAM_VALOR END AS VENDA_VALOR, "
    "CASE WHEN TRIM(COALESCE(CAI_DESCRICAO, '')) = '' THEN CAM_DESCRICAO ELSE CAI_DESCRICAO END AS VENDA_DESCRICAO "
    "FROM CAMAROTE "
    "INNER JOIN EVENTO ON CAM_EVE_ID = EVE_ID "
    "INNER JOIN ORGANIZADOR ON EVE_ORG_ID = ORG_ID "
    "LEFT JOIN CAMAROTE_VIA ON CAM_ID = CAI_CAM_ID ";

// "?, ?, ?" for a list of ids, with the ids as bound values.
QString placeholders(const QList<qint64>& ids, QVariantList& values)
{
    // Values are appended to the caller's list, so any value bound before the IN list must already
    // be in it. For ids {4, 7} the text is "?, ?" and 4 and 7 are appended. For no ids the text is
    // NULL, and IN (NULL) matches no row while the SQL stays valid.
    QStringList marks;
    for (qint64 id : ids) {
        marks << QStringLiteral("?");
        values << id;
    }
    return marks.isEmpty() ? QStringLiteral("NULL") : marks.join(QStringLiteral(", "));
}

void addPeriod(QString& text, QVariantList& values, const char* column, const QDateTime& inicio, const QDateTime& fim)
{
    // The filter is added only when both ends are valid; if either is invalid the query has no
    // period limit. BETWEEN includes both ends.
    if (inicio.isValid() && fim.isValid()) {
        text += QStringLiteral(" AND %1 BETWEEN ? AND ?").arg(QString::fromLatin1(column));
        values << sql::toStoredTimestamp(inicio) << sql::toStoredTimestamp(fim);
    }
}

} // namespace

QString BuildVendaEan(qint64 povId, qint64 ingId, qint64 eveId, qint64 venId, const QDateTime& moment)
{
    // The terminal's wall clock, whatever zone the moment was given in (a
    // moment in universal time would otherwise shift the code by the offset).
    const QDateTime local = moment.toLocalTime();
    // Rebuilding the local date and time as universal time makes the seconds count the wall
    // clock's own reading rather than the instant's. Ids and seconds are joined as decimal text
    // with no separators: point 1, ticket 23, event 4, sale 56 and 1000 seconds give "1234561000".
    const QDateTime wallClockAsUtc(local.date(), local.time(), Qt::UTC);
    return QString::number(povId) + QString::number(ingId) + QString::number(eveId) + QString::number(venId) +
           QString::number(wallClockAsUtc.toSecsSinceEpoch());
}

TPDVVendaDAO::TPDVVendaDAO()
{
    // Takes every catalogued VENDA column with its flags.
    m_venda = &AddRecordSet(QStringLiteral("Venda"), QStringLiteral("VENDA"),
                            TPDVTabelas::Campos(QStringLiteral("VENDA")));
    // The sale's box fragment, without CAM_VENDA_PONTO.
    m_camarote = &AddRecordSet(QStringLiteral("Camarote"), QStringLiteral("CAMAROTE"),
                               TPDVTabelas::Campos(QStringLiteral("CAMAROTE"), TPDVTabelas::CamaroteDaVenda()));
}

void TPDVVendaDAO::AfterInsert(TTavoRecordSet& recordSet, TTavoRow& row)
{
    // A box row gets its report flag and returns before the base hook, so the base hook never runs
    // for box rows.
    if (&recordSet == m_camarote) {
        row.Set(QStringLiteral("CAM_RELATORIO"), true);
        return;
    }
    TPDVBaseDAO::AfterInsert(recordSet, row);
    // A sale credited to nobody carries empty promoter texts, never NULL: the
    // sales report groups by them, and NULL and "" would make two groups.
    if (&recordSet == m_venda)
        for (const char* column : {"VEN_PROMOTER_CPF", "VEN_PROMOTER_NOME", "VEN_PROMOTER_FONE", "VEN_PROMOTER_EMAIL"})
            row.Set(QString::fromLatin1(column), QStringLiteral(""));
}

// The rows the upload sends: those not yet online, ordered by VEN_ID.
void TPDVVendaDAO::FilterVendasOffline() { m_venda->Open(QStringLiteral("VEN_ONLINE = 'N'"), {}, QStringLiteral("VEN_ID")); }

void TPDVVendaDAO::FilterCamarotePorId(qint64 id)
{
    FilterById(m_camarote, id);
    // An id with no box throws, so callers can use the row right after this call.
    if (m_camarote->IsEmpty())
        throw Exception(QStringLiteral("Não foi possível localizar o camarote na base de dados do sistema."));
}

void TPDVVendaDAO::UpdateVendaToImpressa(qint64 id)
{
    Connection().exec(QStringLiteral("UPDATE VENDA SET VEN_IMPRESSA = 'S' WHERE VEN_ID = ?"), {id});
}

namespace {

// The copy's row, created not printed when it is not there yet.
void ensureVia(sql::Connection& db, qint64 venId, qint64 numero)
{
    db.exec(QStringLiteral("INSERT OR IGNORE INTO VENDA_VIA (VVI_VEN_ID, VVI_NUMERO, VVI_IMPRESSA) VALUES (?, ?, 'N')"),
            {venId, numero});
}

} // namespace

void TPDVVendaDAO::RegistrarTrabalhoDaVia(qint64 venId, qint64 numero, const QString& impressora, qint64 trabalho)
{
    sql::Connection& db = Connection();
    // Both statements take effect together at commit(); an exception before that point skips the
    // commit.
    sql::Transaction transaction(db);
    // Makes sure the copy row exists, so the UPDATE always has a row to change; a row already
    // there keeps its printed flag.
    ensureVia(db, venId, numero);
    db.exec(QStringLiteral("UPDATE VENDA_VIA SET VVI_TRABALHO = ?, VVI_IMPRESSORA = ? WHERE VVI_VEN_ID = ? AND "
                           "VVI_NUMERO = ?"),
            {trabalho, impressora, venId, numero});
    transaction.commit();
}

void TPDVVendaDAO::UpdateViaToImpressa(qint64 venId, qint64 numero)
{
    sql::Connection& db = Connection();
    sql::Transaction transaction(db);
    ensureVia(db, venId, numero);
    // Marking a copy printed also clears its job and printer, so it drops out of
    // FindViasAguardandoTrabalho. Take a type with copies 1 and 2: printing copy 1 leaves the sale
    // 'N', because copy 2 has no printed row; printing copy 2 then turns it 'S'. VEN_IMPRESSA =
    // 'N' leaves a sale already printed untouched.
    db.exec(QStringLiteral("UPDATE VENDA_VIA SET VVI_IMPRESSA = 'S', VVI_TRABALHO = NULL, VVI_IMPRESSORA = NULL "
                           "WHERE VVI_VEN_ID = ? AND VVI_NUMERO = ?"),
            {venId, numero});
    // Printed once no copy of its ticket type is missing (a type without
    // copies prints one, number 0, which was just marked).
    db.exec(QStringLiteral("UPDATE VENDA SET VEN_IMPRESSA = 'S' WHERE VEN_ID = ? AND VEN_IMPRESSA = 'N' AND NOT EXISTS "
                           "(SELECT 1 FROM INGRESSO_VIA WHERE IVI_ING_ID = VEN_ING_ID AND NOT EXISTS (SELECT 1 FROM "
                           "VENDA_VIA WHERE VVI_VEN_ID = VEN_ID AND VVI_NUMERO = IVI_NUMERO AND VVI_IMPRESSA = 'S')) "
                           "AND (EXISTS (SELECT 1 FROM INGRESSO_VIA WHERE IVI_ING_ID = VEN_ING_ID) OR EXISTS (SELECT 1 "
                           "FROM VENDA_VIA WHERE VVI_VEN_ID = VEN_ID AND VVI_NUMERO = 0 AND VVI_IMPRESSA = 'S'))"),
            {venId});
    transaction.commit();
}

void TPDVVendaDAO::LiberarViaDoTrabalho(qint64 venId, qint64 numero)
{
    // Frees the copy for another try without marking it printed; a copy with no row is left
    // without one.
    Connection().exec(QStringLiteral("UPDATE VENDA_VIA SET VVI_TRABALHO = NULL, VVI_IMPRESSORA = NULL WHERE "
                                     "VVI_VEN_ID = ? AND VVI_NUMERO = ?"),
                      {venId, numero});
}

std::vector<TTavoRow> TPDVVendaDAO::FindViasAguardandoTrabalho()
{
    // Copies that still have a job recorded: sent to a printer, but neither marked printed nor
    // released.
    return Query(QStringLiteral("SELECT VVI_VEN_ID, VVI_NUMERO, VVI_TRABALHO, VVI_IMPRESSORA FROM VENDA_VIA "
                                "WHERE VVI_TRABALHO IS NOT NULL ORDER BY VVI_VEN_ID, VVI_NUMERO"));
}

int TPDVVendaDAO::CountVendasNaoImpressas()
{
    // Counts sales, not copies.
    return Connection().scalar(QStringLiteral("SELECT COUNT(*) FROM VENDA WHERE VEN_IMPRESSA = 'N'")).toInt();
}

std::vector<TTavoRow> TPDVVendaDAO::FindUltimasVendasByIds(const QList<qint64>& ids)
{
    QVariantList values;
    const QString in = placeholders(ids, values);
    // Includes the promoter columns. The newest sale comes first with its copies by number, giving
    // several rows per sale when its type has copies.
    return Query(printForm(true) + QStringLiteral("WHERE VEN_ID IN (%1) ORDER BY VEN_ID DESC, IVI_NUMERO ASC").arg(in),
                 values);
}

int TPDVVendaDAO::CountVendasImpressasByIds(const QList<qint64>& ids)
{
    // Returns early without a query; placeholders would give IN (NULL) and the same 0.
    if (ids.isEmpty())
        return 0;
    QVariantList values;
    const QString in = placeholders(ids, values);
    return Connection()
        .scalar(QStringLiteral("SELECT COUNT(*) FROM VENDA WHERE VEN_IMPRESSA = 'S' AND VEN_ID IN (%1)").arg(in), values)
        .toInt();
}

std::vector<TTavoRow> TPDVVendaDAO::FindVendasNaoImpressas()
{
    // Ordered by VEN_ID, then copy number, with promoter columns included.
    return Query(printForm(true) + QStringLiteral("WHERE VEN_IMPRESSA = 'N' ORDER BY VEN_ID, IVI_NUMERO"));
}

std::vector<TTavoRow> TPDVVendaDAO::FindVendasByPeriodo(const QDateTime& inicio, const QDateTime& fim)
{
    // Without promoter columns. Both ends are stored as timestamps and included, and the latest
    // sale comes first.
    return Query(printForm(false) +
                     QStringLiteral("WHERE VEN_DTHR BETWEEN ? AND ? ORDER BY VEN_DTHR DESC, VEN_ID ASC, IVI_NUMERO ASC"),
                 {sql::toStoredTimestamp(inicio), sql::toStoredTimestamp(fim)});
}

std::vector<TTavoRow> TPDVVendaDAO::FindVendasImpressasByEvento(qint64 eventoId, const QDateTime& inicio,
                                                               const QDateTime& fim)
{
    QString text = QStringLiteral(
        "SELECT EVE_ID, EVE_NOME, EVE_LOCAL, POV_ID, POV_DESCRICAO, ING_ID, ING_DESCRICAO, ING_TIPO, VEN_VALOR, "
        "VEN_TIPO, VEN_PROMOTER_CPF, VEN_PROMOTER_NOME, VEN_PROMOTER_FONE, VEN_PROMOTER_EMAIL, ORG_NOME FROM VENDA "
        "INNER JOIN EVENTO ON VEN_EVE_ID = EVE_ID "
        "INNER JOIN INGRESSO ON VEN_ING_ID = ING_ID "
        "INNER JOIN PONTO_VENDA ON VEN_POV_ID = POV_ID "
        "INNER JOIN ORGANIZADOR ON EVE_ORG_ID = ORG_ID "
        // Every stored sale counts, printed or not yet: its cash credit was
        // written with it, so the sales report agrees with the cash report
        // (a ticket not printed is still owed and is printed later).
        "WHERE EVE_RELATORIO = 1 AND VEN_RELATORIO = 1");
    QVariantList values;
    // A zero or negative id leaves out the event filter, so every reported event is listed.
    if (eventoId > 0) {
        text += QStringLiteral(" AND EVE_ID = ?");
        values << eventoId;
    }
    addPeriod(text, values, "VEN_DTHR", inicio, fim);
    text += QStringLiteral(" ORDER BY EVE_ID, ING_ID, VEN_DTHR");
    return Query(text, values);
}

std::vector<TTavoRow> TPDVVendaDAO::FindCamarotesVendidosByEvento(qint64 eventoId, const QDateTime& inicio,
                                                                 const QDateTime& fim)
{
    QString text = QStringLiteral(
        "SELECT EVE_ID, EVE_NOME, EVE_LOCAL, POV_ID, POV_DESCRICAO, ORG_NOME, CAM_ID, CAM_NUMERO, CAM_DESCRICAO, "
        "CAM_VALOR, CAM_VENDA_DATAHORA, CAM_VENDA_NOME, CAM_VENDA_CPF, CAM_VENDA_EMAIL, CAM_VENDA_TELEFONE "
        "FROM CAMAROTE "
        "INNER JOIN EVENTO ON CAM_EVE_ID = EVE_ID "
        "INNER JOIN PONTO_VENDA ON CAM_VENDA_PONTO = POV_ID "
        "INNER JOIN ORGANIZADOR ON EVE_ORG_ID = ORG_ID "
        "WHERE CAM_SITUACAO = 'Vendido' AND CAM_VENDA_PONTO = ? AND EVE_RELATORIO = 1 AND CAM_RELATORIO = 1");
    // The point of sale's own id is bound first, matching the first ?; the event and period values
    // follow in the order their text is appended.
    QVariantList values{PontoVendaBC().Id()};
    if (eventoId > 0) {
        text += QStringLiteral(" AND EVE_ID = ?");
        values << eventoId;
    }
    addPeriod(text, values, "CAM_VENDA_DATAHORA", inicio, fim);
    text += QStringLiteral(" ORDER BY EVE_ID, CAM_ID, CAM_VENDA_DATAHORA");
    return Query(text, values);
}

std::vector<TTavoRow> TPDVVendaDAO::FindVendasCamarotesByIds(const QList<qint64>& ids)
{
    QVariantList values;
    const QString in = placeholders(ids, values);
    // An empty id list gives IN (NULL), and so no rows.
    return Query(QString::fromLatin1(BoxPrintForm) +
                     QStringLiteral("WHERE CAM_ID IN (%1) ORDER BY CAI_ID DESC, CAI_NUMERO ASC").arg(in),
                 values);
}

std::vector<TTavoRow> TPDVVendaDAO::FindVendasCamarotesByPeriodo(const QDateTime& inicio, const QDateTime& fim)
{
    // The period applies to the box's sale moment, with both ends included.
    return Query(QString::fromLatin1(BoxPrintForm) +
                     QStringLiteral("WHERE CAM_VENDA_DATAHORA BETWEEN ? AND ? ORDER BY CAI_ID DESC, CAI_NUMERO ASC"),
                 {sql::toStoredTimestamp(inicio), sql::toStoredTimestamp(fim)});
}

} // namespace tavo
