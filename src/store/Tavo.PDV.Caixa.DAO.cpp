/*
 * Reads and filters the cash book: the CAIXA and CAIXA_CONTROLE record sets, filters that reopen
 * one of them in key order, scalar lookups of the newest open control, and raw-row queries for
 * movement lists and the cash report. Each filter replaces its set's current rows.
 */
#include "store/Tavo.PDV.Caixa.DAO.h"

#include "store/Tavo.PDV.Tabelas.h"

namespace tavo {

TPDVCaixaDAO::TPDVCaixaDAO()
{
    m_caixa = &AddRecordSet(QStringLiteral("Caixa"), QStringLiteral("CAIXA"),
                            TPDVTabelas::Campos(QStringLiteral("CAIXA")));
    m_controle = &AddRecordSet(QStringLiteral("Controle"), QStringLiteral("CAIXA_CONTROLE"),
                               TPDVTabelas::Campos(QStringLiteral("CAIXA_CONTROLE")));
}

void TPDVCaixaDAO::CheckPovAndEve(qint64 pPovId, qint64 pEveId)
{
    // Only zero is refused; negative ids pass.
    if (pPovId == 0)
        throw EPDVCaixaDAOException(QStringLiteral("Nenhum identificador do ponto de venda foi informado!"));
    if (pEveId == 0)
        throw EPDVCaixaDAOException(QStringLiteral("Nenhum identificador de evento foi informado!"));
}

// Rows still marked 'N', the value new CAIXA rows get from their insert defaults, in key order.
void TPDVCaixaDAO::FilterCaixasOffline() { m_caixa->Open(QStringLiteral("CAX_ONLINE = 'N'"), {}, QStringLiteral("CAX_ID")); }

void TPDVCaixaDAO::FilterControlesOffline()
{
    // Open controls are never uploaded.
    m_controle->Open(QStringLiteral("CAC_ONLINE = 'N' AND CAC_DTHR_FECHAMENTO IS NOT NULL"), {},
                     QStringLiteral("CAC_ID"));
}

void TPDVCaixaDAO::FilterControleAbertoByPovId(qint64 pPovId)
{
    if (pPovId == 0)
        throw EPDVCaixaDAOException(QStringLiteral("Nenhum identificador do ponto de venda foi informado!"));
    m_controle->Open(QStringLiteral("CAC_POV_ID = ? AND CAC_DTHR_FECHAMENTO IS NULL"), {pPovId},
                     QStringLiteral("CAC_ID"));
}

void TPDVCaixaDAO::FilterControleAbertoByPovIdAndEveId(qint64 pPovId, qint64 pEveId)
{
    CheckPovAndEve(pPovId, pEveId);
    m_controle->Open(QStringLiteral("CAC_POV_ID = ? AND CAC_EVE_ID = ? AND CAC_DTHR_FECHAMENTO IS NULL"),
                     {pPovId, pEveId}, QStringLiteral("CAC_ID"));
}

void TPDVCaixaDAO::FilterLastControle(qint64 pPovId, qint64 pEveId)
{
    CheckPovAndEve(pPovId, pEveId);
    // Ordered by CAC_ID ascending, so Last leaves the cursor on the pair's newest control, open or
    // closed.
    m_controle->Open(QStringLiteral("CAC_POV_ID = ? AND CAC_EVE_ID = ?"), {pPovId, pEveId}, QStringLiteral("CAC_ID"));
    m_controle->Last();
}

void TPDVCaixaDAO::FilterLastControleFechadoByPovIdAndEveId(qint64 pPovId, qint64 pEveId)
{
    CheckPovAndEve(pPovId, pEveId);
    m_controle->Open(QStringLiteral("CAC_POV_ID = ? AND CAC_EVE_ID = ? AND CAC_DTHR_FECHAMENTO IS NOT NULL"),
                     {pPovId, pEveId}, QStringLiteral("CAC_ID"));
    m_controle->Last();
}

qint64 TPDVCaixaDAO::FindControleId(qint64 pPovId, qint64 pEveId)
{
    // DESC makes the scalar the newest open control of the pair; with none, the null result
    // converts to 0. Unlike the filters, zero ids are not checked here.
    return Connection()
        .scalar(QStringLiteral("SELECT CAC_ID FROM CAIXA_CONTROLE WHERE CAC_POV_ID = ? AND CAC_EVE_ID = ? AND "
                               "CAC_DTHR_FECHAMENTO IS NULL ORDER BY CAC_ID DESC"),
                {pPovId, pEveId})
        .toLongLong();
}

QString TPDVCaixaDAO::FindControleUUID(qint64 pPovId, qint64 pEveId)
{
    const QVariant value =
        Connection().scalar(QStringLiteral("SELECT CAC_CONTROLE_ID FROM CAIXA_CONTROLE WHERE CAC_POV_ID = ? AND "
                                           "CAC_EVE_ID = ? AND CAC_DTHR_FECHAMENTO IS NULL ORDER BY CAC_ID DESC"),
                            {pPovId, pEveId});
    // No open control gives an empty string.
    return value.isNull() ? QString() : value.toString();
}

std::vector<TTavoRow> TPDVCaixaDAO::FindLancamentosByCacId(qint64 pCacId)
{
    // Raw rows on the record set's base SELECT, in key order, which is insertion order for keys
    // taken as the largest plus one.
    return Query(m_caixa->BaseSql() + QStringLiteral(" WHERE CAX_CAC_ID = ? ORDER BY CAX_ID"),
                     {pCacId});
}

std::vector<TTavoRow> TPDVCaixaDAO::FindLancamentosByEveId(qint64 pEveId)
{
    return Query(m_caixa->BaseSql() + QStringLiteral(" WHERE CAX_EVE_ID = ? ORDER BY CAX_ID"),
                     {pEveId});
}

std::vector<TTavoRow> TPDVCaixaDAO::FindCaixasImpressasByEvento(qint64 pEventoId, const QDateTime& pDtHrInicial,
                                                                const QDateTime& pDtHrFinal)
{
    // Only rows flagged for the report on both the event and the movement are returned. The inner
    // joins drop a movement whose event, point of sale or organizer is missing, while the LEFT
    // JOIN keeps movements with no control, their CAC columns null.
    QString text = QStringLiteral(
        "SELECT EVE_ID, EVE_NOME, EVE_LOCAL, POV_ID, POV_DESCRICAO, CAX_TIPO, CAX_DTHR, CAX_VALOR, CAX_HISTORICO, "
        "ORG_NOME, CAC_ID, CAC_USUARIO, CAC_DTHR_ABERTURA, CAC_DTHR_FECHAMENTO FROM CAIXA "
        "INNER JOIN EVENTO ON CAX_EVE_ID = EVE_ID "
        "INNER JOIN PONTO_VENDA ON CAX_POV_ID = POV_ID "
        "INNER JOIN ORGANIZADOR ON EVE_ORG_ID = ORG_ID "
        "LEFT JOIN CAIXA_CONTROLE ON CAX_CAC_ID = CAC_ID "
        "WHERE EVE_RELATORIO = 1 AND CAX_RELATORIO = 1");
    // Each clause appends its values in placeholder order: event 7 with both bounds valid gives
    // [7, start, end].
    QVariantList values;
    if (pEventoId > 0) {
        text += QStringLiteral(" AND EVE_ID = ?");
        values << pEventoId;
    }
    if (pDtHrInicial.isValid() && pDtHrFinal.isValid()) {
        text += QStringLiteral(" AND CAX_DTHR BETWEEN ? AND ?");
        // Bounds are converted with sql::toStoredTimestamp, the form the stored column is compared
        // in.
        values << sql::toStoredTimestamp(pDtHrInicial) << sql::toStoredTimestamp(pDtHrFinal);
    }
    text += QStringLiteral(" ORDER BY EVE_ID, CAC_ID, CAX_DTHR");
    return Query(text, values);
}

} // namespace tavo
