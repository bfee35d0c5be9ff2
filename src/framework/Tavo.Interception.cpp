/*
 * Keeps one process-wide set of instance addresses behind a single mutex, so registering, removing
 * and looking up can happen from any thread; registering an address twice keeps one entry, and one
 * removal clears it.
 */
#include "framework/Tavo.Interception.h"

#include <mutex>
#include <unordered_set>

namespace tavo {
namespace {
std::mutex g_mutex;
std::unordered_set<const void*>& registry()
{
    static std::unordered_set<const void*> instances;
    return instances;
}
} // namespace

void TInterception::Register(const void* instance)
{
    std::lock_guard lock(g_mutex);
    registry().insert(instance);
}

void TInterception::Unregister(const void* instance)
{
    std::lock_guard lock(g_mutex);
    registry().erase(instance);
}

bool TInterception::IsRegistered(const void* instance)
{
    std::lock_guard lock(g_mutex);
    return registry().count(instance) != 0;
}

} // namespace tavo
