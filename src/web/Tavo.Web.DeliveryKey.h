#pragma once

#include <QString>

namespace tavo {

// Name of the HTTP header that carries the delivery key of an upload.
inline constexpr const char* kIdempotencyKeyHeader = "Idempotency-Key";

// The delivery key of the page of rows being delivered on this thread (see
// the outbox, store/Tavo.PDV.Outbox.h). While a scope lives, every POST of the
// service link carries it as "Idempotency-Key", and the venue route records it
// with the rows it writes: a page delivered again under the same key is taken
// once. Scopes nest; the innermost one counts.
class TDeliveryKeyScope {
public:
    explicit TDeliveryKeyScope(const QString& key);
    ~TDeliveryKeyScope();
    TDeliveryKeyScope(const TDeliveryKeyScope&) = delete;
    TDeliveryKeyScope& operator=(const TDeliveryKeyScope&) = delete;

    // The key of the delivery running on this thread; empty outside any scope.
    static QString Current();

private:
    QString m_previous;
};

} // namespace tavo
