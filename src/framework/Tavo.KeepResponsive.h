#pragma once

#include <functional>

namespace tavo {

// Runs `work` on a thread of its own while the calling thread keeps handling
// its events (timers, painting; not the operator's input), and returns when
// the work ended, raising what it raised. On the user-interface thread this
// keeps the wait window painting while a request waits for the service. Off
// that thread, or without an application object, the work runs directly.
// The work must not use the calling thread's database connection.
void RunKeepingResponsive(const std::function<void()>& work);

} // namespace tavo
