/*
 * Period-search reprint dialogs, as a shared base plus the ticket variant. The base owns the
 * selection list m_registro, which the grid reads through a pointer, and every change to the list
 * is followed by a grid refresh. Localizar asks the subclass's Pesquisar for rows in the period
 * and copies only the configured fields. Selecionar toggles a row's flag, and Confirmar collects
 * distinct ids for the subclass's Reimprimir. Button steps run through Executar, which shows
 * failures and keeps the dialog open.
 */
#include "reprint/Tavo.PDV.Reimpressao.View.h"

#include "framework/Tavo.Preloader.h"
#include "config/Tavo.PDV.Config.h"
#include "framework/Tavo.Clock.h"
#include "framework/Tavo.Exceptions.h"
#include "framework/Tavo.MessageContext.h"
#include "store/Tavo.PDV.Venda.BC.h"
#include "sales/Tavo.PDV.Venda.Impressao.h"
#include "turnstile/Tavo.PDV.Catraca.Manager.h"
#include "ui/Tavo.Buttons.h"
#include "ui/Tavo.DateTimeEdit.h"
#include "ui/Tavo.Grid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {

namespace {

// Name of the boolean selection field each listed row carries; the grid is told to treat it as the
// chosen flag, and Confirmar reads it.
const QString Selecionado = QStringLiteral("SELECIONADO");

// Large enough for a finger.
const QSize FooterButton(200, 60);

} // namespace

