#pragma once

#include "framework/Tavo.Currency.h"
#include "framework/Tavo.PDV.Base.Modal.View.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tavo {

class TTavoKeypad;

// The value dialog: an amount typed on its keypad and the name of the person
// opening a cash register. Callers set the caption and the heading (the
// caption in upper case) and read the amount and the name after OK:
//
//   TPDVValorView dialog;
//   dialog.SetCaption(QStringLiteral("Abertura de Caixa"));
//   if (dialog.exec() == QDialog::Accepted)
//       ctr.Abertura(dialog.Valor(), dialog.Usuario());
class TPDVValorView : public TPDVBaseModalView {
    Q_OBJECT
public:
    explicit TPDVValorView(QWidget* parent = nullptr);

    // Window caption, and the heading LabelPrincipal in upper case.
    void SetCaption(const QString& caption);
    void SetHeading(const QString& heading);

    Currency Valor() const;
    QString Usuario() const;

    void BtnConfirmarClick();
    void BtnCancelarClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_labelPrincipal;
    QLineEdit* m_edtValor;
    QLineEdit* m_edtUsuario;
    TTavoKeypad* m_keypad;
};

} // namespace tavo
