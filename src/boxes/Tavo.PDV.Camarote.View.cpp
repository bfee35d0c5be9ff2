#include "boxes/Tavo.PDV.Camarote.View.h"

#include "framework/Tavo.Preloader.h"
#include "sync/Tavo.PDV.SyncPolicy.h"
#include "framework/Tavo.Cpf.h"
#include "framework/Tavo.Exceptions.h"
#include "framework/Tavo.MessageContext.h"
#include "boxes/Tavo.PDV.Camarote.CTR.h"
#include "sales/Tavo.PDV.VendaWizard.View.h"
#include "ui/Tavo.Buttons.h"
#include "ui/Tavo.Grid.h"
#include "framework/Tavo.UpperCase.View.h"

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tavo {

namespace {

const QString kAtivo = QStringLiteral("Ativo");

// A field the cashier reads and does not type in.
QLineEdit* ReadOnlyField(QWidget* parent, const char* name, int pixels, bool bold)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setFont(PixelFont(parent->font(), pixels, bold));
    edit->setMinimumHeight(44);
    return edit;
}

QLabel* Caption(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setFont(PixelFont(parent->font(), 18, true));
    return label;
}

} // namespace

TPDVCamaroteView::TPDVCamaroteView(std::function<void()> notificarCaixa, QWidget* parent)
    : TPDVBaseMDIChildView(parent), FVendaCTR(std::make_unique<TPDVCamaroteCTR>()),
      m_notificarCaixa(std::move(notificarCaixa))
{
    setObjectName(QStringLiteral("TPDVCamaroteView"));
    setWindowTitle(QStringLiteral("Venda de Camarotes"));
    SetShowMaximized(true);
    setFont(PixelFont(font(), 21));

    // One box sale per screen, starting empty.
    FVendaCTR->VendaCamarote().EmptyDataSet();

    m_pcVenda = new TPDVVendaWizard(this);
    m_tabEvento = new TPDVEventoPage(*FVendaCTR, this);
    m_tabCaixa = new TPDVCaixaPage(m_notificarCaixa, this);
    QWidget* tabCamarote = BuildTabCamarote();
    QWidget* tabInfo = BuildTabInfo();
    m_pcVenda->SetPaginas(m_tabEvento, QStringLiteral("Selecione o Evento"), m_tabCaixa,
                          QStringLiteral("Abertura do Caixa"), tabCamarote, QStringLiteral("Selecione o Camarote"),
                          tabInfo, QStringLiteral("Informe o Pagamento"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_pcVenda);

    connect(m_tabEvento, &TPDVEventoPage::EventoMovido, this, &TPDVCamaroteView::EventoMovido);
    connect(m_tabEvento->BtnCancelar(), &QPushButton::clicked, this, &QWidget::close);
    connect(m_tabEvento->BtnProximo(), &QPushButton::clicked, this, &TPDVCamaroteView::BtnProximoEventoClick);
    connect(m_tabCaixa->BtnAnterior(), &QPushButton::clicked, this, &TPDVCamaroteView::BtnAnteriorCaixaClick);
    connect(m_tabCaixa->BtnProximo(), &QPushButton::clicked, this, &TPDVCamaroteView::BtnProximoCaixaClick);
}

TPDVCamaroteView::~TPDVCamaroteView()
{
    // The grids show the controller's rows: they go before the controller.
    delete m_pcVenda;
}

QWidget* TPDVCamaroteView::BuildTabCamarote()
{
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("TabCamarote"));
    m_grdCamarotes = new TTavoGrid(tab);
    m_grdCamarotes->setObjectName(QStringLiteral("GrdCamarotes"));
    m_grdCamarotes->setFont(PixelFont(font(), 19));
    m_grdCamarotes->SetColumns(
        {TTavoGridColumn::Situation(QStringLiteral("CAM_SITUACAO"), QStringLiteral("Situação"), 150),
         TTavoGridColumn::Text(QStringLiteral("CAM_NUMERO"), QStringLiteral("Número"), 110).Aligned(Qt::AlignCenter),
         TTavoGridColumn::Text(QStringLiteral("CAM_DESCRICAO"), QStringLiteral("Camarote"), 360),
         TTavoGridColumn::Money(QStringLiteral("CAM_VALOR"), QStringLiteral("R$ Valor"), 160).Aligned(Qt::AlignCenter),
         TTavoGridColumn::DateTime(QStringLiteral("CAM_VENDA_DATAHORA"), QStringLiteral("Data e Hora da Venda"), 230)});
    m_grdCamarotes->SetAutoWidth(true);
    m_grdCamarotes->SetEmptyText(QStringLiteral("<Não existem dados para exibir>"));
    m_grdCamarotes->SetRecordSet(&FVendaCTR->Camarote());
    connect(m_grdCamarotes, &TTavoGrid::CurrentRowChanged, this, [this](int) { AtualizarBotoes(); });

    QPushButton* anterior = NewSaleButton(tab, "BtnAnteriorCamarote", QStringLiteral("Anterior"));
    m_btnProximoCamarote = NewSaleButton(tab, "BtnProximoCamarote", QStringLiteral("Próximo"));
    connect(anterior, &QPushButton::clicked, this, &TPDVCamaroteView::BtnAnteriorCamaroteClick);
    connect(m_btnProximoCamarote, &QPushButton::clicked, this, &TPDVCamaroteView::BtnProximoCamaroteClick);
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(m_grdCamarotes, 1);
    layout->addLayout(NewFooter(anterior, m_btnProximoCamarote));
    return tab;
}

