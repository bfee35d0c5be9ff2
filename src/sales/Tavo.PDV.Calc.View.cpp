/*
 * Modal amount entry for the paid value. The constructor ties an on-screen keypad to a read-only
 * display, so digits can only come from the keypad. The caller reads the amount through Valor().
 * OK refuses a non-positive amount and keeps the dialog open, while every other way of closing
 * clears the keypad so that Valor() then returns zero.
 */
#include "sales/Tavo.PDV.Calc.View.h"

#include "framework/Tavo.MessageContext.h"
#include "ui/Tavo.Buttons.h"
#include "ui/Tavo.Keypad.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {

TPDVCalcView::TPDVCalcView(QWidget* parent) : TPDVBaseModalView(parent)
{
    setObjectName(QStringLiteral("TPDVCalcView"));
    setWindowTitle(QStringLiteral("R$ VALOR PAGO"));
    UseToolWindowStyle(false, true);
    setMinimumSize(278, 363);
    QFont base = font();
    base.setPixelSize(27);
    setFont(base);

    m_edtValorPago = new QLineEdit(this);
    m_edtValorPago->setObjectName(QStringLiteral("EdtValorPago"));
    // Read-only and unfocusable: the display shows only what the keypad writes into it, and typing
    // cannot change it.
    m_edtValorPago->setReadOnly(true);
    m_edtValorPago->setFocusPolicy(Qt::NoFocus);
    QFont bold = base;
    bold.setPixelSize(29);
    bold.setBold(true);
    m_edtValorPago->setFont(bold);
    m_edtValorPago->setAlignment(Qt::AlignCenter);

    m_keypad = new TTavoKeypad(this);
    m_keypad->setObjectName(QStringLiteral("Teclado"));
    m_keypad->SetButtonSize(QSize(65, 53));
    m_keypad->SetButtonFontPixels(27);
    m_keypad->SetDisplay(m_edtValorPago);
    // The keypad starts empty, so a fresh dialog reports zero until digits are entered.
    m_keypad->Clear();

    QFont footerFont = base;
    footerFont.setPixelSize(21);
    QPushButton* btnCancelar = NewButton(this, "BtnCancelar", QStringLiteral("Cancelar"), QSize(100, 53));
    QPushButton* btnCalc = NewButton(this, "BtnCalc", QStringLiteral("OK"), QSize(100, 53));
    for (QPushButton* button : {btnCancelar, btnCalc}) {
        button->setFont(footerFont);
        // Neither footer button takes focus, so clicking them does not pull focus away from where
        // it was.
        button->setFocusPolicy(Qt::NoFocus);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edtValorPago);
    layout->addWidget(m_keypad, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->addLayout(NewFooter(btnCancelar, btnCalc));

    connect(btnCalc, &QPushButton::clicked, this, &TPDVCalcView::BtnCalcClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TPDVCalcView::BtnCancelarClick);
}

// The value comes from the keypad's own state, not from parsing the display text.
Currency TPDVCalcView::Valor() const { return m_keypad->Value(); }

void TPDVCalcView::BtnCalcClick()
{
    // A zero or negative amount (Currency() is zero) shows the warning and keeps the dialog open;
    // only a positive amount reaches accept.
    if (Valor() <= Currency()) {
        TMessageContext::Show(QStringLiteral("O R$ Valor Pago deve ser maior ou igual a 0 (zero)!"),
                              TSeverity::Warning);
        return;
    }
    accept();
}

void TPDVCalcView::BtnCancelarClick() { reject(); }

void TPDVCalcView::done(int result)
{
    // done is the common exit for Cancelar, Escape and closing the window, so clearing here covers
    // them all; an accepted amount is kept for the caller.
    if (result != QDialog::Accepted)
        m_keypad->Clear();
    TPDVBaseModalView::done(result);
}

} // namespace tavo
