/*
 * The ticket sale screen, a two-page wizard: the operator picks ticket types, then sets
 * quantities, promoter and payment, then finishes the sale. The grids show the controller's memory
 * tables (IngressoVendido, VendaItem) through pointers to their row vectors, so the view sets the
 * current record, calls the controller and repaints only the rows it touched. Moving to payment
 * needs at least one chosen type, and every chosen type must be Ativo. Finishing runs the
 * controller's record, print and sync step, explains which stage failed, and synchronizes. In
 * quick mode the confirmation question is skipped and a completed sale reports false from
 * ExecutarFinalizacao.
 */
#include "sales/Tavo.PDV.Venda.View.h"

#include "config/Tavo.PDV.Config.h"
#include "framework/Tavo.Exceptions.h"
#include "framework/Tavo.Logger.h"
#include "framework/Tavo.MessageContext.h"
#include "store/Tavo.PDV.Promoter.BC.h"
#include "sales/Tavo.PDV.Promoter.Edicao.View.h"
#include "sales/Tavo.PDV.Venda.CTR.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "ui/Tavo.Buttons.h"
#include "ui/Tavo.CardView.h"
#include "ui/Tavo.Grid.h"
#include "ui/Tavo.TouchScroll.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace tavo {

namespace {

// Only a chosen ticket type whose ING_SITUACAO is exactly this text may go on to payment.
const QString Ativo = QStringLiteral("Ativo");

const TLogPrefix kLogVendaView("TPDVVendaView");

// The faces of the quantity buttons: a thick plus or minus.
QIcon SignIcon(bool plus)
{
    // Drawn on a transparent 28x28 pixmap with a 5 px round-capped pen, green for plus and red for
    // minus: a horizontal stroke from x 5 to 23 at y 14, and for plus a vertical one through x 14.
    QPixmap pixmap(28, 28);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(plus ? QColor(0x2E, 0x7D, 0x32) : QColor(0xC6, 0x28, 0x28), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 14), QPointF(23, 14));
    if (plus)
        p.drawLine(QPointF(14, 5), QPointF(14, 23));
    return QIcon(pixmap);
}

} // namespace

TPDVVendaView::TPDVVendaView(std::function<void()> notificarCaixa, QWidget* parent)
    : TPDVVendaBaseView(std::make_unique<TPDVVendaCTR>(), QStringLiteral("TPDVVendaView"),
                        QStringLiteral("Venda de Ingressos"), std::move(notificarCaixa), parent)
{
    // The mode is read once here, so the choice page built below keeps it for the life of the
    // view.
    m_rapida = !TPDVConfig::Instance().isVendaNormal();

    // One purchase at a time, starting empty.
    VendaCTR().Venda().EmptyDataSet();
    VendaCTR().VendaItem().EmptyDataSet();

    // BuildTabInfo creates m_pagamento, and MontarPaginas receives it as an argument, so both tabs
    // must be built before that call.
    QWidget* tabIngresso = BuildTabIngresso();
    QWidget* tabInfo = BuildTabInfo();
    MontarPaginas(tabIngresso, QStringLiteral("Selecione o Ingresso"), tabInfo, m_pagamento);
}

TPDVVendaView::~TPDVVendaView() = default;