QLineEdit* TPDVCamaroteView::BuyerField(QWidget* parent, const char* name, const char* field, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setFont(PixelFont(font(), 19));
    edit->setMinimumHeight(44);
    UseColumnText(edit, maxLength);
    // The sale row keeps what is typed while the cashier moves between pages.
    const QString column = QLatin1String(field);
    connect(edit, &QLineEdit::textChanged, this,
            [this, column](const QString& text) { FVendaCTR->VendaCamaroteAtual().Set(column, text); });
    return edit;
}

QWidget* TPDVCamaroteView::BuildTabInfo()
{
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("TabInfo"));

    // What is being sold.
    auto* venda = new QGroupBox(QStringLiteral("Evento e Camarote"), tab);
    venda->setObjectName(QStringLiteral("GbEventoCamarote"));
    venda->setFont(PixelFont(font(), 18, true));
    m_edtEveNome = ReadOnlyField(venda, "EdtEveNome", 19, true);
    m_edtEveLocal = ReadOnlyField(venda, "EdtEveLocal", 19, false);
    m_edtCamNumero = ReadOnlyField(venda, "EdtCamNumero", 19, true);
    m_edtCamDescricao = ReadOnlyField(venda, "EdtCamDescricao", 19, true);
    m_edtCamNumero->setMaximumWidth(120);
    auto* vendaLayout = new QGridLayout(venda);
    vendaLayout->setContentsMargins(8, 4, 8, 8);
    vendaLayout->addWidget(Caption(venda, QStringLiteral("Evento:")), 0, 0);
    vendaLayout->addWidget(m_edtEveNome, 0, 1);
    vendaLayout->addWidget(Caption(venda, QStringLiteral("Local:")), 0, 2);
    vendaLayout->addWidget(m_edtEveLocal, 0, 3);
    vendaLayout->addWidget(Caption(venda, QStringLiteral("Número:")), 1, 0);
    vendaLayout->addWidget(m_edtCamNumero, 1, 1);
    vendaLayout->addWidget(Caption(venda, QStringLiteral("Camarote:")), 1, 2);
    vendaLayout->addWidget(m_edtCamDescricao, 1, 3);
    vendaLayout->setColumnStretch(1, 1);
    vendaLayout->setColumnStretch(3, 1);

    // The amounts.
    m_pagamento = new TPDVPagamentoPanel(tab);
    m_edtValorCamarote = ReadOnlyField(tab, "EdtValorCamarote", 24, true);
    m_edtValorCamarote->setAlignment(Qt::AlignCenter);
    auto* valorCamarote = new QWidget(tab);
    auto* valorCamaroteLayout = new QVBoxLayout(valorCamarote);
    valorCamaroteLayout->setContentsMargins(0, 0, 0, 0);
    valorCamaroteLayout->setSpacing(4);
    valorCamaroteLayout->addWidget(Caption(valorCamarote, QStringLiteral("R$ Valor do Camarote")));
    valorCamaroteLayout->addWidget(m_edtValorCamarote);

    // The buyer.
    auto* comprador = new QGroupBox(QStringLiteral("Informações do Comprador"), tab);
    comprador->setObjectName(QStringLiteral("GbComprador"));
    comprador->setFont(PixelFont(font(), 18, true));
    m_edtNome = BuyerField(comprador, "EdtNome", "CAM_VENDA_NOME", 100);
    UseUpperCase(m_edtNome);
    m_edtTelefone = BuyerField(comprador, "EdtTelefone", "CAM_VENDA_TELEFONE", 20);
    m_edtCpf = BuyerField(comprador, "EdtCpf", "CAM_VENDA_CPF", 18);
    m_edtCpf->installEventFilter(this);
    m_edtEmail = BuyerField(comprador, "EdtEmail", "CAM_VENDA_EMAIL", 100);
    auto* compradorLayout = new QFormLayout(comprador);
    compradorLayout->setContentsMargins(8, 4, 8, 8);
    compradorLayout->addRow(Caption(comprador, QStringLiteral("Nome: *")), m_edtNome);
    compradorLayout->addRow(Caption(comprador, QStringLiteral("Telefone: *")), m_edtTelefone);
    compradorLayout->addRow(Caption(comprador, QStringLiteral("CPF:")), m_edtCpf);
    compradorLayout->addRow(Caption(comprador, QStringLiteral("E-mail:")), m_edtEmail);

    auto* valores = new QVBoxLayout;
    valores->addWidget(valorCamarote);
    valores->addWidget(m_pagamento->BlocoValorPago());
    valores->addWidget(m_pagamento->BlocoValorTroco());
    valores->addWidget(m_pagamento->BlocoValorTotal());
    valores->addStretch(1);
    auto* meio = new QHBoxLayout;
    meio->setSpacing(16);
    meio->addLayout(valores, 2);
    meio->addWidget(comprador, 3, Qt::AlignTop);
    meio->addWidget(m_pagamento->GbCalc(), 0, Qt::AlignTop);

    QPushButton* anterior = NewSaleButton(tab, "BtnAnteriorInfo", QStringLiteral("Anterior"));
    m_btnFinalizar = NewSaleButton(tab, "BtnFinalizar", QStringLiteral("Finalizar e Imprimir"), 260);
    connect(anterior, &QPushButton::clicked, this, &TPDVCamaroteView::BtnAnteriorInfoClick);
    connect(m_btnFinalizar, &QPushButton::clicked, this, &TPDVCamaroteView::BtnFinalizarClick);

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(venda);
    layout->addLayout(meio, 1);
    layout->addLayout(NewFooter(anterior, m_btnFinalizar));
    return tab;
}

