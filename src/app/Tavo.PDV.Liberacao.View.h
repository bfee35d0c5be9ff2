#pragma once

#include "framework/Tavo.PDV.Base.Modal.View.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tavo {

// Binds the terminal to its point of sale: the operator types the 32-character
// access key once and the point-of-sale record is downloaded by it.
class TPDVLiberacaoView : public TPDVBaseModalView {
    Q_OBJECT
public:
    explicit TPDVLiberacaoView(QWidget* parent = nullptr);

    void BtnLiberarClick();
    void BtnCancelarClick();

    // Esc and the window's close button leave the dialog the way "Cancelar"
    // does: through its question, and on Yes by ending the program.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_imgLogo;
    QLineEdit* m_edtApiKey;
    QPushButton* m_btnLiberar;
    QPushButton* m_btnCancelar;
};

} // namespace tavo
