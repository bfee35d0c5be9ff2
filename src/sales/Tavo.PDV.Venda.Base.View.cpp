#include "sales/Tavo.PDV.Venda.Base.View.h"

#include "sales/Tavo.PDV.Venda.CTR.h"
#include "ui/Tavo.Grid.h"

#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace tavo {

TPDVVendaBaseView::TPDVVendaBaseView(std::unique_ptr<TPDVVendaCTR> ctr, const QString& objectName,
                                     const QString& titulo, std::function<void()> notificarCaixa, QWidget* parent)
    : TPDVBaseMDIChildView(parent), FVendaCTR(std::move(ctr))
{
    setObjectName(objectName);
    setWindowTitle(titulo);
    SetShowMaximized(true);
    setFont(PixelFont(font(), 21));
    m_pcVenda = new TPDVVendaWizard(this);
    m_tabEvento = new TPDVEventoPage(*FVendaCTR, this);
    m_tabCaixa = new TPDVCaixaPage(std::move(notificarCaixa), this);
}

TPDVVendaBaseView::~TPDVVendaBaseView()
{
    // The grids show the controller's rows: they go before the controller.
    delete m_pcVenda;
}

void TPDVVendaBaseView::MontarPaginas(QWidget* escolha, const QString& captionEscolha, QWidget* info,
                                      TPDVPagamentoPanel* pagamento)
{
    m_pagamento = pagamento;
    m_pcVenda->SetPaginas(m_tabEvento, QStringLiteral("Selecione o Evento"), m_tabCaixa,
                          QStringLiteral("Abertura do Caixa"), escolha, captionEscolha, info,
                          QStringLiteral("Informe o Pagamento"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_pcVenda);

    connect(m_tabEvento, &TPDVEventoPage::EventoMovido, this, &TPDVVendaBaseView::EventoMovido);
    connect(m_tabEvento->BtnCancelar(), &QPushButton::clicked, this, &QWidget::close);
    connect(m_tabEvento->BtnProximo(), &QPushButton::clicked, this, &TPDVVendaBaseView::BtnProximoEventoClick);
    connect(m_tabCaixa->BtnAnterior(), &QPushButton::clicked, this, &TPDVVendaBaseView::BtnAnteriorCaixaClick);
    connect(m_tabCaixa->BtnProximo(), &QPushButton::clicked, this, &TPDVVendaBaseView::BtnProximoCaixaClick);
}

void TPDVVendaBaseView::showEvent(QShowEvent* event)
{
    TPDVBaseMDIChildView::showEvent(event);
    if (m_mostrada)
        return;
    m_mostrada = true;
    PrimeiraExibicao();
    EventoMovido();
    MostrarPagina(TPDVVendaWizard::PaginaEvento);
}

// ------------------------------------------------------------------ pages

void TPDVVendaBaseView::MostrarPagina(TPDVVendaWizard::Pagina pagina)
{
    m_pcVenda->MostrarEtapa(pagina);
    m_pcVenda->SetCaixaVisivel(CaixaNecessario(*FVendaCTR));
    if (pagina == TPDVVendaWizard::PaginaEvento)
        m_tabEvento->Grid()->setFocus();
    else if (pagina == TPDVVendaWizard::PaginaCaixa)
        m_tabCaixa->Preparar(FVendaCTR->IsOpenCash());
    EtapaMostrada(pagina);
}

void TPDVVendaBaseView::MostrarPaginaEventoOuCaixa()
{
    MostrarPagina(CaixaNecessario(*FVendaCTR) ? TPDVVendaWizard::PaginaCaixa : TPDVVendaWizard::PaginaEvento);
}

void TPDVVendaBaseView::EventoMovido()
{
    const TTavoRow* evento = m_tabEvento->Evento();
    m_pcVenda->SetMapa(evento ? evento->AsBytes(QStringLiteral("EVE_MAPA")) : QByteArray());
    m_pcVenda->SetCaixaVisivel(CaixaNecessario(*FVendaCTR));
    m_tabCaixa->SetEvento(m_tabEvento->EventoId(), m_tabEvento->EventoTexto(QStringLiteral("EVE_NOME")));
    EventoAtualizado();
}

// ---------------------------------------------------------------- buttons

void TPDVVendaBaseView::BtnProximoEventoClick()
{
    if (!m_tabEvento->ConfirmarEventoAberto())
        return;
    // The event's offer is read again, so that what was sold, or a sale
    // window that ended or began while the screen stood open, counts from now.
    const qint64 eveId = m_tabEvento->EventoId();
    FVendaCTR->MoverEvento(FVendaCTR->Evento().RecNo());
    EventoEscolhido(eveId);
    MostrarPagina(CaixaNecessario(*FVendaCTR) ? TPDVVendaWizard::PaginaCaixa : TPDVVendaWizard::PaginaEscolha);
}

void TPDVVendaBaseView::BtnProximoCaixaClick() { MostrarPagina(TPDVVendaWizard::PaginaEscolha); }

void TPDVVendaBaseView::BtnAnteriorCaixaClick() { MostrarPagina(TPDVVendaWizard::PaginaEvento); }

// --------------------------------------------------------------- finishing

void TPDVVendaBaseView::BtnFinalizarClick()
{
    if (m_finalizando || !m_pagamento->ConfirmarTroco())
        return;
    bool confirmado = false;
    {
        // The confirmation may wait on the service: a second tap meanwhile is ignored.
        m_finalizando = true;
        const auto liberar = qScopeGuard([this] { m_finalizando = false; });
        confirmado = ConfirmarFinalizacao();
    }
    if (!confirmado)
        return;
    bool fechar = true;
    {
        // The page control takes no input while the sale is stored, handed
        // out and sent, so a second tap cannot sell it again.
        m_finalizando = true;
        const QPointer<QWidget> controles = m_pcVenda;
        controles->setEnabled(false);
        const auto liberar = qScopeGuard([this, controles] {
            if (controles)
                controles->setEnabled(true);
            m_finalizando = false;
        });
        fechar = ExecutarFinalizacao();
    }
    if (fechar)
        close();
    else
        ContinuarAposFinalizacao();
}

} // namespace tavo
