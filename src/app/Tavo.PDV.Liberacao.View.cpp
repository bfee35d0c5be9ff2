/*
 * A fixed-size modal dialog where the operator types the access key. "Confirmar" checks the key,
 * downloads the point-of-sale record and accepts the dialog. "Cancelar", Esc and the close button
 * all go through one question and, on Yes, end the program. BtnLiberarClick stops at the first
 * failing check: empty key, length other than 32, then no internet. Only after all three pass does
 * it try the download, and it accepts only when the download throws nothing.
 */
#include "app/Tavo.PDV.Liberacao.View.h"

#include "framework/Tavo.Preloader.h"
#include "config/Tavo.PDV.Config.h"
#include "framework/Tavo.Helpful.h"
#include "framework/Tavo.MessageContext.h"
#include "framework/Tavo.Termination.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "framework/Tavo.UpperCase.View.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {

TPDVLiberacaoView::TPDVLiberacaoView(QWidget* parent) : TPDVBaseModalView(parent)
{
    setObjectName(QStringLiteral("TPDVLiberacaoView"));
    setWindowTitle(QStringLiteral("Liberação de Ponto de Venda"));
    UseToolWindowStyle(true);
    setFixedSize(520, 307);
    QFont big = font();
    big.setPixelSize(21);
    setFont(big);

    auto* header = new QHBoxLayout;
    m_imgLogo = new QLabel(this);
    m_imgLogo->setObjectName(QStringLiteral("ImgLogo"));
    m_imgLogo->setFixedSize(96, 64);
    m_imgLogo->setScaledContents(true);
    auto* title = new QLabel(QStringLiteral("Liberação de Ponto de Venda"), this);
    QFont bold = big;
    bold.setBold(true);
    title->setFont(bold);
    header->addWidget(m_imgLogo);
    header->addWidget(title, 1);

    auto* caption = new QLabel(QStringLiteral("ApiKey - Chave de Liberação:"), this);
    m_edtApiKey = new QLineEdit(this);
    m_edtApiKey->setObjectName(QStringLiteral("EdtApiKey"));
    // 32 is the same length BtnLiberarClick requires of the key.
    UseColumnText(m_edtApiKey, 32);

    m_btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    m_btnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    // Enter goes to "Confirmar", the default button, never to "Cancelar".
    m_btnCancelar->setAutoDefault(false);
    m_btnLiberar = new QPushButton(QStringLiteral("Confirmar"), this);
    m_btnLiberar->setObjectName(QStringLiteral("BtnLiberar"));
    m_btnLiberar->setDefault(true);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_btnCancelar);
    bottom->addStretch(1);
    bottom->addWidget(m_btnLiberar);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addStretch(1);
    layout->addWidget(caption);
    layout->addWidget(m_edtApiKey);
    layout->addStretch(1);
    layout->addLayout(bottom);

    connect(m_btnLiberar, &QPushButton::clicked, this, &TPDVLiberacaoView::BtnLiberarClick);
    connect(m_btnCancelar, &QPushButton::clicked, this, &TPDVLiberacaoView::BtnCancelarClick);
}

void TPDVLiberacaoView::showEvent(QShowEvent* event)
{
    TPDVBaseModalView::showEvent(event);
    // The logo is read on each show. An empty or nonexistent path leaves the label blank instead
    // of loading a broken pixmap.
    const QString logo = TPDVConfig::Instance().AppLogo();
    if (!logo.isEmpty() && QFileInfo::exists(logo))
        m_imgLogo->setPixmap(QPixmap(logo));
    m_edtApiKey->setFocus();
}

void TPDVLiberacaoView::BtnLiberarClick()
{
    const QString key = m_edtApiKey->text(); // not trimmed
    if (key.isEmpty()) {
        TMessageContext::Show(QStringLiteral("Você deve informar a ApiKey!"), TSeverity::Warning);
        return;
    }
    // Because the text is not trimmed, a 32-character key typed with a trailing space has 33
    // characters and is refused here.
    if (key.size() != 32) {
        TMessageContext::Show(QStringLiteral("A ApiKey deve ter 32 caracteres!"), TSeverity::Warning);
        return;
    }
    if (!TInternetTest::IsConnected()) {
        TMessageContext::Show(QStringLiteral("ATENÇÃO! Não existe comunicação com a Internet! Tente mais tarde!"),
                              TSeverity::Error);
        return;
    }
    try {
        // Any std::exception from the download lands below: the dialog stays open with the key
        // selected, so it can be corrected and tried again.
        RunWithPreloader([&] { PontoVendaBC().Download(key); }, QStringLiteral("Sincronizando..."));
    } catch (const std::exception& e) {
        TMessageContext::Show(QStringLiteral("Ocorreu um erro ao sincronizar o Ponto de Venda! Erro: ") + messageOf(e),
                              TSeverity::Error);
        m_edtApiKey->setFocus();
        m_edtApiKey->selectAll();
        return;
    }
    TMessageContext::Show(QStringLiteral("O Ponto de Venda foi liberado com sucesso!"), TSeverity::Information);
    // Reached only after a download that threw nothing; the main window's OpenBindingDialog reads
    // this acceptance as "bound".
    accept();
}

void TPDVLiberacaoView::BtnCancelarClick()
{
    if (TMessageContext::Question(QStringLiteral("Tem certeza que deseja cancelar a liberação?"), TAnswer::No) !=
        TAnswer::Yes)
        return;
    // The base reject is called directly. This class's own reject comes back to this method and
    // would ask the question again.
    TPDVBaseModalView::reject();
    // Termination is requested after the dialog closes, so the main window's start sequence sees
    // the request and stops there.
    RequestTermination();
}

// On No, BtnCancelarClick returns without rejecting, so Esc or the close button leave the dialog
// open.
void TPDVLiberacaoView::reject()
{
    // An unbound terminal that went on would have no background
    // synchronization and no way to bind but a restart.
    BtnCancelarClick();
}

} // namespace tavo
