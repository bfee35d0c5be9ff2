#pragma once

#include "framework/Tavo.Currency.h"
#include "framework/Tavo.PDV.Base.Modal.View.h"

class QLineEdit;

namespace tavo {

class TTavoKeypad;

// The paid-amount calculator of screens too narrow for their own keypad. The
// caller reads Valor() after the dialog closed: 0 means there is nothing to
// use (cancelled, or nothing typed).
class TPDVCalcView : public TPDVBaseModalView {
    Q_OBJECT
public:
    explicit TPDVCalcView(QWidget* parent = nullptr);

    // The amount in EdtValorPago.
    Currency Valor() const;

    void BtnCalcClick();
    void BtnCancelarClick();

    // Any end but confirming (cancel, Escape, closing the window) leaves 0.
    void done(int result) override;

private:
    QLineEdit* m_edtValorPago;
    TTavoKeypad* m_keypad;
};

} // namespace tavo
