#include "server/Tavo.Server.Reimpressao.BC.h"

#include "web/Tavo.Web.DeliveryKey.h"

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
    RunInServerTransaction<EServerReimpressaoBCException>(GetPersistence().GetServerConnection(),
                                                           [&] { Write(*record); });
}

void TServerReimpressaoBC::Write(const TIngressoReimpressaoDTO& record)
{
    if (!record.dataHora.isValid())
        throw EServerReimpressaoBCException(
            QStringLiteral("A data e hora da reimpressão do ingresso %1 não foi informada.").arg(record.ingressoId));
    TServerReimpressaoDAO& dao = GetPersistence();
    TServerRecordSet& reimpressao = dao.IngressoReimpressao();
    if (!reimpressao.Active())
        dao.OpenEmpty(reimpressao);
    TTavoRow& row = reimpressao.Insert();
    row.Set(QStringLiteral("IRE_ING_ID"), record.ingressoId);
    row.Set(QStringLiteral("IRE_POV_ID"), record.pontoVendaId);
    row.Set(QStringLiteral("IRE_DATA_HORA"), record.dataHora);
    reimpressao.Post();
}

void TServerReimpressaoBC::Deliver(const std::vector<TIngressoReimpressaoDTO>& records, TServerConnection* connection)
{
    DeliverToVenue<TServerReimpressaoBC, TServerReimpressaoDAO, EServerReimpressaoBCException>(
        records, connection ? *connection : TServerConnection::Instance(), TDeliveryKeyScope::Current());
}

} // namespace tavo