QWidget* TPDVVendaView::BuildTabIngresso()
{
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("TabIngresso"));
    auto* layout = new QVBoxLayout(tab);
    // Both widgets get a pointer to the controller's row vector rather than a copy, so
    // ING_SELECIONADO changed by the controller shows after a Refresh or RefreshRow.
    std::vector<TTavoRow>* rows = &VendaCTR().IngressoVendido().Rows();
    const QString vazio = QStringLiteral("<Não existem dados para exibir>");
    // Only one of m_cardIngressos and m_grdIngressos is created; every later use of them branches
    // on m_rapida the same way.
    if (m_rapida) {
        // Quick mode: a card per ticket type; a tap chooses or unchooses it.
        m_cardIngressos = new TTavoCardView(tab);
        m_cardIngressos->setObjectName(QStringLiteral("GrdIngressos"));
        m_cardIngressos->setFont(PixelFont(font(), 21));
        m_cardIngressos->SetColumns(
            {TTavoGridColumn::Situation(QStringLiteral("ING_SITUACAO"), QStringLiteral("Situação"), 130),
             TTavoGridColumn::Text(QStringLiteral("ING_DESCRICAO"), QStringLiteral("Ingresso"), 340),
             TTavoGridColumn::Money(QStringLiteral("ING_VLR_VENDA"), QStringLiteral("R$ Valor"), 150)});
        m_cardIngressos->SetChosenField(QStringLiteral("ING_SELECIONADO"));
        m_cardIngressos->SetMoneyFontPixels(27);
        m_cardIngressos->SetEmptyText(vazio);
        m_cardIngressos->SetRows(rows);
        connect(m_cardIngressos, &TTavoCardView::CardClicked, this, &TPDVVendaView::SelecionarIngresso);
        layout->addWidget(m_cardIngressos, 1);
    } else {
        // Normal mode: a table with a select button per row.
        m_grdIngressos = new TTavoGrid(tab);
        m_grdIngressos->setObjectName(QStringLiteral("GrdIngressos"));
        m_grdIngressos->setFont(PixelFont(font(), 19));
        m_grdIngressos->SetColumns(
            {TTavoGridColumn::Situation(QStringLiteral("ING_SITUACAO"), QStringLiteral("Situação"), 130),
             TTavoGridColumn::Text(QStringLiteral("ING_DESCRICAO"), QStringLiteral("Ingresso"), 356),
             TTavoGridColumn::Text(QStringLiteral("ING_TIPO"), QStringLiteral("Tipo"), 207),
             TTavoGridColumn::Money(QStringLiteral("ING_VLR_VENDA"), QStringLiteral("R$ Valor"), 150)
                 .Aligned(Qt::AlignCenter),
             TTavoGridColumn::SelectButton(QStringLiteral("BtnSelecionar"), 140)});
        m_grdIngressos->SetChosenField(QStringLiteral("ING_SELECIONADO"), TChosenPaint::ButtonCells);
        m_grdIngressos->SetAutoWidth(true);
        m_grdIngressos->SetEmptyText(vazio);
        m_grdIngressos->SetRows(rows);
        connect(m_grdIngressos, &TTavoGrid::ButtonClicked, this,
                [this](const QString&, int row) { SelecionarIngresso(row); });
        layout->addWidget(m_grdIngressos, 1);
    }
    layout->addLayout(RodapeEscolha(tab, "BtnAnteriorIngresso", "BtnProximoIngresso"));
    return tab;
}

