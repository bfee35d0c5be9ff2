#pragma once

#include "framework/Tavo.Base.BC.h"
#include "server/Tavo.Server.Reimpressao.DAO.h"
#include "web/Tavo.Web.DTO.h"

#include <vector>

namespace tavo {

// Writes the terminal's reprint log into the venue database. Every record
// becomes a new row; a page delivered again under its delivery key (an upload
// after a crash or a failure) is recognised by the key and inserts nothing.
class TServerReimpressaoBC : public TServerBaseBC<TServerReimpressaoDAO> {
public:
    using TServerBaseBC<TServerReimpressaoDAO>::TServerBaseBC;

    // Inserts each record in order; the first failure stops the list, leaving
    // the rows inserted before it in place.
    void Save(const std::vector<TIngressoReimpressaoDTO>& records);
    // Inserts one reprint, committed at once; nothing for a missing record.
    // Failures raise EServerReimpressaoBCException with the cause.
    void Save(const TIngressoReimpressaoDTO* record);
    void Save(const TIngressoReimpressaoDTO& record) { Save(&record); }

    // One delivery: opens the connection of `connection` (the process-wide
    // adapter when none), saves the list with a component of its own and
    // closes the connection, also when the save failed.
    // Inside a delivery-key scope (an upload page) the whole list is one
    // transaction with its key: a page delivered again writes nothing new.
    static void Deliver(const std::vector<TIngressoReimpressaoDTO>& records, TServerConnection* connection = nullptr);

    // The insert of one reprint, inside the caller's transaction.
    void Write(const TIngressoReimpressaoDTO& record);
};

} // namespace tavo
