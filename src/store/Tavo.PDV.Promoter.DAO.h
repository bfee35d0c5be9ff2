#pragma once

#include "store/Tavo.PDV.Base.DAO.h"

namespace tavo {

// The terminal's own registry of promoters (PROMOTER): never downloaded or
// uploaded as such; a sale keeps a copy of its promoter's data instead.
// Record set `Promoter`: every column, every row. A new row gets the next
// PRO_ID (largest + 1) when it is appended.
class TPDVPromoterDAO : public TPDVBaseDAO {
public:
    TPDVPromoterDAO();

    TTavoRecordSet& Promoter() { return *m_promoter; }

private:
    TTavoRecordSet* m_promoter;
};

} // namespace tavo