QWidget* TPDVVendaView::BuildTabInfo()
{
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("TabInfo"));

    m_gbInfoCompra = new QGroupBox(QStringLiteral("Evento: "), tab);
    m_gbInfoCompra->setObjectName(QStringLiteral("GbInfoCompra"));
    m_gbInfoCompra->setFont(PixelFont(font(), 18, true));
    m_grdVendaItens = new TTavoGrid(m_gbInfoCompra);
    m_grdVendaItens->setObjectName(QStringLiteral("GrdVendaItens"));
    m_grdVendaItens->setFont(PixelFont(font(), 19));
    m_grdVendaItens->SetRowHeight(57);
    m_grdVendaItens->SetColumns(
        {TTavoGridColumn::Text(QStringLiteral("VEI_DESCRICAO"), QStringLiteral("Ingresso"), 350),
         TTavoGridColumn::Money(QStringLiteral("VEI_VLR_VENDA"), QStringLiteral("R$ Valor"), 150),
         TTavoGridColumn::Button(QStringLiteral("BtnRemoverQtde"), QString(), 70, QString(),
                                 QStringLiteral("Remover Qtde."), SignIcon(false)),
         TTavoGridColumn::Text(QStringLiteral("VEI_QTDE"), QStringLiteral("Qtde."), 80).Aligned(Qt::AlignCenter),
         TTavoGridColumn::Button(QStringLiteral("BtnAdicionarQtde"), QString(), 70, QString(),
                                 QStringLiteral("Adicionar Qtde."), SignIcon(true))});
    m_grdVendaItens->SetAutoWidth(true);
    // The item grid reads VendaItem's rows directly; the button names compared in the lambda must
    // match the names given to the button columns above.
    m_grdVendaItens->SetRows(&VendaCTR().VendaItem().Rows());
    connect(m_grdVendaItens, &TTavoGrid::ButtonClicked, this, [this](const QString& button, int row) {
        if (button == QLatin1String("BtnAdicionarQtde"))
            AdicionarQtde(row);
        else if (button == QLatin1String("BtnRemoverQtde"))
            RemoverQtde(row);
    });
    auto* compra = new QVBoxLayout(m_gbInfoCompra);
    compra->setContentsMargins(6, 6, 6, 6);
    compra->addWidget(m_grdVendaItens);

    m_pagamento = new TPDVPagamentoPanel(tab);

    // The promoter credited with the purchase (promoter points of sale only).
    m_gbPromoter = new QGroupBox(QStringLiteral("Promoter"), tab);
    m_gbPromoter->setObjectName(QStringLiteral("GbPromoter"));
    m_gbPromoter->setFont(PixelFont(font(), 18, true));
    m_cmbPromoter = new QComboBox(m_gbPromoter);
    m_cmbPromoter->setObjectName(QStringLiteral("CmbPromoter"));
    m_cmbPromoter->setFont(PixelFont(font(), 19));
    m_cmbPromoter->setMinimumHeight(50);
    m_cmbPromoter->setMinimumWidth(150);
    m_cmbPromoter->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_cmbPromoter->setFocusPolicy(Qt::NoFocus);
    // Two columns: column 0 holds the name and carries the promoter id in Qt::UserRole, column 1
    // the CPF; the combo's closed face shows column 0.
    m_promoters = new QStandardItemModel(0, 2, m_cmbPromoter);
    m_cmbPromoter->setModel(m_promoters);
    // The list shows name and CPF in rows a finger can pick.
    auto* lista = new QTableView(m_cmbPromoter);
    lista->setObjectName(QStringLiteral("LstPromoter"));
    lista->horizontalHeader()->hide();
    lista->verticalHeader()->hide();
    lista->verticalHeader()->setDefaultSectionSize(50);
    lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista->setShowGrid(false);
    lista->setWordWrap(false);
    lista->setColumnWidth(0, 300);
    lista->setColumnWidth(1, 160);
    lista->setMinimumWidth(480);
    m_cmbPromoter->setView(lista);
    lista->setColumnWidth(0, 300);
    lista->setColumnWidth(1, 160);
    EnableTouchScrolling(lista);
    // Connected before any row exists; CarregarPromoters blocks this signal while it fills the
    // model, so only the operator's picks reach PromoterEscolhido.
    connect(m_cmbPromoter, &QComboBox::currentIndexChanged, this, &TPDVVendaView::PromoterEscolhido);
    QPushButton* novo = NewButton(m_gbPromoter, "BtnNovoPromoter", QStringLiteral("Novo"), QSize(100, 50));
    novo->setFont(PixelFont(font(), 19, true));
    novo->setFocusPolicy(Qt::NoFocus);
    novo->setToolTip(QStringLiteral("Novo Promoter"));
    connect(novo, &QPushButton::clicked, this, &TPDVVendaView::BtnNovoPromoterClick);
    auto* promoter = new QHBoxLayout(m_gbPromoter);
    promoter->setContentsMargins(8, 4, 8, 8);
    promoter->addWidget(m_cmbPromoter, 1);
    promoter->addWidget(novo);

    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(m_pagamento->BlocoValorPago());
    esquerda->addWidget(m_pagamento->BlocoValorTroco());
    esquerda->addStretch(1);
    auto* meio = new QVBoxLayout;
    meio->addWidget(m_gbPromoter);
    meio->addWidget(m_pagamento->BlocoValorTotal());
    meio->addStretch(1);
    auto* valores = new QHBoxLayout;
    valores->setSpacing(16);
    valores->addLayout(esquerda, 1);
    valores->addLayout(meio, 1);
    valores->addWidget(m_pagamento->GbCalc(), 0, Qt::AlignTop);


    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(m_gbInfoCompra, 1);
    layout->addLayout(valores);
    layout->addLayout(RodapePagamento(tab));
    return tab;
}

void TPDVVendaView::PrimeiraExibicao()
{
    // Visibility and the promoter list are set on the first showing rather than in the
    // constructor.
    m_gbPromoter->setVisible(PontoVendaBC().IsPromoter());
    CarregarPromoters();
}

// ------------------------------------------------------------------ pages

