#pragma once

#include "store/Tavo.PDV.Base.DAO.h"

namespace tavo {

// The log of ticket copies printed a second time (INGRESSO_REIMPRESSAO).
class TPDVReimpressaoDAO : public TPDVBaseDAO {
public:
    TPDVReimpressaoDAO();

    TTavoRecordSet& Reimpressao() { return *m_reimpressao; }

    void InsertIngressoReimpressao(qint64 pIngressoId, qint64 pontoVendaId);
    void FilterReimpressoesOffline();

private:
    TTavoRecordSet* m_reimpressao;
};

} // namespace tavo