void TPDVCamaroteView::showEvent(QShowEvent* event)
{
    TPDVBaseMDIChildView::showEvent(event);
    if (m_mostrada)
        return;
    m_mostrada = true;
    EventoMovido();
    MostrarPagina(TPDVVendaWizard::PaginaEvento);
}

bool TPDVCamaroteView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edtCpf && event->type() == QEvent::FocusOut)
        FormatarCpf();
    return TPDVBaseMDIChildView::eventFilter(watched, event);
}

void TPDVCamaroteView::FormatarCpf()
{
    if (!m_edtCpf->text().trimmed().isEmpty())
        m_edtCpf->setText(FormatCpf(m_edtCpf->text()));
}

// ------------------------------------------------------------------ pages

void TPDVCamaroteView::MostrarPagina(int pagina)
{
    const auto etapa = static_cast<TPDVVendaWizard::Pagina>(pagina);
    m_pcVenda->MostrarEtapa(etapa);
    m_pcVenda->SetCaixaVisivel(CaixaNecessario(*FVendaCTR));
    switch (etapa) {
    case TPDVVendaWizard::PaginaEvento:
        m_tabEvento->Grid()->setFocus();
        break;
    case TPDVVendaWizard::PaginaCaixa:
        m_tabCaixa->Preparar(FVendaCTR->IsOpenCash());
        break;
    case TPDVVendaWizard::PaginaEscolha:
        AtualizarCamarotes();
        m_grdCamarotes->setFocus();
        break;
    case TPDVVendaWizard::PaginaPagamento:
        m_edtNome->setFocus();
        break;
    default:
        break;
    }
    AtualizarBotoes();
}

