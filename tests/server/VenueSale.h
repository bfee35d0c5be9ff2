#pragma once

// One ticket sale as a box office hands it to the venue route: event 10,
// point of sale 5, R$ 80,00 unless told otherwise.

#include "framework/Tavo.Currency.h"
#include "server/Tavo.Server.Venda.BC.h"

#include <QDateTime>

namespace tavo::test {

inline const QDateTime SoldAt(QDate(2019, 12, 25), QTime(21, 5, 7));

inline TVendaDTO Sale(const QString& ean, qint64 ingressoId = 100, Currency valor = Currency::fromCents(8000))
{
    TVendaDTO record;
    record.eventoId = 10;
    record.ingressoId = ingressoId;
    record.pontoVendaId = 5;
    record.ean = ean;
    record.valor = valor;
    record.tipo = QStringLiteral("Normal");
    record.dtHr = SoldAt;
    record.origem = QStringLiteral("Hora");
    return record;
}

} // namespace tavo::test
