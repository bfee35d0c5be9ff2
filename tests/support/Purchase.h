#pragma once

#include "framework/Tavo.Currency.h"

#include <QList>

namespace tavo::test {

// A purchase as the sale controller writes it: one sale row per ticket and one
// cash credit per ticket, through the data modules, in one transaction.
// Answers the keys of the new sale rows.
QList<qint64> WritePurchase(qint64 povId, qint64 ingId, qint64 eveId, int tickets,
                            Currency price = Currency::fromCents(5000));

} // namespace tavo::test