void TPDVVendaView::EtapaMostrada(TPDVVendaWizard::Pagina pagina)
{
    switch (pagina) {
    case TPDVVendaWizard::PaginaEscolha:
        // Makes the first ticket type current before the repaint and focus.
        VendaCTR().IngressoVendido().First();
        AtualizarIngressos();
        if (m_rapida)
            m_cardIngressos->setFocus();
        else
            m_grdIngressos->setFocus();
        break;
    case TPDVVendaWizard::PaginaPagamento:
        // Rebuilt on every visit to the payment page, so an event changed on the choice page shows
        // in the title.
        m_gbInfoCompra->setTitle(QStringLiteral("Evento: ") + TabEvento()->EventoTexto(QStringLiteral("EVE_NOME")) +
                                 QStringLiteral(" (") + TabEvento()->EventoTexto(QStringLiteral("EVE_LOCAL")) +
                                 QStringLiteral(")"));
        m_grdVendaItens->setFocus();
        break;
    default:
        break;
    }
}

void TPDVVendaView::AtualizarIngressos()
{
    if (m_rapida)
        m_cardIngressos->Refresh();
    else
        m_grdIngressos->Refresh();
}

// ---------------------------------------------------------------- buttons

void TPDVVendaView::EventoEscolhido(qint64 eveId)
{
    // Every choice is lost with the event's ticket types read again.
    VendaCTR().VendaHeader().Set(QStringLiteral("VEN_EVE_ID"), eveId);
    VendaCTR().RefreshIngressosVendidos();
    AtualizarIngressos();
}

void TPDVVendaView::SelecionarIngresso(int row)
{
    TTavoMemTable& ingressos = VendaCTR().IngressoVendido();
    // An index outside the table is ignored, so a click reported for a row that no longer exists
    // does nothing.
    if (row < 0 || row >= ingressos.RecordCount())
        return;
    // The controller toggles the current record, so the row is made current first; only that row
    // is then repainted.
    ingressos.SetRecNo(row);
    VendaCTR().SelecionarIngresso();
    if (m_rapida)
        m_cardIngressos->RefreshRow(row);
    else
        m_grdIngressos->RefreshRow(row);
}

void TPDVVendaView::ProximoDaEscolha()
{
    // Every chosen row is checked: the first chosen type that is not Ativo stops with a warning
    // naming its situation and the page stays, even if other chosen types are Ativo.
    bool escolhido = false;
    for (const TTavoRow& ingresso : VendaCTR().IngressoVendido().Rows()) {
        if (ingresso.AsInteger(QStringLiteral("ING_SELECIONADO")) != 1)
            continue;
        const QString situacao = ingresso.AsString(QStringLiteral("ING_SITUACAO"));
        if (situacao != Ativo) {
            TMessageContext::Show(QStringLiteral("ATENÇÃO! ") + ingresso.AsString(QStringLiteral("ING_DESCRICAO")) +
                                      QStringLiteral(" está ***") + situacao + QStringLiteral("***"),
                                  TSeverity::Warning);
            return;
        }
        escolhido = true;
    }
    if (!escolhido) {
        TMessageContext::Show(QStringLiteral("ATENÇÃO! Você deve selecionar um ingresso ***Ativo***!"),
                              TSeverity::Warning);
        return;
    }
    // The items are built from the chosen types, then the payment panel is cleared and given the
    // controller's total, so paid and change values from an earlier pass are dropped.
    VendaCTR().CarregarItensDaVenda();
    m_grdVendaItens->Refresh();
    m_pagamento->Limpar();
    m_pagamento->SetTotal(VendaCTR().GetValorTotalItensDaVenda());
    MostrarPagina(TPDVVendaWizard::PaginaPagamento);
}

void TPDVVendaView::AdicionarQtde(int row)
{
    TTavoMemTable& itens = VendaCTR().VendaItem();
    if (row < 0 || row >= itens.RecordCount())
        return;
    itens.SetRecNo(row);
    VendaCTR().AdicionarQtde();
    // The total is moved by one unit price rather than recomputed: for a total of 100,00 and
    // VEI_VLR_VENDA 25,00 it becomes 125,00, so it stays in step with the quantity the controller
    // added.
    m_pagamento->SetTotal(m_pagamento->Total() + itens.Current().AsCurrency(QStringLiteral("VEI_VLR_VENDA")));
    m_grdVendaItens->RefreshRow(row);
}

