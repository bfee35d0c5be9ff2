/*
 * Data access for the event catalogue. It registers record sets for events, ticket types, their
 * print copies, boxes and box copies, and opens each child set filtered by its parent key. It
 * fills defaults on newly inserted rows, marks as excluded every row whose key a list no longer
 * holds, and reads and writes the single row of the catalogue version. A new child row takes its
 * parent key from the parent set's current row, so the caller must position the parent first.
 */
#include "store/Tavo.PDV.Evento.DAO.h"

#include "store/Tavo.PDV.Tabelas.h"

namespace tavo {
namespace {

// Width of one id in the packed list of the exclusion statements: a signed
// 64-bit number has at most 20 characters.
constexpr int kPackedIdWidth = 20;

// The ids as one value: each right-aligned in a fixed-width field of blanks,
// as bytes, so that the statement can cut them apart by position.
QByteArray PackIds(const QList<qint64>& ids)
{
    QByteArray packed;
    // One fixed-width field per id, so the buffer is sized once. For example, {7, 123} packs into
    // 40 bytes.
    packed.reserve(static_cast<qsizetype>(ids.size()) * kPackedIdWidth);
    // The widest value, -9223372036854775808, fills all 20 characters, so no id ever overflows its
    // field.
    for (const qint64 id : ids)
        packed += QByteArray::number(id).rightJustified(kPackedIdWidth, ' ');
    return packed;
}

} // namespace

TPDVEventoDAO::TPDVEventoDAO()
{
    m_evento = &AddRecordSet(QStringLiteral("Evento"), QStringLiteral("EVENTO"),
                             TPDVTabelas::Campos(QStringLiteral("EVENTO")));
    m_ingresso = &AddRecordSet(QStringLiteral("Ingresso"), QStringLiteral("INGRESSO"),
                               TPDVTabelas::Campos(QStringLiteral("INGRESSO")));
    m_via = &AddRecordSet(QStringLiteral("Via"), QStringLiteral("INGRESSO_VIA"),
                          TPDVTabelas::Campos(QStringLiteral("INGRESSO_VIA")));
    m_camarote = &AddRecordSet(QStringLiteral("Camarote"), QStringLiteral("CAMAROTE"),
                               TPDVTabelas::Campos(QStringLiteral("CAMAROTE"),
                                                    {"CAM_ID", "CAM_EVE_ID", "CAM_NUMERO", "CAM_DESCRICAO",
                                                     "CAM_VALOR", "CAM_SITUACAO", "CAM_VENDA_DATAHORA",
                                                     "CAM_VENDA_NOME", "CAM_VENDA_CPF", "CAM_VENDA_EMAIL",
                                                     "CAM_VENDA_TELEFONE", "CAM_VENDA_PONTO", "CAM_EXCLUIDO"}));
    m_camaroteVia = &AddRecordSet(QStringLiteral("CamaroteVia"), QStringLiteral("CAMAROTE_VIA"),
                                  TPDVTabelas::Campos(QStringLiteral("CAMAROTE_VIA")));
}

void TPDVEventoDAO::FilterIngressosByEvento(qint64 pEveId)
{
    // Each Filter method reopens the set with only the children of one parent, ordered by the
    // child's key.
    m_ingresso->Open(QStringLiteral("ING_EVE_ID = ?"), {pEveId}, QStringLiteral("ING_ID"));
}

void TPDVEventoDAO::FilterViasByIngresso(qint64 pIngId)
{
    m_via->Open(QStringLiteral("IVI_ING_ID = ?"), {pIngId}, QStringLiteral("IVI_ID"));
}

void TPDVEventoDAO::FilterCamarotesByEvento(qint64 pEveId)
{
    m_camarote->Open(QStringLiteral("CAM_EVE_ID = ?"), {pEveId}, QStringLiteral("CAM_ID"));
}

void TPDVEventoDAO::FilterCamaroteViasByCamarote(qint64 pCamId)
{
    m_camaroteVia->Open(QStringLiteral("CAI_CAM_ID = ?"), {pCamId}, QStringLiteral("CAI_ID"));
}

// --- defaults of new rows -----------------------------------------------------

void TPDVEventoDAO::AfterInsert(TTavoRecordSet& recordSet, TTavoRow& row)
{
    // Dispatches by the address of the record set. A set not listed here gets no defaults.
    if (&recordSet == m_evento)
        EventoAfterInsert(row);
    else if (&recordSet == m_ingresso)
        IngressoAfterInsert(row);
    else if (&recordSet == m_via)
        ViaAfterInsert(row);
    else if (&recordSet == m_camarote)
        CamaroteAfterInsert(row);
    else if (&recordSet == m_camaroteVia)
        CamaroteViaAfterInsert(row);
}

namespace {
// Key of the master set's current row, or null when it has none.
QVariant MasterKey(TTavoRecordSet& master, const QString& keyColumn)
{
    // A null key, not a stale one, when the parent set has no current row.
    return master.HasCurrent() ? master.Current().Value(keyColumn) : QVariant();
}
} // namespace

void TPDVEventoDAO::EventoAfterInsert(TTavoRow& row)
{
    // New events start not excluded and with report and cash-register flags on. CatalogueMerge
    // sets these flags itself only for open events.
    row.Set(QStringLiteral("EVE_EXCLUIDO"), QStringLiteral("N"));
    row.Set(QStringLiteral("EVE_RELATORIO"), true);
    row.Set(QStringLiteral("EVE_CAIXA"), true);
}

void TPDVEventoDAO::IngressoAfterInsert(TTavoRow& row)
{
    // A ticket type inserted without a positioned event gets a null event key.
    row.Set(QStringLiteral("ING_EVE_ID"), MasterKey(*m_evento, QStringLiteral("EVE_ID")));
    row.Set(QStringLiteral("ING_EXCLUIDO"), QStringLiteral("N"));
}

void TPDVEventoDAO::ViaAfterInsert(TTavoRow& row)
{
    row.Set(QStringLiteral("IVI_ING_ID"), MasterKey(*m_ingresso, QStringLiteral("ING_ID")));
    // The value starts as a default-constructed Currency instead of null.
    row.Set(QStringLiteral("IVI_VALOR"), QVariant::fromValue(Currency()));
}

void TPDVEventoDAO::CamaroteAfterInsert(TTavoRow& row)
{
    row.Set(QStringLiteral("CAM_EVE_ID"), MasterKey(*m_evento, QStringLiteral("EVE_ID")));
    row.Set(QStringLiteral("CAM_EXCLUIDO"), QStringLiteral("N"));
    row.Set(QStringLiteral("CAM_VALOR"), QVariant::fromValue(Currency()));
}

void TPDVEventoDAO::CamaroteViaAfterInsert(TTavoRow& row)
{
    // Links the copy to the box that is current at insert time.
    row.Set(QStringLiteral("CAI_CAM_ID"), MasterKey(*m_camarote, QStringLiteral("CAM_ID")));
    row.Set(QStringLiteral("CAI_VALOR"), QVariant::fromValue(Currency()));
}

// --- exclusion marks ------------------------------------------------------------

void TPDVEventoDAO::UpdateParaExcluidoNotInIds(const QString& table, const QString& flagColumn,
                                               const QString& keyColumn, const QList<qint64>& ids)
{
    // The list can be as long as the catalogue, beyond the engine's limit of
    // bound values per statement, so it travels as one packed value that the
    // statement cuts into ids: one UPDATE whatever the size of the list. Rows
    // already marked are left alone, so an unchanged catalogue writes nothing.
    const QByteArray packed = PackIds(ids.isEmpty() ? QList<qint64>{0} : ids);
    // Tracing {7, 123}: the seed row (1, NULL) yields (21, 7), then (41, 123), and at POS 41 the
    // length 40 stops the recursion. The bytes are cast to text before the integer cast, and the
    // integer cast skips the leading blanks. The NULL seed is filtered out. When the list is
    // empty, a single 0 is packed instead, so every row whose key is not 0 gets marked.
    const QString text = QStringLiteral(
                             "WITH RECURSIVE IDS(POS, ID) AS ("
                             " SELECT 1, NULL"
                             " UNION ALL"
                             " SELECT POS + %4, CAST(CAST(SUBSTR(?1, POS, %4) AS TEXT) AS INTEGER) FROM IDS"
                             " WHERE POS <= LENGTH(?1))"
                             " UPDATE %1 SET %2 = 'S' WHERE %2 <> 'S' AND"
                             " %3 NOT IN (SELECT ID FROM IDS WHERE ID IS NOT NULL)")
                             .arg(table, flagColumn, keyColumn)
                             .arg(kPackedIdWidth);
    // The packed ids are bound as the only parameter, which the statement reads twice as ?1.
    Connection().exec(text, {packed});
}

void TPDVEventoDAO::UpdateEventosParaExluidoNotInIds(const QList<qint64>& pIds)
{
    UpdateParaExcluidoNotInIds(QStringLiteral("EVENTO"), QStringLiteral("EVE_EXCLUIDO"), QStringLiteral("EVE_ID"), pIds);
}

void TPDVEventoDAO::UpdateIngressosParaExluidoNotInIds(const QList<qint64>& pIds)
{
    UpdateParaExcluidoNotInIds(QStringLiteral("INGRESSO"), QStringLiteral("ING_EXCLUIDO"), QStringLiteral("ING_ID"),
                               pIds);
}

void TPDVEventoDAO::UpdateCamarotesParaExluidoNotInIds(const QList<qint64>& pIds)
{
    UpdateParaExcluidoNotInIds(QStringLiteral("CAMAROTE"), QStringLiteral("CAM_EXCLUIDO"), QStringLiteral("CAM_ID"),
                               pIds);
}

void TPDVEventoDAO::UpdateTodosParaExcluido()
{
    sql::Transaction transaction(Connection());
    // Passing {0} marks every event, ticket type and box whose key is not 0. The three updates
    // commit together in one transaction of their own.
    UpdateEventosParaExluidoNotInIds({0});
    UpdateIngressosParaExluidoNotInIds({0});
    UpdateCamarotesParaExluidoNotInIds({0});
    transaction.commit();
}

std::optional<TCatalogoVersao> TPDVEventoDAO::SelectVersaoCatalogo()
{
    const auto rows = Connection().rows(
        QStringLiteral("SELECT CTV_ETAG, CTV_RESUMO, CTV_PROGRAMA FROM CATALOGO_VERSAO WHERE CTV_ID = 1"));
    // Without the version row there is nothing to compare, and StoredVersion treats this as an
    // unknown version.
    if (rows.empty())
        return std::nullopt;
    const QVariantMap& row = rows.front();
    // Tag and digest come back as UTF-8 bytes, the form TCatalogoVersao and the requests use.
    return TCatalogoVersao{row.value(QStringLiteral("CTV_ETAG")).toString().toUtf8(),
                           row.value(QStringLiteral("CTV_RESUMO")).toString().toUtf8(),
                           row.value(QStringLiteral("CTV_PROGRAMA")).toString()};
}

void TPDVEventoDAO::UpdateVersaoCatalogo(const TCatalogoVersao& pVersao)
{
    // Id 1 is fixed, so INSERT OR REPLACE keeps at most one version row and replaces any older
    // one.
    Connection().exec(QStringLiteral("INSERT OR REPLACE INTO CATALOGO_VERSAO (CTV_ID, CTV_ETAG, CTV_RESUMO, "
                                     "CTV_PROGRAMA) VALUES (1, ?, ?, ?)"),
                      {QString::fromUtf8(pVersao.etag), QString::fromUtf8(pVersao.resumo), pVersao.programa});
}

void TPDVEventoDAO::UpdateEtagCatalogo(const QByteArray& pResumo, const QByteArray& pEtag)
{
    // Only retags the version whose digest matches. If another merge has stored a different digest
    // meanwhile, no row changes, so a tag is never attached to a catalogue it does not describe.
    Connection().exec(QStringLiteral("UPDATE CATALOGO_VERSAO SET CTV_ETAG = ? WHERE CTV_ID = 1 AND CTV_RESUMO = ?"),
                      {QString::fromUtf8(pEtag), QString::fromUtf8(pResumo)});
}

} // namespace tavo
