#pragma once

#include "framework/Tavo.Currency.h"

#include <QDate>
#include <QString>

namespace tavo::test {

// Small catalogue rows written straight into the local database, for tests
// that need a point of sale, an event or a ticket type to hang rows on.
void SeedPontoVenda(qint64 id, const QString& apiKey = QStringLiteral("0123456789abcdef0123456789abcdef"),
                    bool bilheteria = false, const QString& situacao = QStringLiteral("Ativo"));
void SeedOrganizador(qint64 id, const QString& nome = QStringLiteral("Tavo Produções"));
void SeedEvento(qint64 id, qint64 orgId, const QString& nome = QStringLiteral("Festival de Verão"),
                const QDate& inicio = QDate(2026, 12, 20));
void SeedIngresso(qint64 id, qint64 eveId, const QString& descricao = QStringLiteral("Pista"),
                  Currency normal = Currency::fromCents(10000));
void SeedIngressoVia(qint64 id, qint64 ingId, qint64 numero, const QString& descricao, const QVariant& valor);

} // namespace tavo::test
