#pragma once

#include "framework/Tavo.PDV.Base.MDIChild.View.h"
#include "sales/Tavo.PDV.VendaWizard.View.h"

#include <functional>
#include <memory>

class QHBoxLayout;
class QPushButton;

namespace tavo {

class TPDVVendaCTR;

// The skeleton both sale screens share ("Venda de Ingressos", "Venda de
// Camarotes"): it owns the sale controller and the wizard (the page control
// PcVenda with the event page TabEvento, the cash page TabCaixa, the event's
// map), the order in which they go, the page navigation around the choice
// page and the payment page, and the finishing guard. A screen derives from
// it, builds its choice page (tickets, boxes) and its payment page, hands
// them over with MontarPaginas, and fills the hooks below.
class TPDVVendaBaseView : public TPDVBaseMDIChildView {
    Q_OBJECT
public:
    ~TPDVVendaBaseView() override;

    // The buttons' handlers the two screens share, as the buttons run them.
    // "Próximo" on the event page: an open event is read again (what was
    // sold meanwhile shows), handed to EventoEscolhido, then the cash page
    // when the event's register must be opened, else the choice page.
    void BtnProximoEventoClick();
    void BtnProximoCaixaClick();
    void BtnAnteriorCaixaClick();
    // "Anterior" on the choice page: the cash page when the event's register
    // must be opened, else the events.
    void BtnAnteriorEscolhaClick();
    // "Anterior" on the payment page (BtnAnteriorInfo): back to the choice
    // page, the payment cleared.
    void BtnAnteriorInfoClick();
    // "Finalizar e Imprimir": ignored while a finishing runs; the change must
    // be right, then the screen's confirmation (ConfirmarFinalizacao), then
    // the finishing (ExecutarFinalizacao) with the page control taking no
    // input, so a second tap cannot sell again. The screen closes afterwards
    // unless the finishing says it goes on (ContinuarAposFinalizacao).
    void BtnFinalizarClick();

protected:
    // `objectName` and `titulo` name the screen; the controller is the
    // screen's (a TPDVVendaCTR or one derived from it).
    TPDVVendaBaseView(std::unique_ptr<TPDVVendaCTR> ctr, const QString& objectName, const QString& titulo,
                      std::function<void()> notificarCaixa, QWidget* parent);

    // Puts the pages in the wizard: the event page, the cash page, the
    // screen's choice page and its payment page (whose TPDVPagamentoPanel
    // is `pagamento`), and wires the shared buttons.
    void MontarPaginas(QWidget* escolha, const QString& captionEscolha, QWidget* info, TPDVPagamentoPanel* pagamento);

    // Shows a step page (tabs, the cash page's tab, the event grid's focus,
    // the cash page's state), then lets the screen prepare it (EtapaMostrada).
    void MostrarPagina(TPDVVendaWizard::Pagina pagina);
    // The footers of the screen's pages, wired to the shared handlers: the
    // choice page's "Anterior" (`anterior`) and "Próximo" (`proximo`, which
    // runs ProximoDaEscolha; its button comes back in `btnProximo` when
    // asked), and the payment page's "Anterior" (BtnAnteriorInfo) and
    // "Finalizar e Imprimir" (BtnFinalizar).
    QHBoxLayout* RodapeEscolha(QWidget* pagina, const char* anterior, const char* proximo,
                               QPushButton** btnProximo = nullptr);
    QHBoxLayout* RodapePagamento(QWidget* pagina);

    // --- hooks
    // The first time the screen shows, before the event page does.
    virtual void PrimeiraExibicao() {}
    // A page was shown; the screen prepares its own pages (focus, lists).
    virtual void EtapaMostrada(TPDVVendaWizard::Pagina pagina) = 0;
    // The event under the grid's cursor moved; the wizard's map, cash tab and
    // cash page already follow it.
    virtual void EventoAtualizado() {}
    // The cashier chose the open event `eveId` and it was read again.
    virtual void EventoEscolhido(qint64 eveId) = 0;
    // "Próximo" on the choice page: the screen checks the choice and shows
    // the payment page.
    virtual void ProximoDaEscolha() = 0;
    // The screen's confirmation before the finishing (the change was checked).
    virtual bool ConfirmarFinalizacao() = 0;
    // The finishing; true when the screen closes afterwards.
    virtual bool ExecutarFinalizacao() = 0;
    // The finishing left the screen open: the screen goes on.
    virtual void ContinuarAposFinalizacao() {}

    TPDVVendaCTR& VendaCTR() { return *FVendaCTR; }
    TPDVVendaWizard* Wizard() const { return FPcVenda; }
    TPDVEventoPage* TabEvento() const { return FTabEvento; }
    TPDVPagamentoPanel* Pagamento() const { return FPagamento; }

    void showEvent(QShowEvent* event) override;

private:
    void EventoMovido();

    std::unique_ptr<TPDVVendaCTR> FVendaCTR;
    bool FMostrada = false;
    bool FFinalizando = false;
    TPDVVendaWizard* FPcVenda = nullptr;
    TPDVEventoPage* FTabEvento = nullptr;
    TPDVCaixaPage* FTabCaixa = nullptr;
    TPDVPagamentoPanel* FPagamento = nullptr;
};

} // namespace tavo