// The subclass supplies the caption, the key field, the fields to keep and the visible columns;
// this base adds the selection button column and the layout.
TPDVReimpressaoPeriodoView::TPDVReimpressaoPeriodoView(QWidget* owner, const QString& caption, const QString& idField,
                                                       QStringList fields, std::vector<TTavoGridColumn> columns)
    : TPDVBaseModalView(owner), m_idField(idField), m_fields(std::move(fields))
{
    setWindowTitle(caption);
    UseToolWindowStyle(true, true);
    // The whole screen of a 1024 x 768 terminal, with room for the title bar.
    resize(1000, 700);
    setMinimumSize(800, 560);
    setStyleSheet(QStringLiteral("QWidget { font-size: 18px; }"
                                 "#GrdRegistro, #GrdRegistro QHeaderView { font-size: 16px; }"));

    auto* lblPeriodo = new QLabel(QStringLiteral("Informe um período para localizar os registros de vendas:"), this);
    lblPeriodo->setObjectName(QStringLiteral("LblPeriodo"));
    m_edtDataInicial = new TTavoDateTimeEdit(this);
    m_edtDataInicial->setObjectName(QStringLiteral("EdtDataInicial"));
    auto* lblAte = new QLabel(QStringLiteral("até"), this);
    lblAte->setObjectName(QStringLiteral("LblAte"));
    m_edtDataFinal = new TTavoDateTimeEdit(this);
    m_edtDataFinal->setObjectName(QStringLiteral("EdtDataFinal"));
    QPushButton* btnLocalizar = NewButton(this, "BtnLocalizar", QStringLiteral("Localizar"), QSize(180, 56));
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(m_edtDataInicial, 1);
    periodo->addWidget(lblAte);
    periodo->addWidget(m_edtDataFinal, 1);
    periodo->addWidget(btnLocalizar);

    auto* lblRegistros = new QLabel(QStringLiteral("Selecione quais registros você deseja reimprimir..."), this);
    lblRegistros->setObjectName(QStringLiteral("LblRegistros"));
    m_grid = new TTavoGrid(this);
    m_grid->setObjectName(QStringLiteral("GrdRegistro"));
    // Inserted at the front so the selection button is always the first column, whatever columns
    // the subclass passes.
    columns.insert(columns.begin(), TTavoGridColumn::Button(QStringLiteral("BtnSelecionar"), QStringLiteral("#"), 130,
                                                            QStringLiteral("Selecionar"),
                                                            QStringLiteral("Selecionar Registro")));
    m_grid->SetColumns(std::move(columns));
    m_grid->SetAutoWidth(true);
    // The grid keeps a pointer to m_registro, not a copy, so it only sees changes after Refresh or
    // RefreshRow.
    m_grid->SetRows(&m_registro);
    m_grid->SetChosenField(Selecionado);
    m_grid->SetEmptyText(QStringLiteral("<Não existem registros para exibir>"));

    QPushButton* btnCancelar = NewButton(this, "BtnCancelar", QStringLiteral("Cancelar"), FooterButton);
    QPushButton* btnConfirmar = NewButton(this, "BtnConfirmar", QStringLiteral("Confirmar"), FooterButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(lblPeriodo);
    layout->addLayout(periodo);
    layout->addSpacing(6);
    layout->addWidget(lblRegistros);
    layout->addWidget(m_grid, 1);
    layout->addLayout(NewFooter(btnCancelar, btnConfirmar));

    connect(btnLocalizar, &QPushButton::clicked, this, &TPDVReimpressaoPeriodoView::BtnLocalizarClick);
    connect(m_grid, &TTavoGrid::ButtonClicked, this, [this](const QString&, int row) { Selecionar(row); });
    connect(btnConfirmar, &QPushButton::clicked, this, &TPDVReimpressaoPeriodoView::BtnConfirmarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TPDVReimpressaoPeriodoView::BtnCancelarClick);
}

TPDVReimpressaoPeriodoView::~TPDVReimpressaoPeriodoView()
{
    // The list goes with the dialog; the grid must not paint it meanwhile.
    m_grid->SetRows(nullptr);
}

void TPDVReimpressaoPeriodoView::showEvent(QShowEvent* event)
{
    TPDVBaseModalView::showEvent(event);
    // Called on every show, so reopening the dialog never shows the previous search or its
    // selection.
    Iniciar();
    m_edtDataInicial->LineEdit()->setFocus();
}

void TPDVReimpressaoPeriodoView::Iniciar()
{
    m_registro.clear();
    // The grid is refreshed right after clearing because it still points at the now empty list.
    m_grid->Refresh();
    // From the first moment of today, so that a sale made at midnight is found.
    const QDate hoje = Clock::now().date();
    m_edtDataInicial->SetValue(QDateTime(hoje, QTime(0, 0, 0, 0)));
    // The end moment is the last millisecond of the day, so with both limits included the search
    // covers all of today.
    m_edtDataFinal->SetValue(QDateTime(hoje, QTime(23, 59, 59, 999)));
}

void TPDVReimpressaoPeriodoView::Localizar()
{
    // A missing date changes nothing: the list of the last search stays.
    if (m_edtDataInicial->IsEmpty())
        throw Exception(QStringLiteral("Você deve informar uma data inicial."));
    if (m_edtDataFinal->IsEmpty())
        throw Exception(QStringLiteral("Você deve informar uma data final."));
    // From here on a failure does change the list: an empty or failing search leaves it empty
    // rather than showing the earlier rows.
    m_registro.clear();
    m_grid->Refresh();
    std::vector<TTavoRow> encontrados = Pesquisar(m_edtDataInicial->Value(), m_edtDataFinal->Value());
    if (encontrados.empty())
        throw Exception(QStringLiteral("Não foram localizadas vendas para o período informado."));
    // Each found row becomes a new row holding SELECIONADO = false and then only the fields in
    // m_fields, copied by name; any other field of the found row is dropped.
    m_registro.reserve(encontrados.size());
    for (const TTavoRow& encontrado : encontrados) {
        TTavoRow& registro = m_registro.emplace_back();
        registro.Set(Selecionado, false);
        for (const QString& field : m_fields)
            registro.Set(field, encontrado.Value(field));
    }
    m_grid->Refresh();
    // The first listed row becomes current, so the keyboard starts at the top of the new list.
    m_grid->SetCurrentRow(0);
}

void TPDVReimpressaoPeriodoView::Selecionar(int row)
{
    // Indexes outside the list, which the grid could report for a stale row, are ignored.
    if (row < 0 || row >= static_cast<int>(m_registro.size()))
        return;
    TTavoRow& registro = m_registro[static_cast<size_t>(row)];
    // Only this row is repainted; the rest of the grid keeps its state.
    registro.Set(Selecionado, !registro.AsBoolean(Selecionado));
    m_grid->RefreshRow(row);
}

// Ids are gathered in list order and each is added once: rows with ids 5, 5 and 7, all selected,
// give [5, 7]; selecting only the second row with id 5 gives [5].
void TPDVReimpressaoPeriodoView::Confirmar()
{
    QList<qint64> ids;
    for (const TTavoRow& registro : m_registro) {
        const qint64 id = registro.AsInt64(m_idField);
        if (registro.AsBoolean(Selecionado) && !ids.contains(id))
            ids << id;
    }
    if (ids.isEmpty())
        throw Exception(QStringLiteral("Você deve selecionar pelo menos um registro de venda para reimpressão."));
    // accept runs only if Reimprimir returns; if it throws, Executar shows the message and the
    // dialog stays open with its selection.
    Reimprimir(ids);
    accept();
}

// Only failures derived from std::exception are caught and shown through messageOf; the step
// simply stops where it failed.
template <class Step>
void TPDVReimpressaoPeriodoView::Executar(Step step)
{
    try {
        step();
    } catch (const std::exception& e) {
        TMessageContext::ShowFailure(messageOf(e));
    }
}

void TPDVReimpressaoPeriodoView::BtnLocalizarClick()
{
    Executar([this] { Localizar(); });
}

void TPDVReimpressaoPeriodoView::BtnConfirmarClick()
{
    Executar([this] { Confirmar(); });
}

void TPDVReimpressaoPeriodoView::BtnCancelarClick()
{
    // Same confirmation as the type dialog: No is preselected, and only Yes rejects.
    if (TMessageContext::Question(QStringLiteral("Tem certeza que deseja cancelar?"), TAnswer::No) == TAnswer::Yes)
        reject();
}

void TPDVReimpressaoPeriodoView::keyPressEvent(QKeyEvent* event)
{
    // Escape is kept from the base class so it always goes through the cancel question.
    if (event->key() == Qt::Key_Escape) {
        BtnCancelarClick();
        return;
    }
    TPDVBaseModalView::keyPressEvent(event);
}

// ------------------------------------------------------------------ tickets

TPDVReimpressaoView::TPDVReimpressaoView(QWidget* owner)
    : TPDVReimpressaoPeriodoView(
          owner, QStringLiteral("TavoPDV | Reimpressão de Vendas de Ingressos"), QStringLiteral("VEN_ID"),
          {QStringLiteral("VEN_ID"), QStringLiteral("ING_DESCRICAO_IMPRESSAO"), QStringLiteral("EVE_NOME"),
           QStringLiteral("VEN_VALOR"), QStringLiteral("VEN_DTHR"), QStringLiteral("VEN_EAN"),
           QStringLiteral("ORG_NOME"), QStringLiteral("VEN_TIPO")},
          {TTavoGridColumn::DateTime(QStringLiteral("VEN_DTHR"), QStringLiteral("Data e Hora"), 190),
           TTavoGridColumn::Text(QStringLiteral("VEN_ID"), QStringLiteral("ID"), 70).Aligned(Qt::AlignCenter),
           TTavoGridColumn::Text(QStringLiteral("ING_DESCRICAO_IMPRESSAO"), QStringLiteral("Ingresso"), 200),
           TTavoGridColumn::Text(QStringLiteral("VEN_TIPO"), QStringLiteral("Tipo"), 100),
           TTavoGridColumn::Money(QStringLiteral("VEN_VALOR"), QStringLiteral("R$ Valor"), 120)
               .Aligned(Qt::AlignRight | Qt::AlignVCenter),
           TTavoGridColumn::Text(QStringLiteral("EVE_NOME"), QStringLiteral("Evento"), 220)})
{
    // VEN_ID is both the printed key and a kept field, so Confirmar can read it from each row;
    // VEN_EAN and ORG_NOME are kept in the rows without a column of their own.
    setObjectName(QStringLiteral("TPDVReimpressaoView"));
}

std::vector<TTavoRow> TPDVReimpressaoView::Pesquisar(const QDateTime& inicio, const QDateTime& fim)
{
    // A controller is created for each search and used only for its persistence lookup by period.
    TPDVVendaBC vendaBC;
    return vendaBC.GetPersistence().FindVendasByPeriodo(inicio, fim);
}

void TPDVReimpressaoView::Reimprimir(const QList<qint64>& ids)
{
    // With the turnstile active, the number of releases is the count of distinct selected sale
    // ids, not of selected rows.
    if (TPDVConfig::Instance().CatracaIsAtiva()) {
        // Nothing is printed: one person passes per sale, however many
        // copies its ticket type prints.
        TPDVCatracaManager::GetInstance()->AddSpin(static_cast<int>(ids.size()));
        return;
    }
    // Printing runs under the preloader with the given caption; an exception from ReImprimir
    // reaches Confirmar, which then leaves the dialog open.
    RunWithPreloader(
        [&ids] {
            TPDVImpressaoVendas impressao;
            impressao.ReImprimir(ids);
        },
        QStringLiteral("Reimprimindo ingressos..."));
}

} // namespace tavo
