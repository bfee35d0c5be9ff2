#pragma once

#include "framework/Tavo.PDV.Finalizacao.h"
#include "sales/Tavo.PDV.Venda.Base.View.h"

#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QPushButton;
class QStandardItemModel;

namespace tavo {

class TTavoCardView;
class TTavoGrid;

// "Venda de Ingressos": the cashier sells tickets by touch in four steps, each
// on a page of its own: the event (TabEvento), the event's cash register when
// the point of sale requires one and it is closed (TabCaixa), the ticket types
// (TabIngresso) and the payment (TabInfo); the event's map (TabMapa) can be
// looked at from any step. All business work is the controller's.
//
// In normal mode (PDV.TipoVenda "Normal") the ticket types are a table with a
// select button per row and a finished purchase closes the window after a
// confirmation; in quick mode they are cards that a tap chooses, and a
// finished purchase returns to the ticket page with the event and the
// promoter kept for the next one.
class TPDVVendaView : public TPDVVendaBaseView {
    Q_OBJECT
public:
    // `notificarCaixa` runs after the screen opened a cash register (the main
    // window's cash banner).
    explicit TPDVVendaView(std::function<void()> notificarCaixa = {}, QWidget* parent = nullptr);
    ~TPDVVendaView() override;

    TPDVVendaCTR& Controller() { return VendaCTR(); }

    // The finishing as the screen runs it: the controller's sequence, then
    // what it left undone worded for the cashier (a purchase that must not be
    // repeated says so) and, for a purchase stored but not wholly handed
    // out, the synchronization after the message. Returns the controller's
    // result.
    static TPDVFinalizacao FinalizarImprimirSincronizar(TPDVVendaCTR& ctr);
    bool IsVendaRapida() const { return m_rapida; }

    // The handlers of its own pages' buttons, as the buttons run them (the
    // footers' are the base's).
    void BtnNovoPromoterClick();
    // The select button of a row (normal mode) or a tap on a card (quick mode).
    void SelecionarIngresso(int row);
    // The plus and minus buttons of a purchase line.
    void AdicionarQtde(int row);
    void RemoverQtde(int row);

protected:
    void PrimeiraExibicao() override;
    void EtapaMostrada(TPDVVendaWizard::Pagina pagina) override;
    void EventoEscolhido(qint64 eveId) override;
    // The chosen ticket types must all be "Ativo"; their lines are loaded.
    void ProximoDaEscolha() override;
    bool ConfirmarFinalizacao() override;
    bool ExecutarFinalizacao() override;
    void ContinuarAposFinalizacao() override;

private:
    QWidget* BuildTabIngresso();
    QWidget* BuildTabInfo();
    void AtualizarIngressos();
    void CarregarPromoters();
    void PromoterEscolhido(int index);
    void VoltarParaIngressos();
    // The purchase lines as "2 x PISTA, 1 x VIP", for messages about its tickets.
    static QString IngressosDaCompra(TPDVVendaCTR& ctr);

    bool m_rapida = false;

    TTavoGrid* m_grdIngressos = nullptr;
    TTavoCardView* m_cardIngressos = nullptr;
    QGroupBox* m_gbInfoCompra = nullptr;
    TTavoGrid* m_grdVendaItens = nullptr;
    TPDVPagamentoPanel* m_pagamento = nullptr;
    QGroupBox* m_gbPromoter = nullptr;
    QComboBox* m_cmbPromoter = nullptr;
    QStandardItemModel* m_promoters = nullptr;
};

} // namespace tavo
