#pragma once

#include "cash/Tavo.PDV.Caixa.CTR.h"
#include "framework/Tavo.PDV.Base.MDIChild.View.h"

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace tavo {

class TTavoGrid;
class TTavoKeypad;

// Uploads what a cash operation (or a sale) left pending, as the screens do
// right after it: a box-office point sends sales, cash and reprints when its
// automatic delivery is on; a web point sends everything when internet and
// the service answer. A failure is shown ("A venda foi concluída, mas não foi
// possível sincronizar os dados: ...") and stops the remaining steps; the
// operation before it stays done.
void SincronizarAposOperacao();

// Asks before an event's cash is closed: the event's password when
// PDV.ValidaSenhaEvento is on and the event has one, then "Você confirma o
// fechamento de caixa?". True when the closing may go on.
bool ConfirmarFechamento(QWidget* owner, qint64 pEveId);
// Closes the controller's current event in the waiting window (`espera`,
// "Fechando caixa..." by default) and words the outcome: a closing that
// closed nothing is shown as `erro` followed by the failure ("ATENÇÃO!
// Ocorreu um erro ao fechar o caixa. ...") and answers false; one whose
// report did not print says the cash is closed and how to print the report
// again ("Reimpressão Último Fechamento") and answers true.
bool ExecutarFechamento(TPDVCaixaCTR& ctr, const QString& espera = QStringLiteral("Fechando caixa..."),
                        const QString& erro = QStringLiteral("ATENÇÃO! Ocorreu um erro ao fechar o caixa. Repita o "
                                                             "processo. Erro: "));

// Opens a cash register through the value dialog ("Abertura de Caixa"): when
// the dialog is confirmed, `abertura` runs with the typed amount and name in
// the waiting window ("Abrindo caixa..."). True after a successful opening;
// "Cancelar" answers false, and so does a failure, shown as any uncaught
// failure is. The cash screen and the sale screens' cash pages open through it.
bool AbrirCaixa(QWidget* owner, const std::function<void(Currency, const QString&)>& abertura);

// A large button of the cash screens, bold and never taking the focus.
QPushButton* CaixaTouchButton(const char* name, const QString& caption, QWidget* parent, int height = 56);

// "Fluxo de Caixa": the cashier picks an event (page TabEvento), an operation
// (TabOpcao) and, for a movement, types it (TabMovimentacao). The screen
// closes itself after every finished operation, so each one starts again at
// the event list.
class TPDVCaixaView : public TPDVBaseMDIChildView {
    Q_OBJECT
public:
    // `notificar` runs after every opening and closing (the main window's
    // cash banner).
    explicit TPDVCaixaView(std::function<void()> notificar = {}, QWidget* parent = nullptr);
    ~TPDVCaixaView() override;

    TPDVCaixaCTR& Controller() { return *m_ctr; }

    // The buttons' handlers, as the buttons run them.
    void BtnProximoClick();
    void BtnAnteriorOpcaoClick();
    void BtnLancamentoClick();
    void BtnAnteriorMovimentacaoClick();
    void BtnAberturaClick();
    void BtnGravarClick();
    void BtnFechamentoClick();
    void BtnReimpressaoClick();
    void RemoverEvento(int row);

private:
    void BuildEventoPage();
    void BuildOpcaoPage();
    void BuildMovimentacaoPage();
    void ShowPage(int index);
    void AtualizarOpcoes();
    void LimparValor();
    void Finalizar();

    std::unique_ptr<TPDVCaixaCTR> m_ctr;
    QStackedWidget* m_pages = nullptr;
    TTavoGrid* m_grdEventos = nullptr;
    QPushButton* m_btnAbertura = nullptr;
    QPushButton* m_btnLancamento = nullptr;
    QPushButton* m_btnFechamento = nullptr;
    QPushButton* m_btnReimpressao = nullptr;
    QComboBox* m_cbxTipo = nullptr;
    QLineEdit* m_edtHistorico = nullptr;
    QLineEdit* m_edtValor = nullptr;
    TTavoKeypad* m_keypad = nullptr;
    QPushButton* m_btnGravar = nullptr;
};

} // namespace tavo
