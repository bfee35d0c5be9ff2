/*
 * Opening dialog of the reprint flow, where the operator picks between tickets and box vouchers.
 * The constructor builds a logo header, a combo with two items carrying data 0 and 1, and a
 * Cancelar/Confirmar footer. Each time the dialog is shown it resets to the first item. Confirmar
 * turns the chosen item's data into a TReimpressaoTipo and closes with OK, while Cancelar and
 * Escape both ask before closing with Cancel.
 */
#include "reprint/Tavo.PDV.Reimpressao.Tipo.View.h"

#include "framework/Tavo.MessageContext.h"
#include "ui/Tavo.Buttons.h"
#include "ui/Tavo.LogoHeader.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {

TPDVReimpressaoTipoView::TPDVReimpressaoTipoView(QWidget* owner) : TPDVBaseModalView(owner)
{
    setObjectName(QStringLiteral("TPDVReimpressaoTipoView"));
    setWindowTitle(QStringLiteral("TavoPDV | Selecione o Tipo de Reimpressão"));
    UseToolWindowStyle(true);
    setFixedSize(520, 300);
    QFont base = font();
    base.setPixelSize(21);
    setFont(base);
    QFrame* header = NewLogoHeader(this, QStringLiteral("Tipo de Reimpressão"), &m_imgLogo);

    auto* lblTipo = new QLabel(QStringLiteral("Selecione o Tipo de Reimpressão:"), this);
    lblTipo->setObjectName(QStringLiteral("LblTipo"));
    m_cbxTipo = new QComboBox(this);
    m_cbxTipo->setObjectName(QStringLiteral("CbxTipo"));
    // The item data, not the caption or position, is what BtnConfirmarClick maps to a type, so
    // reordering or renaming items is harmless as long as 0 and 1 stay.
    m_cbxTipo->addItem(QStringLiteral("Ingresso"), 0);
    m_cbxTipo->addItem(QStringLiteral("Camarote"), 1);
    m_cbxTipo->setMinimumHeight(54);
    // The open list is picked with a finger: rows as tall as the field.
    m_cbxTipo->view()->setStyleSheet(QStringLiteral("QAbstractItemView::item { min-height: 54px; }"));

    QPushButton* btnCancelar = NewButton(this, "BtnCancelar", QStringLiteral("Cancelar"), QSize(180, 56));
    QPushButton* btnConfirmar = NewButton(this, "BtnConfirmar", QStringLiteral("Confirmar"), QSize(180, 56));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(header);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(14, 6, 14, 0);
    body->addWidget(lblTipo);
    body->addWidget(m_cbxTipo);
    body->addStretch(1);
    body->addLayout(NewFooter(btnCancelar, btnConfirmar));
    layout->addLayout(body, 1);

    connect(btnConfirmar, &QPushButton::clicked, this, &TPDVReimpressaoTipoView::BtnConfirmarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TPDVReimpressaoTipoView::BtnCancelarClick);
}

void TPDVReimpressaoTipoView::showEvent(QShowEvent* event)
{
    TPDVBaseModalView::showEvent(event);
    LoadAppLogo(m_imgLogo);
    // Reset on every show, so a dialog reused after a previous choice always starts on "Ingresso"
    // with the combo focused for the keyboard.
    m_cbxTipo->setCurrentIndex(0);
    m_cbxTipo->setFocus();
}

void TPDVReimpressaoTipoView::BtnConfirmarClick()
{
    // Only data 1 gives rtpCamarote; any other value, including an invalid QVariant read as 0,
    // gives rtpIngresso, so Tipo() is never rtpNenhum after confirming.
    m_tipo = m_cbxTipo->currentData().toInt() == 1 ? TReimpressaoTipo::rtpCamarote : TReimpressaoTipo::rtpIngresso;
    accept();
}

void TPDVReimpressaoTipoView::BtnCancelarClick()
{
    // The question defaults to No, so a stray Enter keeps the dialog open; only an explicit Yes
    // rejects it.
    if (TMessageContext::Question(QStringLiteral("Tem certeza que deseja cancelar?"), TAnswer::No) == TAnswer::Yes)
        reject();
}

void TPDVReimpressaoTipoView::keyPressEvent(QKeyEvent* event)
{
    // Escape is taken here and never reaches the base class, so it cannot close the dialog without
    // the confirmation.
    if (event->key() == Qt::Key_Escape) {
        BtnCancelarClick();
        return;
    }
    TPDVBaseModalView::keyPressEvent(event);
}

} // namespace tavo
