/*
 * Builds sale data for tests in two ways. WritePurchase writes sale rows and matching cash credits
 * directly through the sale data module and the cash business class, inside one transaction.
 * ChoosePurchase drives the sale controller through the calls the sale screen makes. Those calls
 * must come in order: locate the event, set the header, refresh the offered types, select each
 * type, load the purchase items, then raise the quantities.
 */
#include "support/Purchase.h"

#include "store/Tavo.PDV.Caixa.BC.h"
#include "sales/Tavo.PDV.Venda.CTR.h"
#include "store/Tavo.PDV.Venda.DAO.h"

namespace tavo::test {

QList<qint64> WritePurchase(qint64 povId, qint64 ingId, qint64 eveId, int tickets, Currency price)
{
    TPDVVendaDAO vendas;
    TPDVCaixaBC caixa;
    QList<qint64> ids;
    sql::Transaction transaction(vendas.Connection());
    TTavoRecordSet& venda = vendas.Venda();
    vendas.OpenEmpty(&venda);
    for (int i = 0; i < tickets; ++i) {
        TTavoRow& row = venda.Insert();
        // The key is read from the freshly inserted row before any field is set; it feeds both the
        // EAN and the description of the cash credit.
        const qint64 id = row.AsInt64(QStringLiteral("VEN_ID"));
        row.Set(QStringLiteral("VEN_POV_ID"), povId);
        row.Set(QStringLiteral("VEN_ING_ID"), ingId);
        row.Set(QStringLiteral("VEN_EVE_ID"), eveId);
        row.Set(QStringLiteral("VEN_VALOR"), QVariant::fromValue(price));
        row.Set(QStringLiteral("VEN_TIPO"), QStringLiteral("Normal"));
        row.Set(QStringLiteral("VEN_EAN"),
                BuildVendaEan(povId, ingId, eveId, id, row.AsDateTime(QStringLiteral("VEN_DTHR"))));
        venda.Post();
        // Credits are written per ticket, so three tickets at 5000 cents give three credits of
        // 5000, not one of 15000.
        caixa.AddCredito(povId, eveId, price, QStringLiteral("VENDA INGRESSO %1").arg(id), 0, QString());
        ids << id;
    }
    transaction.commit();
    return ids;
}

QString ChoosePurchase(TPDVVendaCTR& ctr, const std::vector<std::pair<qint64, int>>& lines, qint64 eveId, qint64 proId)
{
    if (!ctr.LocateEvento(eveId))
        return QStringLiteral("event %1 not offered").arg(eveId);
    TTavoRow& header = ctr.VendaHeader();
    header.Set(QStringLiteral("VEN_EVE_ID"), eveId);
    header.Set(QStringLiteral("VEN_PRO_ID"), proId);
    ctr.RefreshIngressosVendidos();
    for (const auto& [ingId, quantidade] : lines) {
        if (!ctr.IngressoVendido().Locate(QStringLiteral("ING_ID"), ingId))
            return QStringLiteral("type %1 not offered").arg(ingId);
        ctr.SelecionarIngresso();
    }
    ctr.CarregarItensDaVenda();
    for (const auto& [ingId, quantidade] : lines) {
        if (!ctr.VendaItem().Locate(QStringLiteral("VEI_ING_ID"), ingId))
            return QStringLiteral("type %1 not among the purchase lines").arg(ingId);
        // Counting from 1 treats each loaded line as already holding one unit: a quantity of 3
        // taps the plus twice, while 0 or 1 taps it not at all.
        for (int i = 1; i < quantidade; ++i)
            ctr.AdicionarQtde();
    }
    return {};
}

} // namespace tavo::test
