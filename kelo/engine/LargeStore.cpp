#include "kelo/engine/LargeStore.h"

#include <atomic>
#include <cstdint>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace kelo {
namespace {
constexpr uintptr_t kHuge = uintptr_t{2} << 20;
} // namespace

void AdviseHugePages(void* p, size_t bytes) noexcept
{
    if (!p || bytes < kLargeStoreBytes) return;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kHuge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE); // a hint: failure is harmless
}

void AdviseHeapGrowth() noexcept
{
    static const bool padded = mallopt(M_TOP_PAD, 32 << 20) == 1;
    static std::atomic<uintptr_t> advised{0}; // the heap's end when last marked
    if (!padded) return;
    const uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0)) & ~(kHuge - 1);
    if (advised.load(std::memory_order_relaxed) == end) return; // the common case: no locked instruction
    const uintptr_t from = advised.exchange(end, std::memory_order_relaxed);
    if (end <= from || from == 0) return; // trimmed, or the first call: the growth from here on
    madvise(reinterpret_cast<void*>(from), end - from, MADV_HUGEPAGE);
}

} // namespace kelo
