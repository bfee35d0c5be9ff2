#include "server/Tavo.Server.Reimpressao.BC.h"

namespace tavo {

void TServerReimpressaoBC::Save(const std::vector<TIngressoReimpressaoDTO>& records)
{
    for (const TIngressoReimpressaoDTO& record : records)
        Save(&record);
}

void TServerReimpressaoBC::Save(const TIngressoReimpressaoDTO* record)
{
    if (!record)
        return;
    TServerReimpressaoDAO& dao = GetPersistence();
    RunInServerTransaction<EServerReimpressaoBCException>(dao.GetServerConnection(), [&] {
        if (!record->dataHora.isValid())
            throw EServerReimpressaoBCException(
                QStringLiteral("A data e hora da reimpressão do ingresso %1 não foi informada.")
                    .arg(record->ingressoId));
        TServerRecordSet& reimpressao = dao.IngressoReimpressao();
        if (!reimpressao.Active())
            dao.OpenEmpty(reimpressao);
        TTavoRow& row = reimpressao.Insert();
        row.Set(QStringLiteral("IRE_ING_ID"), record->ingressoId);
        row.Set(QStringLiteral("IRE_POV_ID"), record->pontoVendaId);
        row.Set(QStringLiteral("IRE_DATA_HORA"), record->dataHora);
        reimpressao.Post();
    });
}

void TServerReimpressaoBC::Deliver(const std::vector<TIngressoReimpressaoDTO>& records,
                                   TServerConnection* connection)
{
    TServerConnection& target = connection ? *connection : TServerConnection::Instance();
    TServerDelivery delivery(target);
    TServerReimpressaoBC bc(new TServerReimpressaoDAO(&target));
    bc.Save(records);
}

} // namespace tavo
