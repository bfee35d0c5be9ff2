#pragma once

#include "framework/Tavo.PDV.Base.MDIChild.View.h"

#include <memory>

class QCheckBox;
class QMenu;
class QPushButton;
class QTabWidget;

namespace tavo {

class TPDVRelatorioCTR;
class TTavoDateTimeEdit;
class TTavoGrid;

// "Relatórios": the cashier chooses an event (or every event), optionally a
// period, and one of the three reports, which opens in the print preview;
// closing the preview (or a message) comes back to the screen with the same
// event and period chosen. Its pop-up menu (a right click, or a
// finger held on the screen) decides, behind the release password, which cash
// periods count in the reports.
//
// Components by name: PgcRelatorio with the tabs TabEvento and TabRelatorio;
// CbEventos, GrdEventos (remove button BtnRemover), BtnCancelar, BtnProximo;
// EdtInicial, EdtFinal, BtnVisualizarVendas, BtnVisualizarCaixa,
// BtnVisualizarCamarotes, BtnAnterior, BtnSair; the menu PmnRelatorio with
// MniRemoverCaixasFechados, MniRestaurarUltimoCaixaFechado and
// MniRestaurarCaixaAtual.
class TPDVRelatorioView : public TPDVBaseMDIChildView {
    Q_OBJECT
public:
    explicit TPDVRelatorioView(QWidget* parent = nullptr);
    ~TPDVRelatorioView() override;

    TPDVRelatorioCTR& Controller() const { return *m_ctr; }
    QMenu* PopupMenu() const { return m_menu; }

    enum class TRelatorio { Vendas, Caixa, Camarotes };

    void CbEventosClick();
    void BtnProximoClick();
    void BtnAnteriorClick();
    // Checks and completes the period, prints the report or shows why it
    // could not; the screen stays open on the report tab.
    void VisualizarRelatorio(TRelatorio relatorio);
    void RemoverEvento(int row);
    void MniRemoverCaixasFechadosClick();
    void MniRestaurarUltimoCaixaFechadoClick();
    void MniRestaurarCaixaAtualClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    QWidget* BuildTabEvento();
    QWidget* BuildTabRelatorio();
    void BuildMenu();
    void ShowEventTab();
    // The question, the release password, the action, the confirmation.
    template <class Action>
    void ExecutarProcesso(Action action);

    std::unique_ptr<TPDVRelatorioCTR> m_ctr;
    QTabWidget* m_pgcRelatorio;
    QWidget* m_tabEvento;
    QWidget* m_tabRelatorio;
    QCheckBox* m_cbEventos;
    TTavoGrid* m_grdEventos;
    TTavoDateTimeEdit* m_edtInicial;
    TTavoDateTimeEdit* m_edtFinal;
    QMenu* m_menu;
};

} // namespace tavo
