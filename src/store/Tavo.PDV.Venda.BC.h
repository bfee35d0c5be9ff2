#pragma once

#include "framework/Tavo.Base.BC.h"
#include "store/Tavo.PDV.Venda.DAO.h"

namespace tavo {

class TPDVVendaBC : public TPDVBaseBC<TPDVVendaDAO> {
public:
    using TPDVBaseBC<TPDVVendaDAO>::TPDVBaseBC;

    // Sends every sale not yet sent, in one delivery: to the venue's server
    // database on a box office, to the central service otherwise (which counts
    // a repeated sale, 409, as delivered); marks the sent rows afterwards.
    void Upload();
};

} // namespace tavo
