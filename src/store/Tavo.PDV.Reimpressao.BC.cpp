/*
 * Uploads the reprint log. It hands `UploadPendingRows` the DAO, its record set, the pending
 * selection, a mapper from each row to a transfer record and a sender for each list, all inside a
 * logged call.
 */
#include "store/Tavo.PDV.Reimpressao.BC.h"

#include "framework/Tavo.Aspect.Logging.h"
#include "server/Tavo.Server.Reimpressao.BC.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "web/Tavo.Web.DTO.h"
#include "web/Tavo.Web.Resource.h"

namespace tavo {

void TPDVReimpressaoBC::Upload()
{
    TLoggingAspect::Invoke(this, "Upload", {}, [this] {
        // Holding the lock for the reprint kind keeps two uploads of reprints from sending the
        // same pending rows at once.
        std::lock_guard lock(UploadMutex(TUploadKind::Reimpressoes));
        TPDVReimpressaoDAO& dao = GetPersistence();
        UploadPendingRows<TIngressoReimpressaoDTO>(
            dao, dao.Reimpressao(),
            PendingReimpressoes(),
            [](const TTavoRow& row) {
                TIngressoReimpressaoDTO record;
                record.ingressoId = row.AsInt64(QStringLiteral("IRE_ING_ID"));
                record.pontoVendaId = row.AsInt64(QStringLiteral("IRE_POV_ID"));
                record.dataHora = row.AsDateTime(QStringLiteral("IRE_DATA_HORA"));
                return record;
            },
            [](const std::vector<TIngressoReimpressaoDTO>& list) {
                // The kind of point of sale is read when each list is sent, so a change made by a
                // new binding applies to the very next list.
                if (PontoVendaBC().IsBilheteria())
                    TServerReimpressaoBC::Deliver(list);
                else
                    NewIngressoReimpressaoResource()->Send(list);
            });
    });
}

} // namespace tavo
