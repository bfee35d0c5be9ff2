/*
 * Upserts one sale by its barcode inside the caller's transaction. A row already checked in is
 * left untouched. Any other existing row is overwritten, and a missing one is inserted. Either
 * way, the row is marked VEN_ONLINE = 0.
 */
#include "server/Tavo.Server.Venda.BC.h"

#include "framework/Tavo.Clock.h"

namespace tavo {

void TServerVendaBC::Write(const TVendaDTO& record)
{
    TServerVendaDAO& dao = GetPersistence();
    dao.FilterVendaByBarCode(record.ean);
    TServerRecordSet& venda = dao.Venda();
    // When the same ticket is delivered again, its row is updated rather than duplicated.
    if (venda.HasCurrent()) {
        // Already used at the entrance: the server's row stays as it is.
        if (venda.Current().AsInt64(QStringLiteral("VEN_CHECKIN")) == 1)
            return;
        venda.Edit();
    } else {
        venda.Insert();
    }
    TTavoRow& row = venda.Current();
    row.Set(QStringLiteral("VEN_POV_ID"), record.pontoVendaId);
    row.Set(QStringLiteral("VEN_ING_ID"), record.ingressoId);
    row.Set(QStringLiteral("VEN_EVE_ID"), record.eventoId);
    row.Set(QStringLiteral("VEN_EAN"), record.ean);
    row.Set(QStringLiteral("VEN_VALOR"), QVariant::fromValue(record.valor));
    row.Set(QStringLiteral("VEN_TIPO"), record.tipo);
    row.Set(QStringLiteral("VEN_ORIGEM"), record.origem);
    row.Set(QStringLiteral("VEN_QTDE_LIDA"), record.qtdeEntrada);
    row.Set(QStringLiteral("VEN_CHECKIN"), record.checkin ? 1 : 0);
    // When the record has no valid date, the time of writing is stored instead.
    row.Set(QStringLiteral("VEN_DTHR"), record.dtHr.isValid() ? record.dtHr : Clock::now());
    row.Set(QStringLiteral("VEN_ONLINE"), 0);
    venda.Post();
}

} // namespace tavo
