#pragma once

#include "framework/Tavo.PDV.Base.Modal.View.h"
#include "framework/Tavo.RecordSet.h"

#include <functional>
#include <memory>
#include <vector>

namespace tavo {

class TPDVCaixaBC;
class TPDVCaixaCTR;
class TPDVEventoBC;
class TTavoGrid;

// What the closing dialog asks of the main window.
struct TPDVCaixaFechamentoHooks {
    std::function<void()> fecharFormularios;  // close the working screens
    std::function<void()> notificar;          // refresh the cash banner
    std::function<void()> sincronizar;        // synchronize after the closings
};

// "TavoPDV | Fechamento de Caixa de Eventos": lists every event with an open
// cash register of this point of sale (found in the catalogue even when it
// left the cash list), lets the operator select some and closes exactly those,
// in list order, each with its closing report. Returns OK after closing,
// Cancel when abandoned.
class TPDVCaixaFechamentoView : public TPDVBaseModalView {
    Q_OBJECT
public:
    TPDVCaixaFechamentoView(QWidget* owner, TPDVEventoBC* pEventoBC, TPDVCaixaBC* pCaixaBC,
                            TPDVCaixaFechamentoHooks hooks = {});
    ~TPDVCaixaFechamentoView() override;

    // The in-memory list: SELECIONADO, EVE_ID, EVE_NOME.
    std::vector<TTavoRow>& Registro() { return m_registro; }

    void Carregar();
    void Selecionar(int row);
    void BtnConfirmarClick();
    void BtnCancelarClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TPDVEventoBC* m_eventoBC;
    TPDVCaixaBC* m_caixaBC;
    TPDVCaixaFechamentoHooks m_hooks;
    std::unique_ptr<TPDVCaixaCTR> m_ctr;
    std::vector<TTavoRow> m_registro;
    TTavoGrid* m_grid = nullptr;
};

} // namespace tavo
