/*
 * Builds the release-password dialog: a logo header, a masked field and the Cancelar and Confirmar
 * buttons. A protected constructor lets other dialogs reuse the layout, and the virtual Confere
 * lets them supply their own check. Showing the dialog loads the logo and focuses the field.
 * Confirmar rejects empty input, then asks Confere, and only a match accepts. Both Escape and
 * Cancelar ask for confirmation before rejecting.
 */
#include "ui/Tavo.PDV.Senha.View.h"

#include "framework/Tavo.MessageContext.h"
#include "framework/Tavo.PDV.SenhaLiberacao.h"
#include "ui/Tavo.Buttons.h"
#include "ui/Tavo.LogoHeader.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {
namespace {

// Password fields show "#" for each character.
class THashPasswordStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // Only the password-character hint is replaced; every other hint goes to the base style.
        if (hint == QStyle::SH_LineEdit_PasswordCharacter)
            return '#';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

TPDVSenhaView::TPDVSenhaView(QWidget* owner)
    : TPDVSenhaView(owner, QStringLiteral("Senha de Liberação"), QStringLiteral("Informe a Senha de Liberação:"), 240)
{
    setObjectName(QStringLiteral("TPDVSenhaView"));
}

TPDVSenhaView::TPDVSenhaView(QWidget* owner, const QString& title, const QString& label, int height)
    : TPDVBaseModalView(owner)
{
    setWindowTitle(title);
    UseToolWindowStyle(true);
    setFixedSize(488, height);
    QFont base = font();
    base.setPixelSize(21);
    setFont(base);
    QFrame* header = NewLogoHeader(this, title, &m_imgLogo);

    auto* lblSenha = new QLabel(label, this);
    lblSenha->setObjectName(QStringLiteral("LblSenha"));
    m_edtSenha = new QLineEdit(this);
    m_edtSenha->setObjectName(QStringLiteral("EdtSenha"));
    m_edtSenha->setEchoMode(QLineEdit::Password);
    m_edtSenha->setMinimumHeight(40);
    auto* hashStyle = new THashPasswordStyle;
    // The style is parented to the field so that it is deleted with it, because setStyle does not
    // take ownership.
    hashStyle->setParent(m_edtSenha);
    m_edtSenha->setStyle(hashStyle);

    QPushButton* btnCancelar = NewButton(this, "BtnCancelar", QStringLiteral("Cancelar"), QSize(160, 50));
    QPushButton* btnConfirmar = NewButton(this, "BtnConfirmar", QStringLiteral("Confirmar"), QSize(160, 50));
    // As the default button, Confirmar is pressed by Enter in the field.
    btnConfirmar->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(header);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 4, 12, 0);
    body->addWidget(lblSenha);
    body->addWidget(m_edtSenha);
    body->addStretch(1);
    body->addLayout(NewFooter(btnCancelar, btnConfirmar));
    layout->addLayout(body, 1);

    connect(btnConfirmar, &QPushButton::clicked, this, &TPDVSenhaView::BtnConfirmarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TPDVSenhaView::BtnCancelarClick);
}

// The comparison is exact, with no trimming, so any surrounding blank makes the code wrong.
bool TPDVSenhaView::Confere(const QString& typed) const { return typed == TodaysReleaseCode(); }

void TPDVSenhaView::showEvent(QShowEvent* event)
{
    TPDVBaseModalView::showEvent(event);
    // The logo is read at every show rather than in the constructor, so a changed picture appears
    // the next time the dialog opens.
    LoadAppLogo(m_imgLogo);
    m_edtSenha->setFocus();
}

void TPDVSenhaView::BtnConfirmarClick()
{
    const QString typed = m_edtSenha->text();
    if (typed.isEmpty()) {
        TMessageContext::Show(QStringLiteral("Você deve informar a senha de liberação!"), TSeverity::Warning);
        return;
    }
    if (Confere(typed)) {
        accept();
        return;
    }
    TMessageContext::Show(QStringLiteral("A senha informada é inválida!"), TSeverity::Error);
    // After a wrong code the field is refocused and emptied for retyping; there is no limit on
    // attempts.
    m_edtSenha->setFocus();
    m_edtSenha->clear();
}

void TPDVSenhaView::BtnCancelarClick()
{
    if (TMessageContext::Question(QStringLiteral("Tem certeza que deseja cancelar?"), TAnswer::No) == TAnswer::Yes)
        reject();
}

void TPDVSenhaView::keyPressEvent(QKeyEvent* event)
{
    // Escape is handled here instead of being passed to the base, so it needs the same
    // confirmation as Cancelar.
    if (event->key() == Qt::Key_Escape) {
        BtnCancelarClick();
        return;
    }
    TPDVBaseModalView::keyPressEvent(event);
}

int ExecutarSenhaView(QWidget* owner)
{
    // The dialog lives on the stack and is destroyed when the function returns with exec's result.
    TPDVSenhaView dialog(owner);
    return dialog.exec();
}

} // namespace tavo
