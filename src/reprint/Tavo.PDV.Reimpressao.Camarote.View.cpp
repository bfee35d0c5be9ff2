/*
 * Reprint screen for box sales, built on TPDVReimpressaoPeriodoView: the constructor passes the
 * title, CAM_ID as the key field, the row fields and the grid columns. Pesquisar returns the box
 * sales of a period through the sale business object's persistence, and Reimprimir prints the
 * chosen ids again under a preloader message.
 */
#include "reprint/Tavo.PDV.Reimpressao.Camarote.View.h"

#include "framework/Tavo.Preloader.h"
#include "store/Tavo.PDV.Venda.BC.h"
#include "sales/Tavo.PDV.Venda.Impressao.h"
#include "ui/Tavo.Grid.h"

namespace tavo {

// Only six of the eleven fields become columns; the rest, CAM_ID included, are carried in the rows
// without being shown.
TPDVReimpressaoCamaroteView::TPDVReimpressaoCamaroteView(QWidget* owner)
    : TPDVReimpressaoPeriodoView(
          owner, QStringLiteral("TavoPDV | Reimpressão de Vendas de Camarotes"), QStringLiteral("CAM_ID"),
          {QStringLiteral("EVE_NOME"), QStringLiteral("ORG_NOME"), QStringLiteral("CAM_ID"), QStringLiteral("CAM_NUMERO"),
           QStringLiteral("CAM_DESCRICAO"), QStringLiteral("CAM_VALOR"), QStringLiteral("CAM_VENDA_DATAHORA"),
           QStringLiteral("CAM_VENDA_NOME"), QStringLiteral("CAM_VENDA_CPF"), QStringLiteral("CAM_VENDA_EMAIL"),
           QStringLiteral("CAM_VENDA_TELEFONE")},
          {TTavoGridColumn::DateTime(QStringLiteral("CAM_VENDA_DATAHORA"), QStringLiteral("Data e Hora"), 200),
           TTavoGridColumn::Text(QStringLiteral("CAM_NUMERO"), QStringLiteral("Número"), 100).Aligned(Qt::AlignCenter),
           TTavoGridColumn::Text(QStringLiteral("CAM_DESCRICAO"), QStringLiteral("Descrição"), 250),
           TTavoGridColumn::Money(QStringLiteral("CAM_VALOR"), QStringLiteral("R$ Valor"), 125)
               .Aligned(Qt::AlignRight | Qt::AlignVCenter),
           TTavoGridColumn::Text(QStringLiteral("EVE_NOME"), QStringLiteral("Evento"), 170),
           TTavoGridColumn::Text(QStringLiteral("CAM_VENDA_NOME"), QStringLiteral("Nome"), 170)})
{
    setObjectName(QStringLiteral("TPDVReimpressaoCamaroteView"));
}

std::vector<TTavoRow> TPDVReimpressaoCamaroteView::Pesquisar(const QDateTime& inicio, const QDateTime& fim)
{
    TPDVVendaBC vendaBC;
    return vendaBC.GetPersistence().FindVendasCamarotesByPeriodo(inicio, fim);
}

void TPDVReimpressaoCamaroteView::Reimprimir(const QList<qint64>& ids)
{
    // The print job runs inside RunWithPreloader, with "Reimprimindo camarotes..." as the text
    // shown.
    RunWithPreloader(
        [&ids] {
            TPDVImpressaoVendas impressao;
            impressao.ImprimirCamarotes(ids);
        },
        QStringLiteral("Reimprimindo camarotes..."));
}

} // namespace tavo
