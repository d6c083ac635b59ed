#include "kelo/engine/LargeStore.h"

#include <cstdint>

#include <sys/mman.h>

namespace kelo {

void AdviseHugePages(void* p, size_t bytes) noexcept
{
    if (!p || bytes < kLargeStoreBytes) return;
    constexpr uintptr_t kHuge = uintptr_t{2} << 20;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kHuge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE); // a hint: failure is harmless
}

} // namespace kelo
