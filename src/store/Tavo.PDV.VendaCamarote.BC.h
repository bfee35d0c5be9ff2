#pragma once

// Recording of box sales. A box sale is confirmed by the service first; this
// component writes what the terminal keeps of it: the box's buyer, moment,
// report flag and sold state, and one cash credit of the box price, in one
// transaction.
//
// A confirmation whose answer never came (a 5xx, a dropped connection, a
// time-out) may still have been stored by the service. The sale is therefore
// kept as pending (table CAMAROTE_PENDENTE, one row per box) from before it is
// sent until an answer settles it: a confirmation records it, a refusal drops
// it, and the catalogue, which names the point of sale that bought each box,
// settles the rest at the next synchronization. Recording removes the pending
// row in the same transaction, so a sale is recorded once whoever gets there
// first (the sale screen or the synchronization thread).

#include "framework/Tavo.Currency.h"
#include "framework/Tavo.Exceptions.h"
#include "web/Tavo.Web.DTO.h"

#include <QList>
#include <QString>

namespace tavo {

TAVO_DECLARE_EXCEPTION(EPDVVendaCamaroteBCException, EPDVBaseBCException);

class TPDVVendaCamaroteBC {
public:
    // Checks the buyer against the box columns (length, control characters);
    // raises EPDVVendaCamaroteBCException naming the column. Then keeps the
    // sale as pending, replacing an earlier pending sale of the same box.
    void Pendente(const TCamaroteVendaDTO& venda);
    // The service refused the sale: it is no longer pending.
    void Descartar(qint64 camId);
    // Records the pending sale of the box as the service confirmed it: false
    // when it is not pending any more (already recorded, or dropped).
    bool Registrar(qint64 camId);
    // After a catalogue download: records every pending sale whose box the
    // service shows sold to its point of sale, and drops those the service
    // shows sold to another one. Returns the boxes recorded.
    QList<qint64> Conciliar();
    // Whether the box has a sale waiting for the service's word.
    bool IsPendente(qint64 camId);
    // Whether the box is recorded here as sold by the point of sale `povId`.
    bool IsRegistrado(qint64 camId, qint64 povId);
};

} // namespace tavo
