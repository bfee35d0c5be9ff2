#pragma once

namespace tavo {

// Access key of terminal clients, sent in the serviceKey header of every request
// to the central service. The same for every terminal; the service refuses a
// request without it (401).
inline constexpr char kServiceKey[] = "Tv7PdvK3q9ZcW2mB5xR8nL4sJ6hF1gDa";

static_assert(sizeof(kServiceKey) == 33, "the service key has 32 characters");

} // namespace tavo
