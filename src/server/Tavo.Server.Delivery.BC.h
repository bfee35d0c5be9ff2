#pragma once

// What every writer of the terminal's records into the venue database does
// the same way, whatever the record: one record in a transaction of its own,
// a list record by record, and a delivery on its own connection. A writer
// (`Derived`) only writes one record inside the caller's transaction:
//   void Write(const Record& record);

#include "framework/Tavo.Base.BC.h"
#include "server/Tavo.Server.Database.h"
#include "web/Tavo.Web.DeliveryKey.h"

#include <vector>

namespace tavo {

template <class Derived, class DAO, class Record, class E>
class TServerDeliveryBC : public TServerBaseBC<DAO> {
public:
    using TServerBaseBC<DAO>::TServerBaseBC;

    // Saves each record in order; the first failure stops the list, leaving
    // the rows saved before it in place.
    void Save(const std::vector<Record>& records)
    {
        for (const Record& record : records)
            Save(&record);
    }
    // One record in a transaction of its own; nothing for a missing record.
    // Failures raise E with the cause.
    void Save(const Record* record)
    {
        if (!record)
            return;
        RunInServerTransaction<E>(this->GetPersistence().GetServerConnection(),
                                  [&] { static_cast<Derived&>(*this).Write(*record); });
    }
    void Save(const Record& record) { Save(&record); }

    // One delivery: opens the connection of `connection` (the process-wide
    // adapter when none), saves the list with a writer of its own and closes
    // the connection, also when the save failed. Inside a delivery-key scope
    // (an upload page) the whole list is one transaction with its key: a
    // page delivered again writes nothing new.
    static void Deliver(const std::vector<Record>& records, TServerConnection* connection = nullptr)
    {
        DeliverToVenue<Derived, DAO, E>(records, connection ? *connection : TServerConnection::Instance(),
                                        TDeliveryKeyScope::Current());
    }
};

} // namespace tavo
