#include "server/Tavo.Server.Reimpressao.DAO.h"

namespace tavo {

TServerReimpressaoDAO::TServerReimpressaoDAO(TServerConnection* connection) : TServerBaseDAO(connection)
{
    TServerRecordSet::Definition reimpressao;
    reimpressao.name = QStringLiteral("IngressoReimpressao");
    // Only the reprint's own columns and the ticket type's description: the
    // venue database is the collecting application's, and nothing else of its
    // INGRESSO or EVENTO tables is promised (not even how a ticket type names
    // its event), so the route reads no more than it writes beside them.
    reimpressao.selectSql = QStringLiteral(
        "SELECT R.IRE_ID, R.IRE_ING_ID, R.IRE_POV_ID, R.IRE_DATA_HORA, R.IRE_ONLINE, I.ING_DESCRICAO "
        "FROM INGRESSO_REIMPRESSAO R "
        "LEFT JOIN INGRESSO I ON I.ING_ID = R.IRE_ING_ID");
    reimpressao.table = QStringLiteral("INGRESSO_REIMPRESSAO");
    reimpressao.keyColumn = QStringLiteral("IRE_ID");
    reimpressao.sequence = QStringLiteral("SEQ_IRE_ID");
    reimpressao.writtenColumns = {QStringLiteral("IRE_ING_ID"), QStringLiteral("IRE_POV_ID"),
                                  QStringLiteral("IRE_DATA_HORA"), QStringLiteral("IRE_ONLINE")};
    m_ingressoReimpressao = &AddServerRecordSet(std::move(reimpressao));
}

void TServerReimpressaoDAO::AfterInsert(TServerRecordSet& recordSet, TTavoRow& row)
{
    if (&recordSet == m_ingressoReimpressao)
        row.Set(QStringLiteral("IRE_ONLINE"), 0);
}

} // namespace tavo
