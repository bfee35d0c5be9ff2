#pragma once

#include "framework/Tavo.Base.BC.h"
#include "store/Tavo.PDV.PontoVenda.DAO.h"

#include <mutex>



namespace tavo {

struct TPontoVendaDTO;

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

    // Fetches the point of sale by its access key and stores it. No record:
    // "Nenhum ponto de venda foi localizado!"; failures of the service pass
    // through; a failure while storing rolls back and raises
    // EPDVPontoVendaBCException.
    void Download(const QString& pApiKey);
    // Download with the stored access key.
    void Download();
    // Writes the record into the single row (nothing for a null record).
    void Save(const TPontoVendaDTO* record);
    // Whether the service still knows the stored key; true on any fault, so
    // that a fault on the way never unbinds the terminal.
    bool ExistsOnServer();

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
