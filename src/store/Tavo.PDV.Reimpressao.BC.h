#pragma once

#include "framework/Tavo.Base.BC.h"
#include "store/Tavo.PDV.Reimpressao.DAO.h"

namespace tavo {

class TPDVReimpressaoBC : public TPDVBaseBC<TPDVReimpressaoDAO> {
public:
    using TPDVBaseBC<TPDVReimpressaoDAO>::TPDVBaseBC;

    // Sends the reprints not yet sent (to the venue's server database on a box
    // office, to the central service otherwise) and marks them sent afterwards.
    void Upload();
};

} // namespace tavo
