/*
 * Builds the three-page cash flow screen, plus the helpers that the cash and sale screens share
 * for opening, closing and syncing a cash register. The view owns a TPDVCaixaCTR, and the event
 * grid reads that controller's event record set. Each button handler calls the controller, runs
 * slow calls inside RunWithPreloader and reports the outcome through TMessageContext. Control
 * moves from the event page to the option page and then to the movement page through ShowPage, and
 * every finished operation ends in Finalizar, which closes the window. Openings and closings also
 * fire the `notificar` callback through the controller's OnAbertura and OnFechamento hooks.
 */
#include "cash/Tavo.PDV.Caixa.View.h"

#include "framework/Tavo.Preloader.h"
#include "sync/Tavo.PDV.SyncPolicy.h"
#include "config/Tavo.PDV.Config.h"
#include "framework/Tavo.MessageContext.h"
#include "cash/Tavo.PDV.Evento.Senha.View.h"
#include "ui/Tavo.PDV.Valor.View.h"
#include "store/Tavo.PDV.Evento.BC.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "sync/Tavo.PDV.Synchronize.h"
#include "ui/Tavo.Buttons.h"
#include "ui/Tavo.EventoList.h"
#include "ui/Tavo.Grid.h"
#include "ui/Tavo.Keypad.h"
#include "framework/Tavo.UpperCase.View.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tavo {

namespace {

// These are indexes into m_pages. They match the order in which the constructor adds the pages
// (BuildEventoPage, BuildOpcaoPage, BuildMovimentacaoPage), so reordering those calls would make
// ShowPage show and enable the wrong page.
enum Page { PageEvento = 0, PageOpcao = 1, PageMovimentacao = 2 };

// RemoverEvento compares EVE_SITUACAO against this text exactly, case included, so only a row
// holding exactly "Finalizado" may be removed.
const QString Finalizado = QStringLiteral("Finalizado");

// Page title label at 24 px bold, one step larger than the 16 px field labels made by fieldLabel.
QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(24);
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(16);
    font.setBold(true);
    label->setFont(font);
    return label;
}

// Any tipo other than 1 is captioned as a debit. This matches the combo's item data, which is 1
// for credit and -1 for debit.
QString tipoCaption(int tipo) { return tipo == 1 ? QStringLiteral("Crédito") : QStringLiteral("Débito"); }

} // namespace

// The button is at least 160 px wide and `height` high. NoFocus keeps the keyboard focus where it
// was, for example in the history edit, while a button is pressed.
QPushButton* CaixaTouchButton(const char* name, const QString& caption, QWidget* parent, int height)
{
    QPushButton* button = NewButton(parent, name, caption);
    button->setMinimumSize(160, height);
    button->setFocusPolicy(Qt::NoFocus);
    QFont font = button->font();
    font.setPixelSize(20);
    font.setBold(true);
    button->setFont(font);
    return button;
}

bool ConfirmarFechamento(QWidget* owner, qint64 pEveId)
{
    // The password is asked only when the configuration flag is on and the event's stored password
    // is non-blank after trimming, so a password made only of spaces skips the dialog. Cancelling
    // the dialog answers false before the confirmation question is asked.
    if (TPDVConfig::Instance().IsValidaSenhaEvento() && !TPDVEventoBC().GetSenha(pEveId).trimmed().isEmpty()) {
        TPDVEventoSenhaView senha(owner, pEveId);
        if (senha.exec() != QDialog::Accepted)
            return false;
    }
    // The question defaults to No, so only an explicit Yes lets the closing go on.
    return TMessageContext::Question(QStringLiteral("Você confirma o fechamento de caixa?"), TAnswer::No) ==
           TAnswer::Yes;
}

