#pragma once

#include "framework/Tavo.PDV.Finalizacao.h"
#include "sales/Tavo.PDV.Venda.Base.View.h"

#include <functional>
#include <memory>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace tavo {

class TPDVCamaroteCTR;
class TTavoGrid;

// How the box sale screen goes on after "Finalizar e Imprimir".
enum class TPDVCamaroteFinalizacao {
    Encerrada,     // finished (or reported); the screen closes
    NaoConcluida,  // nothing sold: back to the box page, whose grid shows the service's state
};

// "Venda de Camarotes": the cashier sells one box of an open event, online,
// in the steps of the sale screens: the event (TabEvento), the event's cash
// register when the point of sale requires one and it is closed (TabCaixa),
// the box (TabCamarote, GrdCamarotes with each box's situation), and the
// payment with the buyer (TabInfo); the event's map (TabMapa) can be looked
// at from any step. The box is checked with the service when it is chosen
// and again before the sale; the service confirms the sale itself. All
// business work is the controller's.
class TPDVCamaroteView : public TPDVVendaBaseView {
    Q_OBJECT
public:
    // `notificarCaixa` runs after the screen opened a cash register (the main
    // window's cash banner).
    explicit TPDVCamaroteView(std::function<void()> notificarCaixa = {}, QWidget* parent = nullptr);
    ~TPDVCamaroteView() override;

    TPDVCamaroteCTR& Controller() { return CamaroteCTR(); }

    // The controller's box checks as the screen runs them, with their
    // warnings and failures shown: the choice of the current box, and the
    // online check of a chosen one before the sale. True when it may be sold.
    static bool SelecionarCamarote(TPDVCamaroteCTR& ctr);
    static bool VerificarCamaroteOnline(TPDVCamaroteCTR& ctr, qint64 camId);
    // "Finalizar e Imprimir" after the checks and the cashier's confirmation:
    // the controller's attempts, each outcome worded for the cashier. After
    // an unanswered confirmation the cashier is told what the service says
    // and, when it makes sense, asked whether to try again; declining brings
    // the service's state back.
    static TPDVCamaroteFinalizacao FinalizarImprimirSincronizar(TPDVCamaroteCTR& ctr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void EtapaMostrada(TPDVVendaWizard::Pagina pagina) override;
    void EventoAtualizado() override;
    void EventoEscolhido(qint64 eveId) override;
    // The box chosen is checked (SelecionarCamarote); the payment page shows it.
    void ProximoDaEscolha() override;
    // The buyer's name and telephone, internet and the service, the box
    // checked online again, then the cashier's confirmation.
    bool ConfirmarFinalizacao() override;
    bool ExecutarFinalizacao() override;
    void ContinuarAposFinalizacao() override;

private:
    QWidget* BuildTabCamarote();
    QWidget* BuildTabInfo();
    QLineEdit* BuyerField(QWidget* parent, const char* name, const char* field, int maxLength);
    TPDVCamaroteCTR& CamaroteCTR();
    void AtualizarBotoes();
    void AtualizarCamarotes();
    // After the controller read events and boxes again (the service's state).
    void RecarregarGrades();
    void FormatarCpf();

    TTavoGrid* m_grdCamarotes = nullptr;
    QPushButton* m_btnProximoCamarote = nullptr;
    QLineEdit* m_edtEveNome = nullptr;
    QLineEdit* m_edtEveLocal = nullptr;
    QLineEdit* m_edtCamNumero = nullptr;
    QLineEdit* m_edtCamDescricao = nullptr;
    QLineEdit* m_edtValorCamarote = nullptr;
    TPDVPagamentoPanel* m_pagamento = nullptr;
    QLineEdit* m_edtNome = nullptr;
    QLineEdit* m_edtTelefone = nullptr;
    QLineEdit* m_edtCpf = nullptr;
    QLineEdit* m_edtEmail = nullptr;
};

} // namespace tavo
