#pragma once

namespace tavo {

class TServerConnection;

// The terminal's additions to the venue database, applied when the connection
// adapter is built, in order: the organizer's header logo column and the
// tables CAIXA, INGRESSO_REIMPRESSAO, FICHA_REIMPRESSAO and FICHA_VIA with
// their keys and sequences. Each addition is looked up in the system tables
// first and skipped when present; the statements of one addition run in one
// transaction, so a failure leaves nothing of it behind and the next run tries
// it again. Failures raise EServerDatabaseException with the driver's message.
void ApplyServerSchemaAdditions(TServerConnection& connection);

} // namespace tavo
