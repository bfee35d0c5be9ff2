#include "support/Purchase.h"

#include "cash/Tavo.PDV.Caixa.BC.h"
#include "sales/Tavo.PDV.Venda.DAO.h"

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
        const qint64 id = row.AsInt64(QStringLiteral("VEN_ID"));
        row.Set(QStringLiteral("VEN_POV_ID"), povId);
        row.Set(QStringLiteral("VEN_ING_ID"), ingId);
        row.Set(QStringLiteral("VEN_EVE_ID"), eveId);
        row.Set(QStringLiteral("VEN_VALOR"), QVariant::fromValue(price));
        row.Set(QStringLiteral("VEN_TIPO"), QStringLiteral("Normal"));
        row.Set(QStringLiteral("VEN_EAN"),
                BuildVendaEan(povId, ingId, eveId, id, row.AsDateTime(QStringLiteral("VEN_DTHR"))));
        venda.Post();
        caixa.AddCredito(povId, eveId, price, QStringLiteral("VENDA INGRESSO %1").arg(id), 0, QString());
        ids << id;
    }
    transaction.commit();
    return ids;
}

} // namespace tavo::test
