#pragma once

#include "framework/Tavo.Currency.h"

#include <QList>
#include <QString>
#include <utility>
#include <vector>

namespace tavo {
class TPDVVendaCTR;
}

namespace tavo::test {

// A purchase as the sale controller writes it: one sale row per ticket and one
// cash credit per ticket, through the data modules, in one transaction.
// Answers the keys of the new sale rows.
QList<qint64> WritePurchase(qint64 povId, qint64 ingId, qint64 eveId, int tickets,
                            Currency price = Currency::fromCents(5000));

// Chooses event `eveId` and the ticket types of `lines` (type, quantity) on
// the sale controller and sets the quantities, as the sale screen does:
// header, offered types, choice, purchase lines, plus buttons. Answers what
// was not offered (empty when all was chosen).
QString ChoosePurchase(TPDVVendaCTR& ctr, const std::vector<std::pair<qint64, int>>& lines, qint64 eveId,
                       qint64 proId = 0);

} // namespace tavo::test
