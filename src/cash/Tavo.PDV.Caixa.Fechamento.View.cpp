/*
 * Dialog that lists the events of this point of sale that have an open cash control, lets the
 * operator toggle which ones to close, and closes the selected ones one after another through its
 * own TPDVCaixaCTR. The list is rebuilt from the database each time the dialog is shown. Each row
 * holds SELECIONADO, EVE_ID and EVE_NOME, and the grid reads and marks those rows in place. On
 * confirm, the main window's hooks run around the closings: working screens are closed first, the
 * banner notification is wired to the controller's opening and closing callbacks, and
 * synchronization runs once after the last event.
 */
#include "cash/Tavo.PDV.Caixa.Fechamento.View.h"

#include "framework/Tavo.Preloader.h"
#include "cash/Tavo.PDV.Caixa.CTR.h"
#include "cash/Tavo.PDV.Caixa.View.h"
#include "framework/Tavo.MessageContext.h"
#include "store/Tavo.PDV.Evento.BC.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "ui/Tavo.Buttons.h"
#include "ui/Tavo.Grid.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {

namespace {

// Name of the in-memory flag column that the grid shows as chosen; Selecionar toggles it, and
// BtnConfirmarClick closes only the rows where it is true.
const QString Selecionado = QStringLiteral("SELECIONADO");

} // namespace

TPDVCaixaFechamentoView::TPDVCaixaFechamentoView(QWidget* owner, TPDVEventoBC* pEventoBC, TPDVCaixaBC* pCaixaBC,
                                                 TPDVCaixaFechamentoHooks hooks)
    : TPDVBaseModalView(owner), m_eventoBC(pEventoBC), m_caixaBC(pCaixaBC), m_hooks(std::move(hooks)),
      m_ctr(std::make_unique<TPDVCaixaCTR>())
{
    setObjectName(QStringLiteral("TPDVCaixaFechamentoView"));
    setWindowTitle(QStringLiteral("TavoPDV | Fechamento de Caixa de Eventos"));
    // The same notification serves opening and closing, so the main window hears of each event
    // this dialog closes.
    m_ctr->OnAbertura = m_hooks.notificar;
    m_ctr->OnFechamento = m_hooks.notificar;
    setMinimumSize(760, 520);

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Selecione quais eventos você deseja fechar o caixa..."), this);
    heading->setObjectName(QStringLiteral("LblTitulo"));
    QFont font = heading->font();
    font.setPixelSize(22);
    font.setBold(true);
    heading->setFont(font);
    layout->addWidget(heading);

    m_grid = new TTavoGrid(this);
    m_grid->setObjectName(QStringLiteral("GrdRegistro"));
    m_grid->SetColumns({TTavoGridColumn::Button(QStringLiteral("BtnSelecionar"), QStringLiteral("#"), 130,
                                                QStringLiteral("Selecionar"), QStringLiteral("Selecionar Registro")),
                        TTavoGridColumn::Text(QStringLiteral("EVE_NOME"), QStringLiteral("Evento"), 500)});
    m_grid->SetAutoWidth(true);
    // The grid is bound to m_registro by pointer, so every change to the vector needs a Refresh or
    // RefreshRow before it shows.
    m_grid->SetRows(&m_registro);
    m_grid->SetChosenField(Selecionado);
    m_grid->SetEmptyText(QStringLiteral("<Não existem registros para exibir>"));
    // The row index goes straight to Selecionar, which range-checks it.
    connect(m_grid, &TTavoGrid::ButtonClicked, this, [this](const QString&, int row) { Selecionar(row); });
    layout->addWidget(m_grid, 1);

    auto* cancelar = CaixaTouchButton("BtnCancelar", QStringLiteral("Cancelar"), this);
    auto* confirmar = CaixaTouchButton("BtnConfirmar", QStringLiteral("Confirmar"), this);
    cancelar->setMinimumWidth(200);
    confirmar->setMinimumWidth(200);
    connect(cancelar, &QPushButton::clicked, this, &TPDVCaixaFechamentoView::BtnCancelarClick);
    connect(confirmar, &QPushButton::clicked, this, &TPDVCaixaFechamentoView::BtnConfirmarClick);
    layout->addLayout(NewFooter(cancelar, confirmar));
}

