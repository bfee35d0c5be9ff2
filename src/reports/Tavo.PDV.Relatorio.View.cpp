/*
 * Builds and drives the reports screen: a tab widget whose first tab picks an event (or all events
 * through the check box) and whose second takes an optional period and opens one of three reports
 * through the controller. Only one tab is enabled at a time: showing the window or going back
 * enables the event tab, and "Próximo" does the reverse. The grid reads the controller's Evento
 * record set, and VisualizarRelatorio takes the report's event from that set's current row. A
 * right click or a finished tap-and-hold opens the pop-up menu, whose actions each run through
 * ExecutarProcesso.
 */
#include "reports/Tavo.PDV.Relatorio.View.h"

#include "config/Tavo.PDV.Config.h"
#include "framework/Tavo.MessageContext.h"
#include "reports/Tavo.PDV.Relatorio.CTR.h"
#include "ui/Tavo.PDV.Senha.View.h"
#include "ui/Tavo.Buttons.h"
#include "ui/Tavo.DateTimeEdit.h"
#include "ui/Tavo.EventoList.h"
#include "ui/Tavo.Grid.h"

#include <QCheckBox>
#include <QGestureEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTapAndHoldGesture>
#include <QVBoxLayout>

namespace tavo {

namespace {

// Large enough for a finger.
const QSize FooterButton(200, 60);
const QSize ReportButton(260, 60);

} // namespace

// m_ctr is created in the initializer list, before the body builds the tabs, because
// BuildTabEvento binds the grid to m_ctr->Evento() and would otherwise dereference an empty
// pointer.
TPDVRelatorioView::TPDVRelatorioView(QWidget* parent)
    : TPDVBaseMDIChildView(parent), m_ctr(std::make_unique<TPDVRelatorioCTR>())
{
    setObjectName(QStringLiteral("TPDVRelatorioView"));
    setWindowTitle(QStringLiteral("Relatórios"));
    SetShowMaximized(true);
    // Texts large enough to read at arm's length on a touch screen.
    setStyleSheet(QStringLiteral("QWidget { font-size: 18px; }"
                                 "#GrdEventos, #GrdEventos QHeaderView { font-size: 16px; }"
                                 "QTabBar::tab { min-height: 50px; padding: 0 24px; }"
                                 "QCheckBox::indicator { width: 36px; height: 36px; }"
                                 "QGroupBox { font-weight: bold; }"));

    // Tab order matters: index 0 is the event tab and index 1 the report tab, and ShowEventTab and
    // BtnProximoClick switch between them by these indices.
    m_pgcRelatorio = new QTabWidget(this);
    m_pgcRelatorio->setObjectName(QStringLiteral("PgcRelatorio"));
    m_tabEvento = BuildTabEvento();
    m_tabRelatorio = BuildTabRelatorio();
    m_pgcRelatorio->addTab(m_tabEvento, QStringLiteral("Selecione o Evento..."));
    m_pgcRelatorio->addTab(m_tabRelatorio, QStringLiteral("Impressão de Relatórios..."));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_pgcRelatorio);

    BuildMenu();
    // Without this grab the widget receives no tap-and-hold gesture events, and event() would
    // never open the menu by touch.
    grabGesture(Qt::TapAndHoldGesture);
}

TPDVRelatorioView::~TPDVRelatorioView() = default;

