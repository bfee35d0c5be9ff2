/*
 * Keeps one process-wide factory behind a mutex. Create copies it under the lock and calls the
 * copy after releasing it, so the factory runs without the lock held.
 */
#include "config/Tavo.PDV.ImpressaoTemplates.h"

#include <mutex>

namespace tavo {
namespace {
std::mutex g_mutex;
TPDVImpressaoTemplates::TFactory& factory()
{
    static TPDVImpressaoTemplates::TFactory f;
    return f;
}
} // namespace

void TPDVImpressaoTemplates::RegisterFactory(TFactory f)
{
    std::lock_guard lock(g_mutex);
    factory() = std::move(f);
}

std::unique_ptr<IPDVImpressaoTemplates> TPDVImpressaoTemplates::Create()
{
    TFactory f;
    {
        std::lock_guard lock(g_mutex);
        f = factory();
    }
    return f ? f() : nullptr;
}

} // namespace tavo
