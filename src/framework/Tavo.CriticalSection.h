#pragma once

#include <mutex>

namespace tavo {

// The process-wide critical section of the persistence framework. The
// background synchronizer holds it for a whole cycle; the turnstile thread and
// the user-interface thread take it only around their queue operations.
std::recursive_mutex& CriticalSection();

} // namespace tavo
