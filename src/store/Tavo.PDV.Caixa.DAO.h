#pragma once

#include "store/Tavo.PDV.Base.DAO.h"

namespace tavo {

// The cash book of the terminal: movements (CAIXA) and cash controls
// (CAIXA_CONTROLE), one working period of the register per event.
class TPDVCaixaDAO : public TPDVBaseDAO {
public:
    TPDVCaixaDAO();

    TTavoRecordSet& Caixa() { return *m_caixa; }
    TTavoRecordSet& Controle() { return *m_controle; }

    void FilterCaixasOffline();
    void FilterControlesOffline();
    void FilterControleAbertoByPovId(qint64 pPovId);
    void FilterControleAbertoByPovIdAndEveId(qint64 pPovId, qint64 pEveId);
    void FilterLastControle(qint64 pPovId, qint64 pEveId);
    void FilterLastControleFechadoByPovIdAndEveId(qint64 pPovId, qint64 pEveId);

    qint64 FindControleId(qint64 pPovId, qint64 pEveId);
    QString FindControleUUID(qint64 pPovId, qint64 pEveId);
    std::vector<TTavoRow> FindLancamentosByCacId(qint64 pCacId);
    std::vector<TTavoRow> FindLancamentosByEveId(qint64 pEveId);
    // Movements for the cash report; bounds only when both are valid, event only when > 0.
    std::vector<TTavoRow> FindCaixasImpressasByEvento(qint64 pEventoId, const QDateTime& pDtHrInicial,
                                                      const QDateTime& pDtHrFinal);

private:
    static void CheckPovAndEve(qint64 pPovId, qint64 pEveId);

    TTavoRecordSet* m_caixa;
    TTavoRecordSet* m_controle;
};

} // namespace tavo