QWidget* TPDVRelatorioView::BuildTabEvento()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabEvento"));
    m_cbEventos = new QCheckBox(QStringLiteral("Marque esta opção para tirar relatórios baseados em todos os eventos"), tab);
    m_cbEventos->setObjectName(QStringLiteral("CbEventos"));
    // The check box takes the footer buttons' height so the whole row is a finger-sized target.
    m_cbEventos->setMinimumHeight(FooterButton.height());

    m_grdEventos = new TTavoGrid(tab);
    m_grdEventos->setObjectName(QStringLiteral("GrdEventos"));
    m_grdEventos->SetColumns(EventoListColumns());
    // On a small screen category, organizer and city give way, so that date,
    // name and venue stay readable; a long name takes a second line.
    m_grdEventos->SetAutoWidth(true);
    m_grdEventos->setWordWrap(true);
    m_grdEventos->SetEmptyText(QStringLiteral("<Não existem dados para exibir>"));
    // The grid keeps the address of the controller's record set; m_ctr owns it and lives as long
    // as the view, so the address stays valid for the grid's life.
    m_grdEventos->SetRecordSet(&m_ctr->Evento());

    auto* btnCancelar = NewButton(tab, "BtnCancelar", QStringLiteral("Cancelar"), FooterButton);
    auto* btnProximo = NewButton(tab, "BtnProximo", QStringLiteral("Próximo"), FooterButton);
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(m_cbEventos);
    layout->addWidget(m_grdEventos, 1);
    layout->addLayout(NewFooter(btnCancelar, btnProximo));

    connect(m_cbEventos, &QCheckBox::clicked, this, &TPDVRelatorioView::CbEventosClick);
    // Of the grid's buttons only BtnRemover is handled; a click on any other named button does
    // nothing here.
    connect(m_grdEventos, &TTavoGrid::ButtonClicked, this, [this](const QString& name, int row) {
        if (name == QStringLiteral("BtnRemover"))
            RemoverEvento(row);
    });
    connect(btnCancelar, &QPushButton::clicked, this, &QWidget::close);
    connect(btnProximo, &QPushButton::clicked, this, &TPDVRelatorioView::BtnProximoClick);
    return tab;
}

QWidget* TPDVRelatorioView::BuildTabRelatorio()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabRelatorio"));

    auto* filtro = new QGroupBox(QStringLiteral("Filtro por Data e Hora de Lançamento (Opcional)"), tab);
    filtro->setObjectName(QStringLiteral("GrpFiltro"));
    m_edtInicial = new TTavoDateTimeEdit(filtro);
    m_edtInicial->setObjectName(QStringLiteral("EdtInicial"));
    m_edtFinal = new TTavoDateTimeEdit(filtro);
    m_edtFinal->setObjectName(QStringLiteral("EdtFinal"));
    auto* periodo = new QHBoxLayout(filtro);
    periodo->addWidget(m_edtInicial, 1);
    periodo->addWidget(new QLabel(QStringLiteral("até"), filtro));
    periodo->addWidget(m_edtFinal, 1);

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(filtro);
    // Each entry yields one group box with one button; the lambda captures the enum value by copy,
    // so each button opens its own report.
    const struct {
        const char* group;
        const char* title;
        const char* button;
        TRelatorio relatorio;
    } reports[] = {{"GrpVendas", "Relatório de Vendas", "BtnVisualizarVendas", TRelatorio::Vendas},
                   {"GrpCaixa", "Relatório de Caixa", "BtnVisualizarCaixa", TRelatorio::Caixa},
                   {"GrpCamarotes", "Relatório de Camarotes", "BtnVisualizarCamarotes", TRelatorio::Camarotes}};
    for (const auto& r : reports) {
        // Titles hold accented text and go through fromUtf8, while object names are plain ASCII
        // and use fromLatin1.
        auto* group = new QGroupBox(QString::fromUtf8(r.title), tab);
        group->setObjectName(QString::fromLatin1(r.group));
        auto* visualizar = NewButton(group, r.button, QStringLiteral("Visualizar Relatório"), ReportButton);
        auto* row = new QHBoxLayout(group);
        row->addWidget(visualizar);
        row->addStretch(1);
        layout->addWidget(group);
        connect(visualizar, &QPushButton::clicked, this, [this, relatorio = r.relatorio] { VisualizarRelatorio(relatorio); });
    }
    layout->addStretch(1);

    auto* btnAnterior = NewButton(tab, "BtnAnterior", QStringLiteral("Anterior"), FooterButton);
    auto* btnSair = NewButton(tab, "BtnSair", QStringLiteral("Sair"), FooterButton);
    layout->addLayout(NewFooter(btnAnterior, btnSair));
    connect(btnAnterior, &QPushButton::clicked, this, &TPDVRelatorioView::BtnAnteriorClick);
    connect(btnSair, &QPushButton::clicked, this, &QWidget::close);
    return tab;
}