void TPDVCamaroteView::MostrarPaginaEventoOuCaixa()
{
    MostrarPagina(CaixaNecessario(*FVendaCTR) ? TPDVVendaWizard::PaginaCaixa : TPDVVendaWizard::PaginaEvento);
}

void TPDVCamaroteView::EventoMovido()
{
    const TTavoRow* evento = m_tabEvento->Evento();
    m_pcVenda->SetMapa(evento ? evento->AsBytes(QStringLiteral("EVE_MAPA")) : QByteArray());
    m_pcVenda->SetCaixaVisivel(CaixaNecessario(*FVendaCTR));
    m_tabCaixa->SetEvento(m_tabEvento->EventoId(), m_tabEvento->EventoTexto(QStringLiteral("EVE_NOME")));
    AtualizarCamarotes();
}

void TPDVCamaroteView::RecarregarGrades()
{
    // The events were read again; the cursor stays on the event of the sale.
    {
        const QSignalBlocker blocker(m_tabEvento->Grid());
        m_tabEvento->Grid()->Refresh();
    }
    AtualizarCamarotes();
}

void TPDVCamaroteView::AtualizarCamarotes()
{
    m_grdCamarotes->Refresh();
    AtualizarBotoes();
}

void TPDVCamaroteView::AtualizarBotoes()
{
    m_tabEvento->BtnProximo()->setEnabled(m_tabEvento->Evento() != nullptr);
    m_btnProximoCamarote->setEnabled(FVendaCTR->Camarote().HasCurrent());
}

// ---------------------------------------------------------------- buttons

void TPDVCamaroteView::BtnProximoEventoClick()
{
    if (!m_tabEvento->ConfirmarEventoAberto())
        return;
    FVendaCTR->VendaCamaroteAtual().Set(QStringLiteral("EVE_ID"), m_tabEvento->EventoId());
    // The boxes are read again: what was sold meanwhile shows as sold.
    FVendaCTR->MoverEvento(FVendaCTR->Evento().RecNo());
    MostrarPagina(CaixaNecessario(*FVendaCTR) ? TPDVVendaWizard::PaginaCaixa : TPDVVendaWizard::PaginaEscolha);
}

void TPDVCamaroteView::BtnProximoCaixaClick() { MostrarPagina(TPDVVendaWizard::PaginaEscolha); }

void TPDVCamaroteView::BtnAnteriorCaixaClick() { MostrarPagina(TPDVVendaWizard::PaginaEvento); }

void TPDVCamaroteView::BtnAnteriorCamaroteClick() { MostrarPaginaEventoOuCaixa(); }

void TPDVCamaroteView::BtnProximoCamaroteClick()
{
    TTavoRecordSet& camarotes = FVendaCTR->Camarote();
    if (!camarotes.HasCurrent())
        return;
    if (!SelecionarCamarote(*FVendaCTR)) {
        // A failed check may have brought the service's state: the grids show it.
        RecarregarGrades();
        return;
    }
    const TTavoRow& box = camarotes.Current();
    const Currency valor = box.AsCurrency(QStringLiteral("CAM_VALOR"));
    m_edtEveNome->setText(m_tabEvento->EventoTexto(QStringLiteral("EVE_NOME")));
    m_edtEveLocal->setText(m_tabEvento->EventoTexto(QStringLiteral("EVE_LOCAL")));
    m_edtCamNumero->setText(box.AsString(QStringLiteral("CAM_NUMERO")));
    m_edtCamDescricao->setText(box.AsString(QStringLiteral("CAM_DESCRICAO")));
    m_edtValorCamarote->setText(valor.toMoneyText());
    m_pagamento->Limpar();
    m_pagamento->SetTotal(valor);
    MostrarPagina(TPDVVendaWizard::PaginaPagamento);
}

