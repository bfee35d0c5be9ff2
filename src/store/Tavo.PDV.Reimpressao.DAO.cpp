/*
 * Owns the INGRESSO_REIMPRESSAO record set: it appends reprint entries and can reopen the set on
 * the entries not yet sent.
 */
#include "store/Tavo.PDV.Reimpressao.DAO.h"

#include "store/Tavo.PDV.Tabelas.h"

namespace tavo {

TPDVReimpressaoDAO::TPDVReimpressaoDAO()
{
    m_reimpressao = &AddRecordSet(QStringLiteral("Reimpressao"), QStringLiteral("INGRESSO_REIMPRESSAO"),
                                  TPDVTabelas::Campos(QStringLiteral("INGRESSO_REIMPRESSAO")));
}

void TPDVReimpressaoDAO::InsertIngressoReimpressao(qint64 pIngressoId, qint64 pontoVendaId)
{
    // An inactive set is opened empty, so recording one reprint never loads the whole log.
    if (!m_reimpressao->Active())
        OpenEmpty(m_reimpressao);
    TTavoRow& row = m_reimpressao->Insert();
    row.Set(QStringLiteral("IRE_ING_ID"), pIngressoId);
    row.Set(QStringLiteral("IRE_POV_ID"), pontoVendaId);
    m_reimpressao->Post();
}

void TPDVReimpressaoDAO::FilterReimpressoesOffline()
{
    // Selects rows with IRE_ONLINE = 0 in key order, the same condition as the partial index on
    // pending reprints.
    m_reimpressao->Open(QStringLiteral("IRE_ONLINE = 0"), {}, QStringLiteral("IRE_ID"));
}

} // namespace tavo