void TPDVRelatorioView::BuildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PmnRelatorio"));
    m_menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 50px; padding: 0 24px; }"));
    // The helper adds an action with an object name and connects it to the given member slot, so
    // each menu entry is one call.
    const auto add = [this](const char* name, const QString& text, void (TPDVRelatorioView::*slot)()) {
        QAction* action = m_menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, slot);
    };
    add("MniRemoverCaixasFechados", QStringLiteral("Remover Caixas Fechados"),
        &TPDVRelatorioView::MniRemoverCaixasFechadosClick);
    m_menu->addSeparator();
    add("MniRestaurarUltimoCaixaFechado", QStringLiteral("Restaurar Último Caixa Fechado"),
        &TPDVRelatorioView::MniRestaurarUltimoCaixaFechadoClick);
    m_menu->addSeparator();
    add("MniRestaurarCaixaAtual", QStringLiteral("Restaurar Caixa Atual"), &TPDVRelatorioView::MniRestaurarCaixaAtualClick);
    // With a custom policy a right click emits customContextMenuRequested with a widget-local
    // point, which is mapped to screen coordinates before the menu pops up.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_menu->popup(mapToGlobal(at)); });
}

// Only a gesture event carrying a finished tap-and-hold opens the menu and is consumed; other
// gesture states and all other events go on to the base class.
bool TPDVRelatorioView::event(QEvent* event)
{
    // A finger held on the screen opens the pop-up menu, as a right click does.
    if (event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* hold = static_cast<QTapAndHoldGesture*>(gestures->gesture(Qt::TapAndHoldGesture));
            hold && hold->state() == Qt::GestureFinished) {
            m_menu->popup(hold->position().toPoint());
            return true;
        }
    }
    return TPDVBaseMDIChildView::event(event);
}

// Every time the window is shown it starts again on the event tab, whatever tab was open when it
// was last hidden.
void TPDVRelatorioView::showEvent(QShowEvent* event)
{
    TPDVBaseMDIChildView::showEvent(event);
    ShowEventTab();
}

void TPDVRelatorioView::ShowEventTab()
{
    // The target tab is enabled and made current before the other is disabled, so the tab being
    // disabled is never the current one.
    m_pgcRelatorio->setTabEnabled(0, true);
    m_pgcRelatorio->setCurrentIndex(0);
    m_pgcRelatorio->setTabEnabled(1, false);
    m_cbEventos->setFocus();
}

// Checked means all events: the grid is disabled and the controller closes the event set, so
// VisualizarRelatorio finds no current row and passes event id 0. Unchecking reopens the set.
void TPDVRelatorioView::CbEventosClick()
{
    if (m_cbEventos->isChecked()) {
        m_grdEventos->setEnabled(false);
        m_ctr->FecharEventos();
    } else {
        m_grdEventos->setEnabled(true);
        m_ctr->AbrirEventos();
    }
    m_grdEventos->Refresh();
}

// A row index outside the grid returns silently. Only an event whose EVE_SITUACAO is exactly
// "Finalizado" can be removed, and only after the question, whose default answer is No, is
// answered Yes.
void TPDVRelatorioView::RemoverEvento(int row)
{
    const TTavoRow* evento = m_grdEventos->GridModel()->Row(row);
    if (!evento)
        return;
    if (evento->AsString(QStringLiteral("EVE_SITUACAO")) != QStringLiteral("Finalizado")) {
        TMessageContext::Show(
            QStringLiteral("Para remover este evento dos relatórios ele deve estar com a situação FINALIZADO!"),
            TSeverity::Warning);
        return;
    }
    if (TMessageContext::Question(QStringLiteral("Tem certeza que deseja remover dos relatórios este evento?"),
                                  TAnswer::No) != TAnswer::Yes)
        return;
    m_ctr->RemoverEventoDosRelatorios(evento->AsInt64(QStringLiteral("EVE_ID")));
    m_grdEventos->Refresh();
}

