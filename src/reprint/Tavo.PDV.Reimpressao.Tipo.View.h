#pragma once

#include "framework/Tavo.PDV.Base.Modal.View.h"

class QComboBox;
class QLabel;

namespace tavo {

// What is to be printed again: nothing chosen yet, tickets or box vouchers.
enum class TReimpressaoTipo { rtpNenhum, rtpIngresso, rtpCamarote };

// "TavoPDV | Selecione o Tipo de Reimpressão": the first of the reprint
// dialogs. The operator chooses "Ingresso" or "Camarote" in the combo
// CbxTipo and confirms; Tipo() then tells the main window which dialog comes
// next. Components by name: ImgLogo, LblTitulo, LblTipo, CbxTipo,
// BtnCancelar, BtnConfirmar.
class TPDVReimpressaoTipoView : public TPDVBaseModalView {
    Q_OBJECT
public:
    explicit TPDVReimpressaoTipoView(QWidget* owner = nullptr);

    // rtpNenhum until "Confirmar".
    TReimpressaoTipo Tipo() const { return m_tipo; }

    // Takes the chosen type and ends with OK.
    void BtnConfirmarClick();
    // Asks "Tem certeza que deseja cancelar?" (No pre-selected); Yes ends
    // with Cancel. Escape asks the same.
    void BtnCancelarClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TReimpressaoTipo m_tipo = TReimpressaoTipo::rtpNenhum;
    QLabel* m_imgLogo;
    QComboBox* m_cbxTipo;
};

} // namespace tavo
