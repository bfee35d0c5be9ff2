/*
 * The base shared by the sale screens. It owns the sale controller and the wizard with its event
 * and cash pages, and drives page navigation and the finishing guard. A derived screen builds its
 * choice and payment pages and passes them to MontarPaginas. The first show then runs
 * PrimeiraExibicao, syncs the wizard to the event under the grid's cursor and opens the event
 * page. Each MostrarPagina shows a step, recomputes whether the cash page applies, and hands over
 * to EtapaMostrada. Finishing runs in two guarded phases, confirmation then execution.
 * FFinalizando blocks re-entry, and the wizard takes no input while the sale is stored.
 */
#include "sales/Tavo.PDV.Venda.Base.View.h"

#include "sales/Tavo.PDV.Venda.CTR.h"
#include "ui/Tavo.Buttons.h"
#include "ui/Tavo.Grid.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace tavo {

// The controller moves into FVendaCTR before the body runs, so the event page can hold a reference
// to it. The cash page takes the notification callback.
TPDVVendaBaseView::TPDVVendaBaseView(std::unique_ptr<TPDVVendaCTR> ctr, const QString& objectName,
                                     const QString& titulo, std::function<void()> notificarCaixa, QWidget* parent)
    : TPDVBaseMDIChildView(parent), FVendaCTR(std::move(ctr))
{
    setObjectName(objectName);
    setWindowTitle(titulo);
    SetShowMaximized(true);
    setFont(PixelFont(font(), 21));
    // The wizard and both fixed pages are children of this widget. They are placed in the wizard
    // only by MontarPaginas.
    FPcVenda = new TPDVVendaWizard(this);
    FTabEvento = new TPDVEventoPage(*FVendaCTR, this);
    FTabCaixa = new TPDVCaixaPage(std::move(notificarCaixa), this);
}

TPDVVendaBaseView::~TPDVVendaBaseView()
{
    // The grids show the controller's rows: they go before the controller.
    delete FPcVenda;
}

