#pragma once

#include "framework/Tavo.Base.BC.h"
#include "store/Tavo.PDV.PontoVenda.DAO.h"

#include <mutex>

namespace tavo {

// The point-of-sale record shared by the whole program (accessor
// PontoVendaBC()). Its stored row is read from the user-interface thread and
// the background threads alike, so every access goes through its own lock.
class TPDVPontoVendaBC : public TPDVBaseBC<TPDVPontoVendaDAO> {
public:
    TPDVPontoVendaBC();

    // The stored row (empty when the terminal was never bound).
    TTavoRow Row() const;
    qint64 Id() const;
    QString Descricao() const;
    QString ApiKey() const;

    bool IsActive() const;
    bool IsBilheteria() const;
    bool IsPromoter() const;
    bool IsCaixaObrigatorio() const;
    bool IsBound() const;
    void ClearBinding();

    // Writes `values` (column → value) into the single row, replacing any
    // other point of sale, in one transaction; failures roll back and raise
    // EPDVPontoVendaBCException.
    void SaveRow(const TTavoRow& values);

    // Reads the stored row again (after another thread or a test changed it).
    void Refresh();

    // Forgets the shared instance (tests point the program folder elsewhere).
    static void ResetInstance();

private:
    void RefreshLocked() const;
    mutable std::recursive_mutex m_mutex;
};

TPDVPontoVendaBC& PontoVendaBC();

} // namespace tavo
