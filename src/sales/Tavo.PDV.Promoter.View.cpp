/*
 * An MDI window that lists promoters from a component it creates and owns. The constructor fetches
 * every promoter row once and binds the grid to the component's record set, so later changes to
 * that set show on Refresh. "Novo Promoter" and the edit button put the set into insert or edit
 * state, then Editar runs the modal edit dialog on that row and refreshes the grid. The remove
 * button asks for confirmation, then deletes. The edit and remove buttons first move the grid to
 * the clicked row, so the set's operations act on it.
 */
#include "sales/Tavo.PDV.Promoter.View.h"

#include "framework/Tavo.Exceptions.h"
#include "framework/Tavo.MessageContext.h"
#include "store/Tavo.PDV.Promoter.BC.h"
#include "sales/Tavo.PDV.Promoter.Edicao.View.h"
#include "ui/Tavo.Buttons.h"
#include "ui/Tavo.Grid.h"

#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tavo {

// The component is held by a unique_ptr member, so it is destroyed only after the destructor body
// has detached the grid.
TPDVPromoterView::TPDVPromoterView(QWidget* parent)
    : TPDVBaseMDIChildView(parent), m_promoterBC(std::make_unique<TPDVPromoterBC>())
{
    setObjectName(QStringLiteral("TPDVPromoterView"));
    setWindowTitle(QStringLiteral("Gerenciamento de Promoters"));
    SetShowMaximized(true);
    QFont base = font();
    base.setPixelSize(21);
    setFont(base);

    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PcPromoter"));
    auto* page = new QWidget(pages);
    page->setObjectName(QStringLiteral("TabPromoter"));
    pages->addTab(page, QStringLiteral("Gerenciamento de Promoters "));

    QPushButton* btnNovo = NewButton(page, "BtnNovo", QStringLiteral("Novo Promoter"), QSize(222, 51));

    m_grdPromoters = new TTavoGrid(page);
    m_grdPromoters->setObjectName(QStringLiteral("GrdPromoters"));
    // The text columns are named after the PRO_ columns of the bound record set. The last two are
    // button columns whose clicks arrive through ButtonClicked.
    m_grdPromoters->SetColumns({TTavoGridColumn::Text(QStringLiteral("PRO_NOME"), QStringLiteral("Nome"), 220),
                                TTavoGridColumn::Text(QStringLiteral("PRO_CPF"), QStringLiteral("CPF"), 150),
                                TTavoGridColumn::Text(QStringLiteral("PRO_FONE"), QStringLiteral("Telefone"), 120),
                                TTavoGridColumn::Text(QStringLiteral("PRO_EMAIL"), QStringLiteral("E-mail"), 220),
                                TTavoGridColumn::EditButton(), TTavoGridColumn::RemoveButton()});
    m_grdPromoters->SetMultiSelect(true);
    m_grdPromoters->SetAutoWidth(true);
    m_grdPromoters->SetEmptyText(QStringLiteral("<Não existem dados para exibir>"));

    QPushButton* btnSair = NewButton(page, "BtnFinalizarSair", QStringLiteral("Sair"), QSize(180, 50));

    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addLayout(NewFooter(btnNovo, nullptr));
    pageLayout->addWidget(m_grdPromoters, 1);
    pageLayout->addLayout(NewFooter(nullptr, btnSair));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);

    TPDVPromoterDAO& dao = m_promoterBC->GetPersistence();
    // This is the only fetch. Inserts, edits and deletes go through the same record set, so
    // Refresh shows them without reading the table again.
    dao.FetchAll(&dao.Promoter());
    m_grdPromoters->SetRecordSet(&dao.Promoter());

    connect(btnNovo, &QPushButton::clicked, this, &TPDVPromoterView::BtnNovoClick);
    connect(btnSair, &QPushButton::clicked, this, &TPDVPromoterView::BtnFinalizarSairClick);
    // Button names other than BtnEditar and BtnRemover are ignored; `row` is passed on as the grid
    // reports it.
    connect(m_grdPromoters, &TTavoGrid::ButtonClicked, this, [this](const QString& button, int row) {
        if (button == QLatin1String("BtnEditar"))
            BtnEditarClick(row);
        else if (button == QLatin1String("BtnRemover"))
            BtnRemoverClick(row);
    });
}

TPDVPromoterView::~TPDVPromoterView()
{
    // The grid shows the component's rows: it lets go of them first.
    m_grdPromoters->SetRows(nullptr);
}

void TPDVPromoterView::Editar()
{
    // The first refresh shows the set's new state, such as the inserted row, behind the dialog
    // while it is open.
    m_grdPromoters->Refresh();
    {
        // The scope destroys the dialog, which disconnects its CPF field, before the second
        // refresh. By then its done() has already posted or cancelled the row.
        TPDVPromoterEdicaoView dialog(this, m_promoterBC.get());
        dialog.exec();
    }
    m_grdPromoters->Refresh();
}

void TPDVPromoterView::BtnNovoClick()
{
    try {
        // Appends a row in insert state for the dialog to fill. If this throws, the error is shown
        // and no dialog opens.
        m_promoterBC->GetPersistence().Promoter().Insert();
    } catch (const std::exception& e) {
        TMessageContext::Show(QString::fromUtf8(FalhaMsg) + messageOf(e), TSeverity::Error);
        m_grdPromoters->Refresh();
        return;
    }
    Editar();
}

void TPDVPromoterView::BtnEditarClick(int row)
{
    m_grdPromoters->SetCurrentRow(row);
    // Puts the clicked row into edit state. The dialog's "Salvar" posts it, and any other end
    // cancels it.
    m_promoterBC->GetPersistence().Promoter().Edit();
    Editar();
}

void TPDVPromoterView::BtnRemoverClick(int row)
{
    m_grdPromoters->SetCurrentRow(row);
    // The default answer is No, and any answer other than Yes leaves the row in place.
    if (TMessageContext::Question(QStringLiteral("Tem certeza que deseja remover este promoter?"), TAnswer::No) !=
        TAnswer::Yes)
        return;
    try {
        m_promoterBC->GetPersistence().Promoter().Delete();
    } catch (const std::exception& e) {
        // A failed delete is reported, and the grid refresh that follows runs either way.
        TMessageContext::Show(QString::fromUtf8(FalhaMsg) + messageOf(e), TSeverity::Error);
    }
    m_grdPromoters->Refresh();
}

void TPDVPromoterView::BtnFinalizarSairClick() { close(); }

} // namespace tavo