bool ExecutarFechamento(TPDVCaixaCTR& ctr, const QString& espera, const QString& erro)
{
    // Fechamento(false) does the real closing; BtnReimpressaoClick calls Fechamento(true) to
    // reprint instead. The outcome is read from fim after the preloader returns.
    TPDVFinalizacao fim;
    RunWithPreloader([&] { fim = ctr.Fechamento(false); }, espera);
    // A Registro failure answers false, and BtnFechamentoClick then skips the sync. Every other
    // outcome answers true, including Entrega, whose report was not printed.
    if (fim.falha == TPDVFinalizacao::Falha::Registro) {
        TMessageContext::Show(erro + fim.motivo, TSeverity::Error);
        return false;
    }
    if (fim.falha == TPDVFinalizacao::Falha::Entrega) {
        // The event clause is left out when EVE_NOME is empty. With the name SHOW the text reads
        // "O caixa do evento SHOW foi fechado"; with no name it reads "O caixa foi fechado". The
        // trailing space inside the clause keeps the words apart.
        const QString evento = ctr.EventoRow().AsString(QStringLiteral("EVE_NOME"));
        TMessageContext::Show(
            QStringLiteral("ATENÇÃO! O caixa %1foi fechado, mas o relatório de fechamento não foi impresso. Erro: %2"
                           "\r\n\r\nPara imprimi-lo, use \"Reimpressão Último Fechamento\" no Fluxo de Caixa.")
                .arg(evento.isEmpty() ? QString() : QStringLiteral("do evento %1 ").arg(evento), fim.motivo),
            TSeverity::Error);
    }
    return true;
}

