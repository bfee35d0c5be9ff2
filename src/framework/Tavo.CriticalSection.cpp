/*
 * The recursive mutex is a function-local static, built once on first use, so a thread already
 * holding it may lock it again.
 */
#include "framework/Tavo.CriticalSection.h"

namespace tavo {

std::recursive_mutex& CriticalSection()
{
    static std::recursive_mutex section;
    return section;
}

} // namespace tavo
