#pragma once

#include "framework/Tavo.Currency.h"

#include <QDateTime>
#include <QString>

namespace tavo {

// What the synchronization hands the venue route: the fields of the sale and
// reprint wire records, with the same names and types.

// One ticket sold (the sale wire record).
struct TServerVendaRecord {
    qint64 eventoId = 0;
    qint64 ingressoId = 0;
    qint64 pontoVendaId = 0;
    QString ean;
    Currency valor;
    QString tipo;
    QDateTime dtHr; // invalid: not informed
    bool checkin = false;
    QString origem;
    qint64 qtdeEntrada = 0;
    QString promoterCpf;
    QString promoterNome;
    QString promoterFone;
    QString promoterEmail;
};

// One reprinted ticket (the reprint wire record).
struct TServerReimpressaoRecord {
    qint64 ingressoId = 0;
    qint64 pontoVendaId = 0;
    QDateTime dataHora;
};

} // namespace tavo
