#pragma once

#include "framework/Tavo.Base.BC.h"
#include "store/Tavo.PDV.Promoter.DAO.h"

namespace tavo {

// The promoter registry's business component; it adds nothing to the base.
class TPDVPromoterBC : public TPDVBaseBC<TPDVPromoterDAO> {
public:
    using TPDVBaseBC<TPDVPromoterDAO>::TPDVBaseBC;
};

} // namespace tavo
