/*
 * Checks that the reprint has its date and time, then adds it as a new INGRESSO_REIMPRESSAO row
 * inside the caller's transaction.
 */
#include "server/Tavo.Server.Reimpressao.BC.h"


namespace tavo {

void TServerReimpressaoBC::Write(const TIngressoReimpressaoDTO& record)
{
    if (!record.dataHora.isValid())
        throw EServerReimpressaoBCException(
            QStringLiteral("A data e hora da reimpressão do ingresso %1 não foi informada.").arg(record.ingressoId));
    TServerReimpressaoDAO& dao = GetPersistence();
    TServerRecordSet& reimpressao = dao.IngressoReimpressao();
    // The set is opened empty only while inactive, so a list written through one DAO keeps using
    // the same set.
    if (!reimpressao.Active())
        dao.OpenEmpty(reimpressao);
    TTavoRow& row = reimpressao.Insert();
    row.Set(QStringLiteral("IRE_ING_ID"), record.ingressoId);
    row.Set(QStringLiteral("IRE_POV_ID"), record.pontoVendaId);
    row.Set(QStringLiteral("IRE_DATA_HORA"), record.dataHora);
    reimpressao.Post();
}

} // namespace tavo