void TPDVCamaroteView::BtnAnteriorInfoClick()
{
    m_pagamento->Limpar();
    MostrarPagina(TPDVVendaWizard::PaginaEscolha);
}

// --------------------------------------------------------------- finishing

bool TPDVCamaroteView::Confirmar()
{
    if (!m_pagamento->ConfirmarTroco())
        return false;
    if (m_edtNome->text().trimmed().isEmpty()) {
        TMessageContext::Show(QStringLiteral("ATENÇÃO! É obrigatório informar o nome do comprador!"),
                              TSeverity::Warning);
        m_edtNome->setFocus();
        return false;
    }
    if (m_edtTelefone->text().trimmed().isEmpty()) {
        TMessageContext::Show(QStringLiteral("ATENÇÃO! É obrigatório informar o telefone do comprador!"),
                              TSeverity::Warning);
        m_edtTelefone->setFocus();
        return false;
    }
    if (!preloader::IsConnectedInternet()) {
        TMessageContext::Show(QStringLiteral("ATENÇÃO! Não existe comunicação com a Internet! Tente mais tarde!"),
                              TSeverity::Error);
        return false;
    }
    if (!preloader::WebServerOnline()) {
        TMessageContext::Show(QStringLiteral("ATENÇÃO! O servidor Web está fora do ar! Tente mais tarde!"),
                              TSeverity::Error);
        return false;
    }
    // The sale row as typed, the CPF in its formatted form (the field may
    // still have the focus: the buttons never take it).
    FormatarCpf();
    const qint64 camId = FVendaCTR->VendaCamaroteAtual().AsInt64(QStringLiteral("CAM_ID"));
    if (!VerificarCamaroteOnline(*FVendaCTR, camId)) {
        m_pagamento->Limpar();
        RecarregarGrades();
        MostrarPagina(TPDVVendaWizard::PaginaEscolha);
        return false;
    }
    const QString br = QStringLiteral("\r\n");
    const QString pergunta = QStringLiteral("Confira os dados antes da finalização: ") + br + br +
                             QStringLiteral("Evento: ") + m_edtEveNome->text() + br + QStringLiteral("Local: ") +
                             m_edtEveLocal->text() + br + QStringLiteral("Camarote: ") + m_edtCamDescricao->text() +
                             br + QStringLiteral("R$ Valor: ") + m_pagamento->Total().toLocaleText() + br + br +
                             QStringLiteral("Você confirma esta operação?");
    return TMessageContext::Question(pergunta, TAnswer::No) == TAnswer::Yes;
}

void TPDVCamaroteView::BtnFinalizarClick()
{
    if (m_finalizando)
        return;
    m_finalizando = true;
    const bool confirmado = Confirmar();
    m_finalizando = false;
    if (confirmado)
        Finalizar();
}

void TPDVCamaroteView::Finalizar()
{
    // The page control takes no input while the box is sold, printed and sent,
    // so a second tap cannot sell it again.
    TPDVCamaroteFinalizacao fim = TPDVCamaroteFinalizacao::NaoConcluida;
    {
        m_finalizando = true;
        m_pcVenda->setEnabled(false);
        const auto liberar = qScopeGuard([this] {
            m_pcVenda->setEnabled(true);
            m_finalizando = false;
        });
        fim = FinalizarImprimirSincronizar(*FVendaCTR);
    }
    if (fim == TPDVCamaroteFinalizacao::Encerrada) {
        close();
        return;
    }
    // Nothing was sold: back to the boxes as the service has them.
    m_pagamento->Limpar();
    RecarregarGrades();
    MostrarPagina(TPDVVendaWizard::PaginaEscolha);
}

// ------------------------------------------------- the controller's outcomes

namespace {

// A box check's outcome for the cashier: the warning, then a failure to
// bring the service's state (reported like any failure nobody caught).
bool Informar(const TPDVCamaroteVerificacao& verificacao)
{
    if (!verificacao.aviso.isEmpty())
        TMessageContext::Show(verificacao.aviso, TSeverity::Warning);
    if (!verificacao.sincronizacao.isEmpty())
        TMessageContext::ShowFailure(verificacao.sincronizacao);
    return verificacao.disponivel;
}

// Runs a box check; the service could not be asked: reported like any
// failure nobody caught.
bool Verificar(const std::function<TPDVCamaroteVerificacao()>& verificar)
{
    try {
        return Informar(verificar());
    } catch (const std::exception& e) {
        TMessageContext::ShowFailure(messageOf(e));
        return false;
    }
}

} // namespace

