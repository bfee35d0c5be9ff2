#pragma once

#include "framework/Tavo.Base.BC.h"
#include "store/Tavo.PDV.MergeTable.h"
#include "store/Tavo.PDV.Organizador.DAO.h"
#include "web/Tavo.Web.DTO.h"

namespace tavo {

// True for a text the central service left without value: empty, or the
// four letters "null" its records carry for a JSON null.
bool IsServerTextEmpty(const QString& text);

// Keeps the organizers of the downloaded events, with the header text and the
// logo printed on their tickets.
class TPDVOrganizadorBC : public TPDVBaseBC<TPDVOrganizadorDAO> {
public:
    using TPDVBaseBC<TPDVOrganizadorDAO>::TPDVBaseBC;

    // Updates the organizer's row or inserts it with the server's id; an
    // unchanged row is not written. Does nothing for a null record. A logo
    // that is not valid Base64 raises EConvertError. Runs inside the caller's
    // transaction.
    void Save(const TOrganizadorDTO* pOrganizador);

    // The merge table of ORGANIZADOR, and an organizer as a row of it (the
    // logo decoded: a failure to decode raises before anything is written).
    TPDVMergeTable Table();
    static TPDVMergeTable::Row ToRow(const TPDVMergeTable& table, const TOrganizadorDTO& pOrganizador);
};

} // namespace tavo