void TPDVVendaBaseView::MontarPaginas(QWidget* escolha, const QString& captionEscolha, QWidget* info,
                                      TPDVPagamentoPanel* pagamento)
{
    FPagamento = pagamento;
    // The layout is installed on this widget here, so the derived screen calls this once while
    // building its pages.
    FPcVenda->SetPaginas(FTabEvento, QStringLiteral("Selecione o Evento"), FTabCaixa,
                         QStringLiteral("Abertura do Caixa"), escolha, captionEscolha, info,
                         QStringLiteral("Informe o Pagamento"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(FPcVenda);

    connect(FTabEvento, &TPDVEventoPage::EventoMovido, this, &TPDVVendaBaseView::EventoMovido);
    connect(FTabEvento->BtnCancelar(), &QPushButton::clicked, this, &QWidget::close);
    connect(FTabEvento->BtnProximo(), &QPushButton::clicked, this, &TPDVVendaBaseView::BtnProximoEventoClick);
    connect(FTabCaixa->BtnAnterior(), &QPushButton::clicked, this, &TPDVVendaBaseView::BtnAnteriorCaixaClick);
    connect(FTabCaixa->BtnProximo(), &QPushButton::clicked, this, &TPDVVendaBaseView::BtnProximoCaixaClick);
}

void TPDVVendaBaseView::showEvent(QShowEvent* event)
{
    TPDVBaseMDIChildView::showEvent(event);
    // Only the first show runs the setup; later shows keep whatever page is current.
    if (FMostrada)
        return;
    FMostrada = true;
    // The hook runs first, then EventoMovido points the map and cash page at the event under the
    // cursor, and only then is the event page shown.
    PrimeiraExibicao();
    EventoMovido();
    MostrarPagina(TPDVVendaWizard::PaginaEvento);
}

// ------------------------------------------------------------------ pages

void TPDVVendaBaseView::MostrarPagina(TPDVVendaWizard::Pagina pagina)
{
    FPcVenda->MostrarEtapa(pagina);
    // Recomputed on each step, because opening the register for the event changes what
    // CaixaNecessario returns.
    FPcVenda->SetCaixaVisivel(CaixaNecessario(*FVendaCTR));
    if (pagina == TPDVVendaWizard::PaginaEvento)
        FTabEvento->Grid()->setFocus();
    else if (pagina == TPDVVendaWizard::PaginaCaixa)
        FTabCaixa->Preparar(FVendaCTR->IsOpenCash());
    EtapaMostrada(pagina);
}

void TPDVVendaBaseView::BtnAnteriorEscolhaClick()
{
    // Mirrors the forward path: the cash page when it applies, otherwise straight back to the
    // events.
    MostrarPagina(CaixaNecessario(*FVendaCTR) ? TPDVVendaWizard::PaginaCaixa : TPDVVendaWizard::PaginaEvento);
}

void TPDVVendaBaseView::BtnAnteriorInfoClick()
{
    // The payment is cleared before leaving, so returning from the choice page starts it empty.
    FPagamento->Limpar();
    MostrarPagina(TPDVVendaWizard::PaginaEscolha);
}

QHBoxLayout* TPDVVendaBaseView::RodapeEscolha(QWidget* pagina, const char* anterior, const char* proximo,
                                              QPushButton** btnProximo)
{
    QPushButton* voltar = NewSaleButton(pagina, anterior, QStringLiteral("Anterior"));
    QPushButton* seguir = NewSaleButton(pagina, proximo, QStringLiteral("Próximo"));
    connect(voltar, &QPushButton::clicked, this, &TPDVVendaBaseView::BtnAnteriorEscolhaClick);
    connect(seguir, &QPushButton::clicked, this, [this] { ProximoDaEscolha(); });
    // The "Próximo" button is handed back only when the caller passes a place for it.
    if (btnProximo)
        *btnProximo = seguir;
    return NewFooter(voltar, seguir);
}

QHBoxLayout* TPDVVendaBaseView::RodapePagamento(QWidget* pagina)
{
    QPushButton* anterior = NewSaleButton(pagina, "BtnAnteriorInfo", QStringLiteral("Anterior"));
    QPushButton* finalizar = NewSaleButton(pagina, "BtnFinalizar", QStringLiteral("Finalizar e Imprimir"), 260);
    connect(anterior, &QPushButton::clicked, this, &TPDVVendaBaseView::BtnAnteriorInfoClick);
    connect(finalizar, &QPushButton::clicked, this, &TPDVVendaBaseView::BtnFinalizarClick);
    return NewFooter(anterior, finalizar);
}

void TPDVVendaBaseView::EventoMovido()
{
    const TTavoRow* evento = FTabEvento->Evento();
    // With no event under the cursor, the wizard gets an empty map.
    FPcVenda->SetMapa(evento ? evento->AsBytes(QStringLiteral("EVE_MAPA")) : QByteArray());
    FPcVenda->SetCaixaVisivel(CaixaNecessario(*FVendaCTR));
    FTabCaixa->SetEvento(FTabEvento->EventoId(), FTabEvento->EventoTexto(QStringLiteral("EVE_NOME")));
    // The hook runs last, so the screen sees a wizard already following the new event.
    EventoAtualizado();
}

// ---------------------------------------------------------------- buttons

void TPDVVendaBaseView::BtnProximoEventoClick()
{
    // Nothing moves unless the event page confirms the event is open.
    if (!FTabEvento->ConfirmarEventoAberto())
        return;
    // The event's offer is read again, so that what was sold, or a sale
    // window that ended or began while the screen stood open, counts from now.
    const qint64 eveId = FTabEvento->EventoId();
    // Moving to the same record number reopens that event's tickets and boxes. The id is read
    // before the move.
    FVendaCTR->MoverEvento(FVendaCTR->Evento().RecNo());
    EventoEscolhido(eveId);
    MostrarPagina(CaixaNecessario(*FVendaCTR) ? TPDVVendaWizard::PaginaCaixa : TPDVVendaWizard::PaginaEscolha);
}

void TPDVVendaBaseView::BtnProximoCaixaClick() { MostrarPagina(TPDVVendaWizard::PaginaEscolha); }

void TPDVVendaBaseView::BtnAnteriorCaixaClick() { MostrarPagina(TPDVVendaWizard::PaginaEvento); }

// --------------------------------------------------------------- finishing

void TPDVVendaBaseView::BtnFinalizarClick()
{
    // A tap while a finishing runs is ignored. So is one where ConfirmarTroco fails.
    if (FFinalizando || !FPagamento->ConfirmarTroco())
        return;
    bool confirmado = false;
    {
        // The confirmation may wait on the service: a second tap meanwhile is ignored.
        FFinalizando = true;
        // The guard clears the flag even if the confirmation throws.
        const auto liberar = qScopeGuard([this] { FFinalizando = false; });
        confirmado = ConfirmarFinalizacao();
    }
    if (!confirmado)
        return;
    bool fechar = true;
    {
        // The page control takes no input while the sale is stored, handed
        // out and sent, so a second tap cannot sell it again.
        FFinalizando = true;
        // A QPointer is used because the wizard may be destroyed while the finishing runs. The
        // guard then skips re-enabling it.
        const QPointer<QWidget> controles = FPcVenda;
        controles->setEnabled(false);
        const auto liberar = qScopeGuard([this, controles] {
            if (controles)
                controles->setEnabled(true);
            FFinalizando = false;
        });
        // If ExecutarFinalizacao throws, the guard still re-enables input and clears the flag, and
        // neither close() nor ContinuarAposFinalizacao runs.
        fechar = ExecutarFinalizacao();
    }
    if (fechar)
        close();
    else
        ContinuarAposFinalizacao();
}

} // namespace tavo
