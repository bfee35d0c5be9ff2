#pragma once

#include "framework/Tavo.Base.BC.h"
#include "server/Tavo.Server.Venda.DAO.h"
#include "web/Tavo.Web.DTO.h"

#include <vector>

namespace tavo {

// Writes the terminal's sales into the venue database. The barcode is the
// identity of a sale there: delivering a sale again updates its row, and a
// row already used at the entrance is left as it is.
class TServerVendaBC : public TServerBaseBC<TServerVendaDAO> {
public:
    using TServerBaseBC<TServerVendaDAO>::TServerBaseBC;

    // Saves each record in order; the first failure stops the list, leaving
    // the rows saved before it in place.
    void Save(const std::vector<TVendaDTO>& records);
    // Upserts one sale by barcode in a transaction of its own; nothing for a
    // missing record. Failures raise EServerVendaBCException with the cause.
    void Save(const TVendaDTO* record);
    void Save(const TVendaDTO& record) { Save(&record); }

    // One delivery: opens the connection of `connection` (the process-wide
    // adapter when none), saves the list with a component of its own and
    // closes the connection, also when the save failed. Inside a delivery-key
    // scope (an upload page) the whole list is one transaction with its key:
    // a page delivered again writes nothing new.
    static void Deliver(const std::vector<TVendaDTO>& records, TServerConnection* connection = nullptr);

    // The upsert of one sale, inside the caller's transaction.
    void Write(const TVendaDTO& record);
};

} // namespace tavo
