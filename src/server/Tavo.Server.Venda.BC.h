#pragma once

#include "server/Tavo.Server.Delivery.BC.h"
#include "server/Tavo.Server.Venda.DAO.h"
#include "web/Tavo.Web.DTO.h"

namespace tavo {

// Writes the terminal's sales into the venue database. The barcode is the
// identity of a sale there: delivering a sale again updates its row, and a
// row already used at the entrance is left as it is.
class TServerVendaBC
    : public TServerDeliveryBC<TServerVendaBC, TServerVendaDAO, TVendaDTO, EServerVendaBCException> {
public:
    using TServerDeliveryBC::TServerDeliveryBC;

    // The upsert of one sale, inside the caller's transaction.
    void Write(const TVendaDTO& record);
};

} // namespace tavo