void TPDVVendaView::RemoverQtde(int row)
{
    TTavoMemTable& itens = VendaCTR().VendaItem();
    if (row < 0 || row >= itens.RecordCount())
        return;
    itens.SetRecNo(row);
    // A line never drops below one unit here: at VEI_QTDE 1 the button does nothing, and no line
    // is removed.
    if (itens.Current().AsInteger(QStringLiteral("VEI_QTDE")) < 2)
        return;
    // Subtracts one unit price, read from the current row: 3 x 25,00 with a total of 75,00 becomes
    // 50,00 as the quantity goes to 2.
    m_pagamento->SetTotal(m_pagamento->Total() - itens.Current().AsCurrency(QStringLiteral("VEI_VLR_VENDA")));
    VendaCTR().RemoverQtde();
    m_grdVendaItens->RefreshRow(row);
}

// --------------------------------------------------------------- promoters

void TPDVVendaView::CarregarPromoters()
{
    // Read before the model is cleared, so the same promoter can be selected again after the
    // rebuild.
    const qint64 atual = VendaCTR().VendaHeader().AsInt64(QStringLiteral("VEN_PRO_ID"));
    // Without the blocker, clearing and refilling the model would fire PromoterEscolhido and write
    // VEN_PRO_ID mid-rebuild.
    const QSignalBlocker blocker(m_cmbPromoter);
    m_promoters->removeRows(0, m_promoters->rowCount());
    // The first entry takes the promoter off the purchase again.
    auto add = [this](qint64 id, const QString& nome, const QString& cpf) {
        auto* name = new QStandardItem(nome);
        name->setData(id, Qt::UserRole);
        m_promoters->appendRow({name, new QStandardItem(cpf)});
    };
    // Entry 0 carries id 0, the value PromoterEscolhido writes for no promoter.
    add(0, QStringLiteral("Sem promoter"), QString());
    int escolhido = 0;
    for (const TTavoRow& row : VendaCTR().Promoter().Rows()) {
        const qint64 id = row.AsInt64(QStringLiteral("PRO_ID"));
        add(id, row.AsString(QStringLiteral("PRO_NOME")), row.AsString(QStringLiteral("PRO_CPF")));
        if (id == atual)
            escolhido = m_promoters->rowCount() - 1;
    }
    m_cmbPromoter->setCurrentIndex(escolhido);
    // When the stored promoter is not in the list, the header is reset to 0 so it matches the "Sem
    // promoter" entry shown.
    if (escolhido == 0)
        VendaCTR().VendaHeader().Set(QStringLiteral("VEN_PRO_ID"), qlonglong(0));
}

void TPDVVendaView::PromoterEscolhido(int index)
{
    // An index of -1, as for an empty combo, counts as no promoter.
    const qint64 id = index < 0 ? 0 : m_promoters->item(index)->data(Qt::UserRole).toLongLong();
    VendaCTR().VendaHeader().Set(QStringLiteral("VEN_PRO_ID"), id);
}

void TPDVVendaView::BtnNovoPromoterClick()
{
    TPDVPromoterBC promoterBC;
    TPDVPromoterDAO& dao = promoterBC.GetPersistence();
    qint64 novo = 0;
    try {
        // An empty Promoter set is opened and a row inserted so its PRO_ID is known before the
        // dialog edits that row through the same promoterBC; if this throws, the error is shown
        // and no dialog opens.
        dao.OpenEmpty(&dao.Promoter());
        novo = dao.Promoter().Insert().AsInt64(QStringLiteral("PRO_ID"));
    } catch (const std::exception& e) {
        TMessageContext::Show(messageOf(e), TSeverity::Error);
        return;
    }
    bool salvo = false;
    {
        // Scoped so the dialog is destroyed before the promoters are read again.
        TPDVPromoterEdicaoView dialog(this, &promoterBC);
        dialog.exec();
        salvo = dialog.RegistroSalvo();
    }
    if (!salvo)
        return;
    // Only after a save: the promoters are reread, the new id goes on the purchase, and
    // CarregarPromoters then selects it because it reads VEN_PRO_ID first.
    VendaCTR().RefreshPromoter();
    VendaCTR().VendaHeader().Set(QStringLiteral("VEN_PRO_ID"), novo);
    CarregarPromoters();
}

// --------------------------------------------------------------- finishing

