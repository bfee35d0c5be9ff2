/*
 * Uploads the point of sale's pending sales. Under the sales upload lock, it turns each pending
 * VENDA row into a TVendaDTO and hands the whole list to one of two destinations, chosen by the
 * point of sale's box-office flag. UploadPendingRows runs the read, the conversion and the
 * delivery over the DAO's Venda record set.
 */
#include "store/Tavo.PDV.Venda.BC.h"

#include "framework/Tavo.Aspect.Logging.h"
#include "server/Tavo.Server.Venda.BC.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "web/Tavo.Web.DTO.h"
#include "web/Tavo.Web.Resource.h"

namespace tavo {

void TPDVVendaBC::Upload()
{
    TLoggingAspect::Invoke(this, "Upload", {}, [this] {
        // Held for the whole upload, so a second upload of sales waits until this one has read,
        // sent and marked its rows.
        std::lock_guard lock(UploadMutex(TUploadKind::Vendas));
        TPDVVendaDAO& dao = GetPersistence();
        // Read once, before any row, so every record's origem and the choice of destination agree.
        const bool bilheteria = PontoVendaBC().IsBilheteria();
        UploadPendingRows<TVendaDTO>(
            dao, dao.Venda(),
            PendingVendas(),
            [bilheteria](const TTavoRow& row) {
                TVendaDTO record;
                record.eventoId = row.AsInt64(QStringLiteral("VEN_EVE_ID"));
                record.ingressoId = row.AsInt64(QStringLiteral("VEN_ING_ID"));
                record.pontoVendaId = row.AsInt64(QStringLiteral("VEN_POV_ID"));
                record.ean = row.AsString(QStringLiteral("VEN_EAN"));
                record.valor = row.AsCurrency(QStringLiteral("VEN_VALOR"));
                record.tipo = row.AsString(QStringLiteral("VEN_TIPO"));
                record.dtHr = row.AsDateTime(QStringLiteral("VEN_DTHR"));
                // Not taken from the row: a sale always goes out not checked in, with no entries
                // counted. Its origin is "Hora" from a box office and "Antecipado" otherwise.
                record.checkin = false;
                record.qtdeEntrada = 0;
                record.promoterCpf = row.AsString(QStringLiteral("VEN_PROMOTER_CPF"));
                record.promoterNome = row.AsString(QStringLiteral("VEN_PROMOTER_NOME"));
                record.promoterFone = row.AsString(QStringLiteral("VEN_PROMOTER_FONE"));
                record.promoterEmail = row.AsString(QStringLiteral("VEN_PROMOTER_EMAIL"));
                record.origem = bilheteria ? QStringLiteral("Hora") : QStringLiteral("Antecipado");
                return record;
            },
            [bilheteria](const std::vector<TVendaDTO>& list) {
                if (bilheteria)
                    TServerVendaBC::Deliver(list);
                else
                    NewVendaResource()->Send(PontoVendaBC().ApiKey(), list);
            });
    });
}

} // namespace tavo
