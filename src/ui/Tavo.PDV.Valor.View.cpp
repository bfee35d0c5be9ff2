/*
 * Builds a fixed-size modal that asks for an amount and a user name. The amount comes only from
 * the keypad, which shows it in a read-only field, while the name field gets the typing focus each
 * time the dialog appears. Confirmar accepts only when the keypad's Value() is above Currency();
 * otherwise it warns and stays open. Cancelar rejects, and after exec callers read Valor() and
 * Usuario().
 */
#include "ui/Tavo.PDV.Valor.View.h"

#include "framework/Tavo.MessageContext.h"
#include "ui/Tavo.Buttons.h"
#include "ui/Tavo.Keypad.h"
#include "framework/Tavo.UpperCase.View.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {
namespace {

// Takes the font by value, so the caller's font is left as it was; the constructor derives its 21,
// 32 and 24 pixel bold variants from one base this way.
QFont BoldPixels(QFont font, int pixels)
{
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

} // namespace

TPDVValorView::TPDVValorView(QWidget* parent) : TPDVBaseModalView(parent)
{
    setObjectName(QStringLiteral("TPDVValorView"));
    setWindowTitle(QStringLiteral("CONTROLE DE CAIXA"));
    UseToolWindowStyle(true);
    setFixedSize(434, 485);
    QFont base = font();
    base.setPixelSize(21);
    setFont(base);

    m_labelPrincipal = new QLabel(QStringLiteral("A/R DE CAIXA"), this);
    m_labelPrincipal->setObjectName(QStringLiteral("LabelPrincipal"));
    m_labelPrincipal->setFont(BoldPixels(base, 21));
    m_labelPrincipal->setAlignment(Qt::AlignCenter);

    m_edtValor = new QLineEdit(this);
    m_edtValor->setObjectName(QStringLiteral("EdtValor"));
    // Read-only with no focus: the operator cannot type into the amount, and keys go to the name
    // field instead.
    m_edtValor->setReadOnly(true);
    m_edtValor->setFocusPolicy(Qt::NoFocus);
    m_edtValor->setFont(BoldPixels(base, 32));
    m_edtValor->setAlignment(Qt::AlignCenter);
    m_edtValor->setStyleSheet(QStringLiteral("QLineEdit { background: yellow; color: black; }"));

    m_edtUsuario = new QLineEdit(this);
    m_edtUsuario->setObjectName(QStringLiteral("EdtUsuario"));
    m_edtUsuario->setFont(BoldPixels(base, 24));
    m_edtUsuario->setAlignment(Qt::AlignCenter);
    m_edtUsuario->setPlaceholderText(QStringLiteral("Usuário"));
    m_edtUsuario->setMinimumHeight(44);
    UseColumnText(m_edtUsuario, 100);
    UseUpperCase(m_edtUsuario);

    m_keypad = new TTavoKeypad(this);
    m_keypad->setObjectName(QStringLiteral("Teclado"));
    m_keypad->SetButtonSize(QSize(90, 55));
    m_keypad->SetButtonFontPixels(27);
    // The keypad is tied to the amount field as its display, and Valor() reads the keypad's value,
    // not this field's text.
    m_keypad->SetDisplay(m_edtValor);

    QPushButton* btnCancelar = NewButton(this, "BtnCancelar", QStringLiteral("Cancelar"), QSize(200, 52));
    QPushButton* btnConfirmar = NewButton(this, "BtnConfirmar", QStringLiteral("Confirmar"), QSize(200, 52));
    btnConfirmar->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_labelPrincipal);
    layout->addWidget(m_edtValor);
    layout->addWidget(m_edtUsuario);
    layout->addWidget(m_keypad, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->addLayout(NewFooter(btnCancelar, btnConfirmar));

    connect(btnConfirmar, &QPushButton::clicked, this, &TPDVValorView::BtnConfirmarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TPDVValorView::BtnCancelarClick);
}

void TPDVValorView::SetCaption(const QString& caption)
{
    setWindowTitle(caption);
    // For example "Abertura de Caixa" stays as the title and becomes the heading "ABERTURA DE
    // CAIXA".
    SetHeading(caption.toUpper());
}

void TPDVValorView::SetHeading(const QString& heading) { m_labelPrincipal->setText(heading); }

Currency TPDVValorView::Valor() const { return m_keypad->Value(); }

QString TPDVValorView::Usuario() const { return m_edtUsuario->text(); }

void TPDVValorView::showEvent(QShowEvent* event)
{
    TPDVBaseModalView::showEvent(event);
    // Runs on every showing, so a reused dialog resets the keypad's decimal entry and puts the
    // cursor back in the user field.
    m_keypad->ResetDecimal();
    m_edtUsuario->setFocus();
}

void TPDVValorView::BtnConfirmarClick()
{
    if (Valor() <= Currency()) {
        TMessageContext::Show(QStringLiteral("Você deve informar um valor maior que 0 (zero)."), TSeverity::Warning);
        return;
    }
    accept();
}

void TPDVValorView::BtnCancelarClick() { reject(); }

} // namespace tavo
