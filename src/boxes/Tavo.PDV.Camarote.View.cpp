/*
 * The box-sale screen: a wizard whose choice page lists the chosen event's boxes from the
 * controller's Camarote record set, and whose payment page shows the event, the box, its price and
 * the payment panel beside the buyer's fields, which write into the controller's sale row as they
 * are typed. Leaving the choice page runs the controller's box selection. Finishing checks the
 * buyer and the connection, checks the box online again and asks for confirmation. It then repeats
 * the controller's finishing until it gets an outcome that is not a retry, turning each kind of
 * failure into messages, a new attempt or a withdrawal. The controller shows nothing; every
 * verdict and failure is worded here.
 */
#include "boxes/Tavo.PDV.Camarote.View.h"

#include "framework/Tavo.Preloader.h"
#include "sync/Tavo.PDV.SyncPolicy.h"
#include "framework/Tavo.Cpf.h"
#include "framework/Tavo.Exceptions.h"
#include "framework/Tavo.Logger.h"
#include "framework/Tavo.MessageContext.h"
#include "boxes/Tavo.PDV.Camarote.CTR.h"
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
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tavo {

namespace {

const QString kAtivo = QStringLiteral("Ativo");

// Log prefix of this screen; Registrar writes its failures under the method name
// FinalizarImprimir.
const TLogPrefix kLogCamaroteView("TPDVCamaroteView");

// What the finishing left undone is logged as the screen's finishing.
const QString& Registrar(const QString& falha)
{
    Logger().Error(kLogCamaroteView("FinalizarImprimir") + falha);
    // The text comes back untouched, so a call can sit inside the message being shown: one string
    // is both logged and shown.
    return falha;
}

// A field the cashier reads and does not type in.
QLineEdit* ReadOnlyField(QWidget* parent, const char* name, int pixels, bool bold)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    // Without focus these fields drop out of the tab order, so Tab moves only between the fields
    // the cashier fills in.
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
    : TPDVVendaBaseView(std::make_unique<TPDVCamaroteCTR>(), QStringLiteral("TPDVCamaroteView"),
                        QStringLiteral("Venda de Camarotes"), std::move(notificarCaixa), parent)
{
    // One box sale per screen, starting empty.
    CamaroteCTR().VendaCamarote().EmptyDataSet();

    // BuildTabInfo creates m_pagamento, so it must run before MontarPaginas, which receives that
    // panel.
    QWidget* tabCamarote = BuildTabCamarote();
    QWidget* tabInfo = BuildTabInfo();
    MontarPaginas(tabCamarote, QStringLiteral("Selecione o Camarote"), tabInfo, m_pagamento);
}

TPDVCamaroteView::~TPDVCamaroteView() = default;

// The cast holds only because the constructor hands the base a TPDVCamaroteCTR as its controller.
TPDVCamaroteCTR& TPDVCamaroteView::CamaroteCTR() { return static_cast<TPDVCamaroteCTR&>(VendaCTR()); }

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
    // The grid's current row is the box that SelecionarCamarote reads and that ProximoDaEscolha
    // copies into the payment page.
    m_grdCamarotes->SetRecordSet(&CamaroteCTR().Camarote());
    // Moving the cursor, including onto no row, re-evaluates whether "Próximo" may be pressed.
    connect(m_grdCamarotes, &TTavoGrid::CurrentRowChanged, this, [this](int) { AtualizarBotoes(); });

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(m_grdCamarotes, 1);
    // RodapeEscolha fills m_btnProximoCamarote, which AtualizarBotoes dereferences, so this tab
    // must be built before any page is shown.
    layout->addLayout(RodapeEscolha(tab, "BtnAnteriorCamarote", "BtnProximoCamarote", &m_btnProximoCamarote));
    return tab;
}

QLineEdit* TPDVCamaroteView::BuyerField(QWidget* parent, const char* name, const char* field, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setFont(PixelFont(font(), 19));
    edit->setMinimumHeight(44);
    // maxLength limits what the cashier can type, e.g. 100 characters for the name and 18 for the
    // CPF as passed below.
    UseColumnText(edit, maxLength);
    // The sale row keeps what is typed while the cashier moves between pages.
    const QString column = QLatin1String(field);
    // Each change is stored at once; VendaCamaroteAtual creates the sale row with zero ids when it
    // is empty, so typing before a box is chosen still has a row to write to.
    connect(edit, &QLineEdit::textChanged, this,
            [this, column](const QString& text) { CamaroteCTR().VendaCamaroteAtual().Set(column, text); });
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
    // The name goes to the sale row in upper case, because the upper-case conversion changes the
    // field text and that change reaches the textChanged handler.
    UseUpperCase(m_edtNome);
    m_edtTelefone = BuyerField(comprador, "EdtTelefone", "CAM_VENDA_TELEFONE", 20);
    m_edtCpf = BuyerField(comprador, "EdtCpf", "CAM_VENDA_CPF", 18);
    // The filter lets eventFilter format the CPF when the cashier leaves the field.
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


    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(venda);
    layout->addLayout(meio, 1);
    layout->addLayout(RodapePagamento(tab));
    return tab;
}

bool TPDVCamaroteView::eventFilter(QObject* watched, QEvent* event)
{
    // Only focus loss on the CPF field is handled here; the event is not consumed.
    if (watched == m_edtCpf && event->type() == QEvent::FocusOut)
        FormatarCpf();
    // The base filter still sees every event, so its own handling is kept.
    return TPDVBaseMDIChildView::eventFilter(watched, event);
}

void TPDVCamaroteView::FormatarCpf()
{
    // A blank CPF is left as it is, since the field is optional. setText fires textChanged, so the
    // formatted CPF also replaces the typed one in the sale row.
    if (!m_edtCpf->text().trimmed().isEmpty())
        m_edtCpf->setText(FormatCpf(m_edtCpf->text()));
}

// ------------------------------------------------------------------ pages

void TPDVCamaroteView::EtapaMostrada(TPDVVendaWizard::Pagina pagina)
{
    switch (pagina) {
    case TPDVVendaWizard::PaginaEscolha:
        // Coming back to the choice page reads the boxes again, so boxes sold meanwhile show as
        // sold.
        AtualizarCamarotes();
        m_grdCamarotes->setFocus();
        break;
    case TPDVVendaWizard::PaginaPagamento:
        m_edtNome->setFocus();
        break;
    default:
        break;
    }
    // Runs on every page change, because the buttons depend on the event and the box that are now
    // current.
    AtualizarBotoes();
}

void TPDVCamaroteView::EventoAtualizado() { AtualizarCamarotes(); }

void TPDVCamaroteView::RecarregarGrades()
{
    // The events were read again; the cursor stays on the event of the sale.
    {
        // Signals are blocked only for the event grid's refresh; the box grid refreshes after the
        // blocker has gone.
        const QSignalBlocker blocker(TabEvento()->Grid());
        TabEvento()->Grid()->Refresh();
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
    // The event page moves on only with an event chosen, and the box page only with a box row
    // current.
    TabEvento()->BtnProximo()->setEnabled(TabEvento()->Evento() != nullptr);
    m_btnProximoCamarote->setEnabled(CamaroteCTR().Camarote().HasCurrent());
}

// ---------------------------------------------------------------- buttons

void TPDVCamaroteView::EventoEscolhido(qint64 eveId)
{
    // The boxes were read again: what was sold meanwhile shows as sold.
    CamaroteCTR().VendaCamaroteAtual().Set(QStringLiteral("EVE_ID"), eveId);
}

void TPDVCamaroteView::ProximoDaEscolha()
{
    TTavoRecordSet& camarotes = CamaroteCTR().Camarote();
    if (!camarotes.HasCurrent())
        return;
    // SelecionarCamarote stores the box and its event in the sale row only when the check passes;
    // on failure nothing is stored and the cashier stays on the choice page.
    if (!SelecionarCamarote(CamaroteCTR())) {
        // A failed check may have brought the service's state: the grids show it.
        RecarregarGrades();
        return;
    }
    // The payment page is filled from the grid's current row, the same row the check just
    // accepted.
    const TTavoRow& box = camarotes.Current();
    const Currency valor = box.AsCurrency(QStringLiteral("CAM_VALOR"));
    m_edtEveNome->setText(TabEvento()->EventoTexto(QStringLiteral("EVE_NOME")));
    m_edtEveLocal->setText(TabEvento()->EventoTexto(QStringLiteral("EVE_LOCAL")));
    m_edtCamNumero->setText(box.AsString(QStringLiteral("CAM_NUMERO")));
    m_edtCamDescricao->setText(box.AsString(QStringLiteral("CAM_DESCRICAO")));
    m_edtValorCamarote->setText(valor.toMoneyText());
    // Clearing the panel before setting the total keeps amounts paid toward an earlier box from
    // carrying over.
    m_pagamento->Limpar();
    m_pagamento->SetTotal(valor);
    MostrarPagina(TPDVVendaWizard::PaginaPagamento);
}

// --------------------------------------------------------------- finishing

bool TPDVCamaroteView::ConfirmarFinalizacao()
{
    // Name and telephone are required, as the captions' asterisks say; CPF and e-mail may stay
    // empty.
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
    // Connectivity is checked after the buyer fields and before any request, so a missing buyer
    // never reaches the service.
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
    // The box comes from the sale row stored at selection, not from the grid, whose cursor may
    // have moved since.
    const qint64 camId = CamaroteCTR().VendaCamaroteAtual().AsInt64(QStringLiteral("CAM_ID"));
    // The box is checked again because time has passed on the payment page. On failure the payment
    // is cleared, the grids show the service's state, and the cashier is sent back to choose.
    if (!VerificarCamaroteOnline(CamaroteCTR(), camId)) {
        m_pagamento->Limpar();
        RecarregarGrades();
        MostrarPagina(TPDVVendaWizard::PaginaEscolha);
        return false;
    }
    // CRLF line breaks separate the lines of the confirmation text.
    const QString br = QStringLiteral("\r\n");
    const QString pergunta = QStringLiteral("Confira os dados antes da finalização: ") + br + br +
                             QStringLiteral("Evento: ") + m_edtEveNome->text() + br + QStringLiteral("Local: ") +
                             m_edtEveLocal->text() + br + QStringLiteral("Camarote: ") + m_edtCamDescricao->text() +
                             br + QStringLiteral("R$ Valor: ") + m_pagamento->Total().toLocaleText() + br + br +
                             QStringLiteral("Você confirma esta operação?");
    // The default answer is No, so the operation goes ahead only on an explicit Yes.
    return TMessageContext::Question(pergunta, TAnswer::No) == TAnswer::Yes;
}

bool TPDVCamaroteView::ExecutarFinalizacao()
{
    // Only Encerrada counts as finished; NaoConcluida, after a withdrawal that recorded nothing,
    // returns false.
    return FinalizarImprimirSincronizar(CamaroteCTR()) == TPDVCamaroteFinalizacao::Encerrada;
}

void TPDVCamaroteView::ContinuarAposFinalizacao()
{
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
    // The warning comes first and the synchronization failure second; neither changes the verdict
    // that is returned.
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
    // A failing request (the controller lets it pass) is shown and counts as unavailable, so the
    // cashier cannot move on with an unchecked box.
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
    // The loop repeats only when the cashier accepts a new attempt after an unanswered
    // confirmation; every other path returns.
    for (;;) {
        const TPDVFinalizacao fim = ctr.FinalizarImprimirSincronizarCamarote();
        switch (fim.falha) {
        // Sold, printed and synchronized. A synchronization failure is reported, but the sale
        // still counts as finished.
        case Falha::Nenhuma:
            if (!fim.sincronizacao.isEmpty())
                TMessageContext::Show(FalhaSincronizacaoTexto(Registrar(fim.sincronizacao)), TSeverity::Error);
            return TPDVCamaroteFinalizacao::Encerrada;
        case Falha::SemConfirmacao: {
            // A new attempt is offered only when the controller allows it, with No as the default
            // answer.
            if (fim.podeRepetir &&
                TMessageContext::Question(fim.motivo + QStringLiteral("\r\n\r\nDeseja tentar novamente?"),
                                          TAnswer::No) == TAnswer::Yes)
                continue;
            // When no new attempt is allowed, the service's answer is shown as an error. When the
            // cashier declined, it was already read in the question.
            if (!fim.podeRepetir)
                TMessageContext::Show(fim.motivo, TSeverity::Error);
            // Giving up synchronizes the boxes; if that finds the sale at the service and records
            // it here, the vouchers print now.
            const TPDVFinalizacao depois = ctr.DesistirSemConfirmacao();
            if (!depois.sincronizacao.isEmpty())
                TMessageContext::Show(QStringLiteral("ATENÇÃO! Não foi possível sincronizar os dados: ") +
                                          Registrar(depois.sincronizacao),
                                      TSeverity::Error);
            // Nothing was recorded here, so the sale is not concluded and the caller can go on
            // from there.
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
                                          .arg(Registrar(depois.motivo)),
                                      TSeverity::Error);
            return TPDVCamaroteFinalizacao::Encerrada;
        }
        // Nothing was recorded; the message asks the cashier to repeat the sale, and no
        // synchronization follows.
        case Falha::Registro:
            TMessageContext::Show(QStringLiteral("ATENÇÃO! Ocorreu um erro ao finalizar a venda. Repita o processo de "
                                                 "venda. Erro: ") +
                                      fim.motivo,
                                  TSeverity::Error);
            return TPDVCamaroteFinalizacao::Encerrada;
        // Entrega and the default case (NaoRegistrada) leave the switch to run the synchronization
        // below.
        case Falha::Entrega:
            // The sale is recorded and credited; only the vouchers are missing.
            TMessageContext::Show(QStringLiteral("ATENÇÃO! A venda do camarote foi concluída, mas os vouchers não "
                                                 "foram impressos: %1 Eles podem ser impressos em \"Reimpressão\".")
                                      .arg(Registrar(fim.motivo)),
                                  TSeverity::Error);
            break;
        // Here the controller's message already names the amount not credited and points to
        // "Reimpressão".
        default: // the service holds the sale, this terminal could not record it
            TMessageContext::Show(fim.motivo, TSeverity::Error);
            break;
        }
        // The service's catalogue brings the box's new state (and, after a
        // local failure, the buyer and moment the reprint needs).
        const QString sincronizacao = ctr.SincronizarTudo();
        if (!sincronizacao.isEmpty())
            TMessageContext::Show(FalhaSincronizacaoTexto(Registrar(sincronizacao)), TSeverity::Error);
        // After Entrega or NaoRegistrada the sale exists at the service, so the screen finishes
        // even when the synchronization failed.
        return TPDVCamaroteFinalizacao::Encerrada;
    }
}

} // namespace tavo