bool TPDVCamaroteView::SelecionarCamarote(TPDVCamaroteCTR& ctr)
{
    return Verificar([&ctr] { return ctr.SelecionarCamarote(); });
}

bool TPDVCamaroteView::VerificarCamaroteOnline(TPDVCamaroteCTR& ctr, qint64 camId)
{
    return Verificar([&ctr, camId] { return ctr.VerificarCamaroteOnline(camId); });
}

TPDVCamaroteFinalizacao TPDVCamaroteView::FinalizarImprimirSincronizar(TPDVCamaroteCTR& ctr)
{
    using Falha = TPDVFinalizacao::Falha;
    for (;;) {
        const TPDVFinalizacao fim = ctr.FinalizarImprimirSincronizarCamarote();
        switch (fim.falha) {
        case Falha::Nenhuma:
            if (!fim.sincronizacao.isEmpty())
                TMessageContext::Show(FalhaSincronizacaoTexto(fim.sincronizacao), TSeverity::Error);
            return TPDVCamaroteFinalizacao::Encerrada;
        case Falha::SemConfirmacao: {
            if (fim.podeRepetir &&
                TMessageContext::Question(fim.motivo + QStringLiteral("\r\n\r\nDeseja tentar novamente?"),
                                          TAnswer::No) == TAnswer::Yes)
                continue;
            if (!fim.podeRepetir)
                TMessageContext::Show(fim.motivo, TSeverity::Error);
            const TPDVFinalizacao depois = ctr.DesistirSemConfirmacao();
            if (!depois.sincronizacao.isEmpty())
                TMessageContext::Show(QStringLiteral("ATENÇÃO! Não foi possível sincronizar os dados: ") +
                                          depois.sincronizacao,
                                      TSeverity::Error);
            if (!depois.Registrada())
                return TPDVCamaroteFinalizacao::NaoConcluida;
            if (depois.entregue)
                TMessageContext::Show(QStringLiteral("O servidor confirmou a venda do camarote, que foi registrada "
                                                     "neste terminal com o seu crédito no caixa. Os vouchers foram "
                                                     "impressos."),
                                      TSeverity::Information);
            else
                TMessageContext::Show(QStringLiteral("ATENÇÃO! O servidor confirmou a venda do camarote, que foi "
                                                     "registrada neste terminal com o seu crédito no caixa, mas os "
                                                     "vouchers não foram impressos: %1 Eles podem ser impressos em "
                                                     "\"Reimpressão\".")
                                          .arg(depois.motivo),
                                      TSeverity::Error);
            return TPDVCamaroteFinalizacao::Encerrada;
        }
        case Falha::Registro:
            TMessageContext::Show(QStringLiteral("ATENÇÃO! Ocorreu um erro ao finalizar a venda. Repita o processo de "
                                                 "venda. Erro: ") +
                                      fim.motivo,
                                  TSeverity::Error);
            return TPDVCamaroteFinalizacao::Encerrada;
        case Falha::Entrega:
            // The sale is recorded and credited; only the vouchers are missing.
            TMessageContext::Show(QStringLiteral("ATENÇÃO! A venda do camarote foi concluída, mas os vouchers não "
                                                 "foram impressos: %1 Eles podem ser impressos em \"Reimpressão\".")
                                      .arg(fim.motivo),
                                  TSeverity::Error);
            break;
        default: // the service holds the sale, this terminal could not record it
            TMessageContext::Show(fim.motivo, TSeverity::Error);
            break;
        }
        // The service's catalogue brings the box's new state (and, after a
        // local failure, the buyer and moment the reprint needs).
        const QString sincronizacao = ctr.SincronizarTudo();
        if (!sincronizacao.isEmpty())
            TMessageContext::Show(FalhaSincronizacaoTexto(sincronizacao), TSeverity::Error);
        return TPDVCamaroteFinalizacao::Encerrada;
    }
}

} // namespace tavo
