#pragma once

#include "server/Tavo.Server.Delivery.BC.h"
#include "server/Tavo.Server.Reimpressao.DAO.h"
#include "web/Tavo.Web.DTO.h"

namespace tavo {

// Writes the terminal's reprint log into the venue database. Every record
// becomes a new row; a page delivered again under its delivery key (an upload
// after a crash or a failure) is recognised by the key and inserts nothing.
class TServerReimpressaoBC
    : public TServerDeliveryBC<TServerReimpressaoBC, TServerReimpressaoDAO, TIngressoReimpressaoDTO, EServerReimpressaoBCException> {
public:
    using TServerDeliveryBC::TServerDeliveryBC;

    // The insert of one reprint, inside the caller's transaction.
    void Write(const TIngressoReimpressaoDTO& record);
};

} // namespace tavo