// The report tab is opened before the automatic dates are read, so when the controller throws, the
// message appears but the cashier can still type the period by hand.
void TPDVRelatorioView::BtnProximoClick()
{
    m_pgcRelatorio->setTabEnabled(1, true);
    m_pgcRelatorio->setCurrentIndex(1);
    m_pgcRelatorio->setTabEnabled(0, false);
    if (!TPDVConfig::Instance().IsDataAutomaticaRelatorios())
        return;
    try {
        m_edtInicial->SetValue(m_ctr->GetCashDataHoraInicial());
        m_edtFinal->SetValue(m_ctr->GetCashDataHoraFinal());
    } catch (const std::exception& e) {
        TMessageContext::ShowFailure(messageOf(e));
    }
}

void TPDVRelatorioView::BtnAnteriorClick() { ShowEventTab(); }

// Start and end must both be given or both empty. A time of exactly 00:00 counts as a date without
// a time: a start of 00:00 becomes 00:00:01 and an end of 00:00 becomes 23:59:59 of the same day.
// Any exception, including the period checks, ends in one error message prefixed with the failure
// text.
void TPDVRelatorioView::VisualizarRelatorio(TRelatorio relatorio)
{
    try {
        QDateTime inicio = m_edtInicial->Value();
        QDateTime fim = m_edtFinal->Value();
        if (inicio.isValid() && !fim.isValid())
            throw Exception(QStringLiteral("se você informou a data inicial deve informar também a data final."));
        if (!inicio.isValid() && fim.isValid())
            throw Exception(QStringLiteral("se você informou a data final deve informar também a data inicial."));
        // A date given without a time covers the whole day.
        if (inicio.isValid() && inicio.time() == QTime(0, 0))
            inicio.setTime(QTime(0, 0, 1));
        if (fim.isValid() && fim.time() == QTime(0, 0))
            fim.setTime(QTime(23, 59, 59));
        TTavoRecordSet& eventos = m_ctr->Evento();
        // Event id 0 is sent when the event set is closed (all events) or has no current row.
        const qint64 eventoId = eventos.Active() && eventos.HasCurrent()
                                    ? eventos.Current().AsInt64(QStringLiteral("EVE_ID"))
                                    : 0;
        switch (relatorio) {
        case TRelatorio::Vendas:
            // Every controller call takes the end of the period before the start.
            m_ctr->PrintVendasImpressasByEvento(fim, inicio, eventoId);
            break;
        case TRelatorio::Caixa:
            m_ctr->PrintCaixasImpressasByEvento(fim, inicio, eventoId);
            break;
        case TRelatorio::Camarotes:
            m_ctr->PrintCamarotesVendidosByEvento(fim, inicio, eventoId);
            break;
        }
    } catch (const std::exception& e) {
        TMessageContext::Show(QStringLiteral("Não foi possível visualizar o relatório: ") + messageOf(e),
                              TSeverity::Error);
    }
    // The screen stays as it was (same tab, event and period), so that the
    // next report, or a corrected period, needs no new start.
}

// The question defaults to No, and the password dialog must be accepted before the action runs; a
// failure shows its message and skips the success message.
template <class Action>
void TPDVRelatorioView::ExecutarProcesso(Action action)
{
    if (TMessageContext::Question(QStringLiteral("Tem certeza que deseja executar o processo?"), TAnswer::No) !=
        TAnswer::Yes)
        return;
    if (ExecutarSenhaView(this) != QDialog::Accepted)
        return;
    try {
        action();
    } catch (const std::exception& e) {
        TMessageContext::ShowFailure(messageOf(e));
        return;
    }
    TMessageContext::Show(QStringLiteral("Processo concluído com sucesso!"), TSeverity::Information);
}

void TPDVRelatorioView::MniRemoverCaixasFechadosClick()
{
    ExecutarProcesso([this] { m_ctr->RemoverCaixasFechados(); });
}

void TPDVRelatorioView::MniRestaurarUltimoCaixaFechadoClick()
{
    ExecutarProcesso([this] { m_ctr->RestaurarUltimoCaixaFechado(); });
}

void TPDVRelatorioView::MniRestaurarCaixaAtualClick()
{
    ExecutarProcesso([this] { m_ctr->RestaurarCaixaAtual(); });
}

} // namespace tavo