bool TPDVVendaView::ConfirmarFinalizacao()
{
    // Quick mode finishes without the question.
    if (m_rapida)
        return true;
    const QString br = QStringLiteral("\r\n");
    const QString pergunta = QStringLiteral("Confira os dados antes da finalização: ") + br + br +
                             QStringLiteral("Evento: ") + TabEvento()->EventoTexto(QStringLiteral("EVE_NOME")) + br +
                             QStringLiteral("Local: ") + TabEvento()->EventoTexto(QStringLiteral("EVE_LOCAL")) + br +
                             QStringLiteral("R$ Valor Total: ") + m_pagamento->Total().toLocaleText() + br + br +
                             QStringLiteral("Você confirma esta operação?");
    // The question defaults to No, so only an explicit Yes finishes the sale.
    return TMessageContext::Question(pergunta, TAnswer::No) == TAnswer::Yes;
}

// Returns false only when a quick sale was completed; a normal-mode sale or any failure returns
// true.
bool TPDVVendaView::ExecutarFinalizacao()
{
    // A quick sale that went through goes on with the next purchase.
    return !(FinalizarImprimirSincronizar(VendaCTR()).Concluida() && m_rapida);
}

void TPDVVendaView::ContinuarAposFinalizacao() { VoltarParaIngressos(); }

TPDVFinalizacao TPDVVendaView::FinalizarImprimirSincronizar(TPDVVendaCTR& ctr)
{
    const TPDVFinalizacao fim = ctr.FinalizarImprimirSincronizar();
    switch (fim.falha) {
    case TPDVFinalizacao::Falha::Nenhuma:
        break;
    case TPDVFinalizacao::Falha::Registro:
        TMessageContext::Show(QStringLiteral("ATENÇÃO! Ocorreu um erro ao finalizar a venda. Repita o processo de "
                                             "venda. Erro: ") +
                                  fim.motivo,
                              TSeverity::Error);
        // A failed registration returns here, before the synchronization below, so nothing is sent
        // for it.
        return fim;
    case TPDVFinalizacao::Falha::Comprovante:
        // Every ticket went to the printer; only the receipt after them
        // failed. Reprinting would hand out each ticket twice.
        TMessageContext::Show(QStringLiteral("ATENÇÃO! A venda foi gravada e todos os ingressos foram impressos (") +
                                  IngressosDaCompra(ctr) +
                                  QStringLiteral("); somente o comprovante não foi impresso. Não repita a venda "
                                                 "nem reimprima os ingressos. Erro: ") +
                                  fim.motivo,
                              TSeverity::Error);
        break;
    default: {
        // The purchase is stored and credited: selling it again would sell
        // every ticket twice. What is missing is the handing out.
        const QString entrega = TPDVConfig::Instance().CatracaIsAtiva()
                                    ? QStringLiteral("a catraca não foi liberada")
                                    : QStringLiteral("nem todos os ingressos foram impressos");
        TMessageContext::Show(QStringLiteral("ATENÇÃO! A venda foi gravada, mas ") + entrega +
                                  QStringLiteral(". Não repita a venda; os ingressos que faltam devem ser "
                                                 "impressos pela Reimpressão. Erro: ") +
                                  fim.motivo,
                              TSeverity::Error);
        break;
    }
    }
    // A failed finishing sends nothing itself: what it stored goes now.
    const QString sincronizacao = fim.Concluida() ? fim.sincronizacao : TPDVVendaCTR::Synchronize();
    if (!sincronizacao.isEmpty()) {
        Logger().Error(kLogVendaView("Synchronize") + sincronizacao);
        TMessageContext::Show(FalhaSincronizacaoTexto(sincronizacao), TSeverity::Error);
    }
    return fim;
}

// Lists the purchase's lines as quantity and description, e.g. "2 x Pista, 1 x VIP", for the
// receipt failure message.
QString TPDVVendaView::IngressosDaCompra(TPDVVendaCTR& ctr)
{
    QStringList linhas;
    for (const TTavoRow& item : ctr.VendaItem().Rows())
        linhas << QStringLiteral("%1 x %2").arg(item.AsInteger(QStringLiteral("VEI_QTDE")))
                      .arg(item.AsString(QStringLiteral("VEI_DESCRICAO")));
    return linhas.join(QStringLiteral(", "));
}

void TPDVVendaView::VoltarParaIngressos()
{
    // The event and the promoter stay for the next purchase.
    m_pagamento->Limpar();
    // Only the ticket choice and the payment values are cleared; VEN_EVE_ID and VEN_PRO_ID in the
    // header are left as they are.
    VendaCTR().RemoverSelecaoDeIngressos();
    m_grdVendaItens->Refresh();
    MostrarPagina(TPDVVendaWizard::PaginaEscolha);
}

} // namespace tavo
