/*
 * Sends sales that are still offline. Under the sales upload mutex it narrows the sale set to
 * offline rows, builds one DTO per row, and hands the list either to the local server component
 * (bilheteria terminals) or to the web resource with the point of sale's API key. Only then are
 * those VEN_IDs marked sent. The whole run is wrapped by the logging aspect under the name
 * "Upload".
 */
#include "sales/Tavo.PDV.Venda.BC.h"

#include "framework/Tavo.Aspect.Logging.h"
#include "server/Tavo.Server.Venda.BC.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "web/Tavo.Web.DTO.h"
#include "web/Tavo.Web.Resource.h"

namespace tavo {

void TPDVVendaBC::Upload()
{
    TLoggingAspect::Invoke(this, "Upload", {}, [this] {
        // The lock covers the whole run, filter through marking, so concurrent uploads cannot pick
        // up the same offline rows before they are marked.
        std::lock_guard lock(UploadMutex(TUploadKind::Vendas));
        TPDVVendaDAO& dao = GetPersistence();
        dao.FilterVendasOffline();
        // With nothing offline, it returns without sending or marking anything.
        if (dao.Venda().IsEmpty())
            return;

        const bool bilheteria = PontoVendaBC().IsBilheteria();
        std::vector<TVendaDTO> list;
        QList<qint64> ids;
        for (const TTavoRow& row : dao.Venda().Rows()) {
            TVendaDTO record;
            record.eventoId = row.AsInt64(QStringLiteral("VEN_EVE_ID"));
            record.ingressoId = row.AsInt64(QStringLiteral("VEN_ING_ID"));
            record.pontoVendaId = row.AsInt64(QStringLiteral("VEN_POV_ID"));
            record.ean = row.AsString(QStringLiteral("VEN_EAN"));
            record.valor = row.AsCurrency(QStringLiteral("VEN_VALOR"));
            record.tipo = row.AsString(QStringLiteral("VEN_TIPO"));
            record.dtHr = row.AsDateTime(QStringLiteral("VEN_DTHR"));
            // Every uploaded sale goes out with no check-in and zero entries.
            record.checkin = false;
            record.qtdeEntrada = 0;
            record.promoterCpf = row.AsString(QStringLiteral("VEN_PROMOTER_CPF"));
            record.promoterNome = row.AsString(QStringLiteral("VEN_PROMOTER_NOME"));
            record.promoterFone = row.AsString(QStringLiteral("VEN_PROMOTER_FONE"));
            record.promoterEmail = row.AsString(QStringLiteral("VEN_PROMOTER_EMAIL"));
            // The origin comes from the terminal's type, so it is the same for every row in the
            // batch.
            record.origem = bilheteria ? QStringLiteral("Hora") : QStringLiteral("Antecipado");
            list.push_back(record);
            ids << row.AsInt64(QStringLiteral("VEN_ID"));
        }

        if (bilheteria)
            TServerVendaBC::Deliver(list);
        else
            NewVendaResource()->Send(PontoVendaBC().ApiKey(), list);
        // Marking happens only after Deliver or Send returns. If either throws, the rows stay
        // offline and the next upload sends them again.
        dao.MarkAsSent(QStringLiteral("VENDA"), QStringLiteral("VEN_ID"), QStringLiteral("VEN_ONLINE"),
                       QStringLiteral("S"), ids);
    });
}

} // namespace tavo