bool AbrirCaixa(QWidget* owner, const std::function<void(Currency, const QString&)>& abertura)
{
    // Cancelling the value dialog answers false, and `abertura` is never called.
    TPDVValorView dialog(owner);
    dialog.SetCaption(QStringLiteral("Abertura de Caixa"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // A std::exception thrown by `abertura` is shown and answers false, so the caller neither
    // syncs nor closes its screen.
    try {
        RunWithPreloader([&] { abertura(dialog.Valor(), dialog.Usuario()); }, QStringLiteral("Abrindo caixa..."));
    } catch (const std::exception& e) {
        TMessageContext::ShowFailure(messageOf(e));
        return false;
    }
    return true;
}

void SincronizarAposOperacao()
{
    // A sync failure is shown but not rethrown. The operation before it therefore stays done, and
    // callers still go on to Finalizar.
    try {
        SyncAposOperacao(RunWithPreloader);
    } catch (const std::exception& e) {
        TMessageContext::Show(FalhaSincronizacaoTexto(messageOf(e)), TSeverity::Error);
    }
}

// Both controller hooks get the same callback, so the notification fires after openings and
// closings alike. The pages must be built in the Page enum's order before ShowPage(PageEvento)
// disables the other two.
TPDVCaixaView::TPDVCaixaView(std::function<void()> notificar, QWidget* parent)
    : TPDVBaseMDIChildView(parent), m_ctr(std::make_unique<TPDVCaixaCTR>())
{
    setObjectName(QStringLiteral("TPDVCaixaView"));
    setWindowTitle(QStringLiteral("Fluxo de Caixa"));
    SetShowMaximized(true);
    m_ctr->OnAbertura = notificar;
    m_ctr->OnFechamento = notificar;

    auto* layout = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("PgcCaixa"));
    layout->addWidget(m_pages);
    BuildEventoPage();
    BuildOpcaoPage();
    BuildMovimentacaoPage();
    ShowPage(PageEvento);
}

TPDVCaixaView::~TPDVCaixaView() = default;

void TPDVCaixaView::BuildEventoPage()
{
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("TabEvento"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(heading(QStringLiteral("Selecione o Evento..."), page));
    m_grdEventos = new TTavoGrid(page);
    m_grdEventos->setObjectName(QStringLiteral("GrdEventos"));
    m_grdEventos->SetColumns(EventoListColumns());
    // On a small screen category, organizer and city give way; a long name
    // takes a second line.
    m_grdEventos->setWordWrap(true);
    m_grdEventos->SetAutoWidth(true);
    // The grid reads the controller's event record set directly. BtnProximoClick and RemoverEvento
    // map grid rows back to rows of that set through GridModel.
    m_grdEventos->SetRecordSet(&m_ctr->Evento());
    // The grid's row button triggers removal. Only the row is used; the first argument is ignored.
    connect(m_grdEventos, &TTavoGrid::ButtonClicked, this, [this](const QString&, int row) { RemoverEvento(row); });
    layout->addWidget(m_grdEventos, 1);

    auto* cancelar = CaixaTouchButton("BtnCancelar", QStringLiteral("Cancelar"), page);
    auto* proximo = CaixaTouchButton("BtnProximo", QStringLiteral("Próximo"), page);
    // Cancelar closes the whole screen, not just the page.
    connect(cancelar, &QPushButton::clicked, this, &QWidget::close);
    connect(proximo, &QPushButton::clicked, this, &TPDVCaixaView::BtnProximoClick);
    layout->addLayout(NewFooter(cancelar, proximo));
    m_pages->addWidget(page);
}

void TPDVCaixaView::BuildOpcaoPage()
{
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("TabOpcao"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(heading(QStringLiteral("Selecione a Opção..."), page));
    auto* options = new QHBoxLayout;
    // The option buttons are 160 px square. AtualizarOpcoes enables them according to whether the
    // chosen event's cash is open.
    m_btnAbertura = CaixaTouchButton("BtnAbertura", QStringLiteral("Abertura"), page, 160);
    m_btnLancamento = CaixaTouchButton("BtnLancamento", QStringLiteral("Lançamento"), page, 160);
    m_btnFechamento = CaixaTouchButton("BtnFechamento", QStringLiteral("Fechamento"), page, 160);
    for (QPushButton* b : {m_btnAbertura, m_btnLancamento, m_btnFechamento})
        options->addWidget(b);
    connect(m_btnAbertura, &QPushButton::clicked, this, &TPDVCaixaView::BtnAberturaClick);
    connect(m_btnLancamento, &QPushButton::clicked, this, &TPDVCaixaView::BtnLancamentoClick);
    connect(m_btnFechamento, &QPushButton::clicked, this, &TPDVCaixaView::BtnFechamentoClick);
    layout->addStretch();
    layout->addLayout(options);
    layout->addStretch();

    auto* anterior = CaixaTouchButton("BtnAnteriorOpcao", QStringLiteral("Anterior"), page);
    m_btnReimpressao =
        CaixaTouchButton("BtnReimpressao", QStringLiteral("Reimpressão Último Fechamento"), page);
    connect(anterior, &QPushButton::clicked, this, &TPDVCaixaView::BtnAnteriorOpcaoClick);
    connect(m_btnReimpressao, &QPushButton::clicked, this, &TPDVCaixaView::BtnReimpressaoClick);
    layout->addLayout(NewFooter(anterior, m_btnReimpressao));
    m_pages->addWidget(page);
}

void TPDVCaixaView::BuildMovimentacaoPage()
{
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("TabMovimentacao"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(heading(QStringLiteral("Movimentação do Caixa..."), page));

    auto* body = new QHBoxLayout;
    auto* form = new QVBoxLayout;
    // Starts from the view's font, enlarged to 24 px for the type combo and the history edit. The
    // amount display gets its own 36 px bold font further down.
    QFont big = font();
    big.setPixelSize(24);
    form->addWidget(fieldLabel(QStringLiteral("Tipo"), page));
    m_cbxTipo = new QComboBox(page);
    m_cbxTipo->setObjectName(QStringLiteral("CbxTipo"));
    // The item data, 1 and -1, is what gets written to CAX_TIPO. BtnLancamentoClick selects the
    // item with findData, so a CAX_TIPO matching neither value gives index -1 and the combo shows
    // no selection.
    m_cbxTipo->addItem(QStringLiteral("Crédito"), 1);
    m_cbxTipo->addItem(QStringLiteral("Débito"), -1);
    m_cbxTipo->setMinimumHeight(56);
    m_cbxTipo->setFont(big);
    form->addWidget(m_cbxTipo);
    form->addWidget(fieldLabel(QStringLiteral("Histórico (Descrição)"), page));
    m_edtHistorico = new QLineEdit(page);
    m_edtHistorico->setObjectName(QStringLiteral("EdtHistorico"));
    UseColumnText(m_edtHistorico, 100);
    m_edtHistorico->setMinimumHeight(56);
    m_edtHistorico->setFont(big);
    UseUpperCase(m_edtHistorico);
    form->addWidget(m_edtHistorico);
    form->addWidget(fieldLabel(QStringLiteral("R$ VALOR"), page));
    m_edtValor = new QLineEdit(page);
    m_edtValor->setObjectName(QStringLiteral("EdtValor"));
    // The amount field is read-only and unfocusable because it only displays the keypad.
    // BtnGravarClick reads the amount from the keypad, not from this text.
    m_edtValor->setReadOnly(true);
    m_edtValor->setFocusPolicy(Qt::NoFocus);
    m_edtValor->setAlignment(Qt::AlignCenter);
    QFont amount = font();
    amount.setPixelSize(36);
    amount.setBold(true);
    m_edtValor->setFont(amount);
    m_edtValor->setMinimumHeight(64);
    form->addWidget(m_edtValor);
    form->addStretch();
    body->addLayout(form, 1);

    m_keypad = new TTavoKeypad(page);
    m_keypad->setObjectName(QStringLiteral("PnlTeclado"));
    m_keypad->SetButtonSize(QSize(90, 70));
    m_keypad->SetDisplay(m_edtValor);
    body->addWidget(m_keypad);
    layout->addLayout(body, 1);

    auto* anterior = CaixaTouchButton("BtnAnteriorMovimentacao", QStringLiteral("Anterior"), page);
    // The save caption follows the inkjet setting as the cached configuration holds it when the
    // page is built.
    const bool jatoTinta = TPDVConfig::Instance().ImpressaoCaixaNaJatoTinta();
    m_btnGravar = CaixaTouchButton("BtnGravar",
                              jatoTinta ? QStringLiteral("Gravar e Finalizar")
                                        : QStringLiteral("Gravar e Imprimir Comprovante"),
                              page);
    connect(anterior, &QPushButton::clicked, this, &TPDVCaixaView::BtnAnteriorMovimentacaoClick);
    connect(m_btnGravar, &QPushButton::clicked, this, &TPDVCaixaView::BtnGravarClick);
    layout->addLayout(NewFooter(anterior, m_btnGravar));
    m_pages->addWidget(page);
}

void TPDVCaixaView::ShowPage(int index)
{
    // Only the active page takes input; the pages are reached through the
    // buttons alone.
    for (int i = 0; i < m_pages->count(); ++i)
        m_pages->widget(i)->setEnabled(i == index);
    m_pages->setCurrentIndex(index);
}

void TPDVCaixaView::LimparValor()
{
    m_keypad->Clear();
}

void TPDVCaixaView::AtualizarOpcoes()
{
    // Abertura is enabled only while the cash is closed; Lançamento and Fechamento only while it
    // is open. Reprint follows ContaisLastCash on its own, whatever the open state.
    const bool aberto = m_ctr->IsOpenCash();
    m_btnAbertura->setEnabled(!aberto);
    m_btnLancamento->setEnabled(aberto);
    m_btnFechamento->setEnabled(aberto);
    m_btnReimpressao->setEnabled(m_ctr->ContaisLastCash());
}

void TPDVCaixaView::BtnProximoClick()
{
    try {
        // When there is no current row, the model yields null and DefinirEvento gets 0. If
        // DefinirEvento or AtualizarOpcoes throws, the error is shown and the event page stays up,
        // because the ShowPage call is skipped.
        LimparValor();
        const int row = m_grdEventos->CurrentRow();
        const TTavoRow* evento = m_grdEventos->GridModel()->Row(row);
        m_ctr->DefinirEvento(evento ? evento->AsInt64(QStringLiteral("EVE_ID")) : 0);
        AtualizarOpcoes();
        ShowPage(PageOpcao);
    } catch (const std::exception& e) {
        TMessageContext::Show(messageOf(e), TSeverity::Error);
    }
}

void TPDVCaixaView::BtnAnteriorOpcaoClick()
{
    // Going back drops the controller's pending movement before the event list is shown again.
    m_ctr->CancelarCaixa();
    LimparValor();
    ShowPage(PageEvento);
    m_grdEventos->setFocus();
}

void TPDVCaixaView::BtnLancamentoClick()
{
    LimparValor();
    // DefinirEvento is run again for the current event before Caixa() is read. That record's
    // CAX_TIPO and CAX_HISTORICO then prefill the form.
    m_ctr->DefinirEvento(m_ctr->EventoAtual());
    const TPDVCaixaMovimento& caixa = m_ctr->Caixa();
    m_cbxTipo->setCurrentIndex(m_cbxTipo->findData(caixa.CAX_TIPO));
    m_edtHistorico->setText(caixa.CAX_HISTORICO);
    ShowPage(PageMovimentacao);
    m_cbxTipo->setFocus();
}

void TPDVCaixaView::BtnAnteriorMovimentacaoClick()
{
    // The movement being typed is dropped; the event stays the current one.
    const qint64 evento = m_ctr->EventoAtual();
    // EventoAtual is read before CancelarCaixa so that the same event can be set again once the
    // cancel is done.
    m_ctr->CancelarCaixa();
    LimparValor();
    try {
        m_ctr->DefinirEvento(evento);
        AtualizarOpcoes();
    } catch (const std::exception& e) {
        TMessageContext::Show(messageOf(e), TSeverity::Error);
    }
    ShowPage(PageOpcao);
}

void TPDVCaixaView::BtnAberturaClick()
{
    // Only a successful opening syncs and closes the screen. A cancel or a failure leaves the
    // option page up.
    if (!AbrirCaixa(this, [this](Currency valor, const QString& usuario) { m_ctr->Abertura(valor, usuario); }))
        return;
    SincronizarAposOperacao();
    Finalizar();
}

void TPDVCaixaView::BtnGravarClick()
{
    const Currency valor = m_keypad->Value();
    // Zero and negative amounts are refused before anything is written to the controller's record.
    if (valor <= Currency()) {
        TMessageContext::Show(QStringLiteral("ATENÇÃO! Verifique o R$ Valor, pois ele deve ser maior que 0 (zero)!"),
                              TSeverity::Warning);
        return;
    }
    TPDVCaixaMovimento& caixa = m_ctr->Caixa();
    caixa.CAX_TIPO = m_cbxTipo->currentData().toInt();
    // The history is trimmed and upper-cased, and a blank one gets a default by type: a debit with
    // no text is saved as RETIRADA DE VALOR. The final text is written back to the edit, so the
    // form shows what will be saved even if the question below is declined.
    QString historico = m_edtHistorico->text().trimmed().toUpper();
    if (historico.isEmpty())
        historico = caixa.CAX_TIPO == 1 ? QStringLiteral("ENTRADA DE VALOR") : QStringLiteral("RETIRADA DE VALOR");
    m_edtHistorico->setText(historico);
    caixa.CAX_HISTORICO = historico;
    caixa.CAX_VALOR = valor;

    const TTavoRow& evento = m_ctr->EventoRow();
    const QString crlf = QStringLiteral("\r\n");
    const QString pergunta = QStringLiteral("Confira os dados antes da finalização: ") + crlf + crlf +
                             QStringLiteral("Evento: ") + evento.AsString(QStringLiteral("EVE_NOME")) + crlf +
                             QStringLiteral("Local: ") + evento.AsString(QStringLiteral("EVE_LOCAL")) + crlf +
                             QStringLiteral("Tipo: ") + tipoCaption(caixa.CAX_TIPO).toUpper() + crlf +
                             QStringLiteral("Histórico: ") + historico + crlf + QStringLiteral("R$ Valor: ") +
                             valor.toLocaleText() + crlf + crlf + QStringLiteral("Você confirma esta operação?");
    // The question defaults to No. Declining leaves the record filled in and the form on screen,
    // so the cashier can edit the values and press again.
    if (TMessageContext::Question(pergunta, TAnswer::No) != TAnswer::Yes)
        return;

    TPDVFinalizacao fim;
    // Lancamento runs inside the preloader, and its outcome is read from fim afterwards.
    RunWithPreloader([&] { fim = m_ctr->Lancamento(); }, QStringLiteral("Finalizando..."));
    // After a Registro failure the screen still closes, but without a sync, so the cashier starts
    // again from the event list.
    if (fim.falha == TPDVFinalizacao::Falha::Registro) {
        TMessageContext::Show(
            QStringLiteral("ATENÇÃO! Ocorreu um erro ao gravar o caixa. Repita o processo. Erro: ") + fim.motivo,
            TSeverity::Error);
        Finalizar();
        return;
    }
    if (!fim.Concluida())
        // The movement is recorded: repeating it would record it twice.
        TMessageContext::Show(QStringLiteral("ATENÇÃO! O lançamento foi gravado, mas o comprovante não foi impresso. "
                                             "Não repita o lançamento. Erro: ") +
                                  fim.motivo,
                              TSeverity::Error);
    // The sync runs whether or not the receipt printed, because in both cases the movement is
    // recorded.
    SincronizarAposOperacao();
    Finalizar();
}

void TPDVCaixaView::BtnFechamentoClick()
{
    // Declining the password or the question returns with the screen still open. Otherwise the
    // screen closes whatever the closing's outcome, and it syncs only when ExecutarFechamento
    // answered true.
    if (!ConfirmarFechamento(this, m_ctr->EventoAtual()))
        return;
    if (ExecutarFechamento(*m_ctr))
        SincronizarAposOperacao();
    Finalizar();
}

void TPDVCaixaView::BtnReimpressaoClick()
{
    if (TMessageContext::Question(QStringLiteral("Você confirma a reimpressão do último fechamento?"), TAnswer::No) !=
        TAnswer::Yes)
        return;
    try {
        // The reprint is Fechamento(true). A std::exception is shown, the screen closes either
        // way, and no sync follows a reprint.
        RunWithPreloader([&] { m_ctr->Fechamento(true); }, QStringLiteral("Reimprimindo Fechamento..."));
    } catch (const std::exception& e) {
        TMessageContext::Show(
            QStringLiteral("ATENÇÃO! Ocorreu um erro ao reimprimir o caixa. Repita o processo. Erro: ") + messageOf(e),
            TSeverity::Error);
    }
    Finalizar();
}

void TPDVCaixaView::RemoverEvento(int row)
{
    const TTavoRow* evento = m_grdEventos->GridModel()->Row(row);
    // A row that the model cannot resolve yields null, and nothing happens.
    if (!evento)
        return;
    if (evento->AsString(QStringLiteral("EVE_SITUACAO")) != Finalizado) {
        TMessageContext::Show(QStringLiteral("Para remover este evento ele deve estar com a situação FINALIZADO!"),
                              TSeverity::Warning);
        return;
    }
    if (TMessageContext::Question(QStringLiteral("Tem certeza que deseja remover este evento?"), TAnswer::No) !=
        TAnswer::Yes)
        return;
    try {
        // A failed removal is shown, and the grid is still refreshed after it.
        m_ctr->RemoverEvento(evento->AsInt64(QStringLiteral("EVE_ID")));
    } catch (const std::exception& e) {
        TMessageContext::Show(messageOf(e), TSeverity::Error);
    }
    m_grdEventos->Refresh();
}

void TPDVCaixaView::Finalizar()
{
    // Every finished operation ends here. Because the screen closes, the next operation starts
    // again at the event list.
    close();
}

} // namespace tavo