TPDVCaixaFechamentoView::~TPDVCaixaFechamentoView() = default;

void TPDVCaixaFechamentoView::showEvent(QShowEvent* event)
{
    TPDVBaseModalView::showEvent(event);
    // Reloads on every show, so controls opened or closed since the last display are reflected.
    Carregar();
}

void TPDVCaixaFechamentoView::Carregar()
{
    m_registro.clear();
    TPDVCaixaDAO& caixa = m_caixaBC->GetPersistence();
    // Only open controls of the stored point of sale are considered.
    caixa.FilterControleAbertoByPovId(PontoVendaBC().Id());
    TPDVEventoDAO& evento = m_eventoBC->GetPersistence();
    for (const TTavoRow& controle : caixa.Controle().Rows()) {
        const qint64 eveId = controle.AsInt64(QStringLiteral("CAC_EVE_ID"));
        // Several open controls may share one event; this check keeps a single row per event.
        const bool listed = std::any_of(m_registro.begin(), m_registro.end(), [eveId](const TTavoRow& row) {
            return row.AsInt64(QStringLiteral("EVE_ID")) == eveId;
        });
        if (listed)
            continue;
        evento.FilterById(&evento.Evento(), eveId);
        // An event id with no catalogue row is skipped rather than listed without a name.
        if (evento.Evento().IsEmpty())
            continue;
        TTavoRow row;
        // Rows start unselected, so confirming without toggling any row closes nothing.
        row.Set(Selecionado, false);
        row.Set(QStringLiteral("EVE_ID"), eveId);
        row.Set(QStringLiteral("EVE_NOME"), evento.Evento().Rows().front().AsString(QStringLiteral("EVE_NOME")));
        m_registro.push_back(std::move(row));
    }
    m_grid->Refresh();
}

void TPDVCaixaFechamentoView::Selecionar(int row)
{
    // Out-of-range indexes, such as -1, are ignored.
    if (row < 0 || row >= static_cast<int>(m_registro.size()))
        return;
    TTavoRow& registro = m_registro[static_cast<size_t>(row)];
    registro.Set(Selecionado, !registro.AsBoolean(Selecionado));
    m_grid->RefreshRow(row);
}

void TPDVCaixaFechamentoView::BtnConfirmarClick()
{
    // Working screens are closed before any closing starts, even when no row is selected.
    if (m_hooks.fecharFormularios)
        m_hooks.fecharFormularios();
    for (const TTavoRow& registro : m_registro) {
        if (!registro.AsBoolean(Selecionado))
            continue;
        const QString nome = registro.AsString(QStringLiteral("EVE_NOME"));
        // The other selected events are still closed after a failure.
        const QString erro = QStringLiteral("ATENÇÃO! Ocorreu um erro ao fechar o caixa do evento %1. Erro: ").arg(nome);
        // If the event cannot be made current, the error is shown and only that event is skipped;
        // the remaining selected events are still tried.
        try {
            m_ctr->DefinirEvento(registro.AsInt64(QStringLiteral("EVE_ID")));
        } catch (const std::exception& e) {
            TMessageContext::Show(erro + messageOf(e), TSeverity::Error);
            continue;
        }
        // The progress caption and the error prefix both carry the event name, so every message
        // can be traced to its event.
        ExecutarFechamento(*m_ctr, QStringLiteral("Fechando caixa do evento ") + nome, erro);
    }
    // Synchronization runs once, after all selected rows were tried, and the dialog then accepts
    // even when some event could not be made current.
    if (m_hooks.sincronizar)
        m_hooks.sincronizar();
    accept();
}

void TPDVCaixaFechamentoView::BtnCancelarClick()
{
    // Only an explicit Yes rejects the dialog; any other answer keeps it open.
    if (TMessageContext::Question(QStringLiteral("Tem certeza que deseja cancelar?"), TAnswer::No) == TAnswer::Yes)
        reject();
}

} // namespace tavo
