#pragma once

#include "store/Tavo.PDV.Caixa.DAO.h"
#include "framework/Tavo.Base.BC.h"

namespace tavo {

// Rules of the cash book: opening and closing controls, credits and debits,
// the open-register questions of the stored point of sale, and the upload.
class TPDVCaixaBC : public TPDVBaseBC<TPDVCaixaDAO> {
public:
    using TPDVBaseBC<TPDVCaixaDAO>::TPDVBaseBC;

    // Opens a control and records the opening float as its first credit.
    void OpenControle(qint64 pPovId, qint64 pEveId, Currency pValor, const QString& pUsuario);
    // Closes the open control of the pair, if any.
    void CloseControle(qint64 pPovId, qint64 pEveId);
    void AddCredito(qint64 pPovId, qint64 pEveId, Currency pValor, const QString& pHistorico, qint64 pCacId,
                    const QString& pControleId);
    void AddDebito(qint64 pPovId, qint64 pEveId, Currency pValor, const QString& pHistorico, qint64 pCacId,
                   const QString& pControleId);

    // Questions about the stored point of sale's open registers.
    bool IsOpenCash(qint64 pEveId);
    bool IsOpenCash();
    int NumberOfEventosWithOpenCash();
    qint64 GetFirstEventoIdWithOpenCash();

    // Sends the movements, then the closed controls, not yet uploaded, and
    // marks them sent once the service received them. A box-office point
    // refuses with its message when something is pending.
    void Upload();

private:
    void AddLancamento(int tipo, qint64 pPovId, qint64 pEveId, Currency pValor, const QString& pHistorico,
                       qint64 pCacId, const QString& pControleId);
};

} // namespace tavo
