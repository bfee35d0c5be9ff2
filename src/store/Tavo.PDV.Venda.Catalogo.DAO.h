#pragma once

// The sale screens' record sets over the local catalogue: the point of
// sale's events with their category and organizer, an event's ticket types
// on sale and boxes, the promoters and the stored print templates. Read only.

#include "store/Tavo.PDV.Base.DAO.h"

#include <QDateTime>
#include <QString>

namespace tavo {

class TPDVVendaCatalogoDAO : public TPDVBaseDAO {
public:
    TPDVVendaCatalogoDAO();

    // Events of the point of sale: open or cancelled, not withdrawn.
    void OpenEvento(qint64 povId);
    // Ticket types of the event on sale at `agora`, the terminal's local
    // time: the window's ends are its stored local dates and times (missing
    // ones stand for 1950-01-01 00:00:00 and 2099-01-01 23:59:59), both
    // included. The moment is bound, never the engine's own clock, which
    // runs in universal time.
    void OpenIngresso(qint64 eveId, bool bilheteria, const QDateTime& agora);
    // Boxes of an event, "Ativo" or "Vendido", by number.
    void OpenCamarote(qint64 eveId);
    // The promoters by name.
    void OpenPromoter();
    // Whether the stored templates (as last fetched) hold `nome`.
    bool HasTemplate(const QString& nome) const;

    TTavoRecordSet* m_evento;
    TTavoRecordSet* m_ingresso;
    TTavoRecordSet* m_camarote;
    TTavoRecordSet* m_promoter;
    TTavoRecordSet* m_impressaoConfig;
};

} // namespace tavo
