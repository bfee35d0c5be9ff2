#pragma once

#include <QStringList>
#include <functional>

namespace tavo {

class TServerConnection;

// Makes one schema object with `statements`, in one transaction, unless
// `exists` finds it. Several terminals starting together may race to make it:
// the one that loses (its statements refused or waiting on the winner's) rolls
// back, looks again and finds the object made; it tries again, after a short
// pause, while the object is still missing, at most ServerConflictAttempts
// times. The last failure raises EServerDatabaseException with the driver's
// message.
void EnsureServerObject(TServerConnection& connection, const std::function<bool()>& exists,
                        const QStringList& statements);

// The terminal's additions to the venue database, applied when the connection
// adapter is built, in order: the organizer's header logo column and the
// tables CAIXA, INGRESSO_REIMPRESSAO, FICHA_REIMPRESSAO and FICHA_VIA with
// their keys and sequences. Each addition is looked up in the system tables
// first and skipped when present; the statements of one addition run in one
// transaction (EnsureServerObject), so a failure leaves nothing of it behind
// and the next run tries it again. Failures raise EServerDatabaseException with the driver's message.
void ApplyServerSchemaAdditions(TServerConnection& connection);

} // namespace tavo
