#include "kelo/core/LargeStore.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace kelo {
namespace {
constexpr uintptr_t kHuge = kHugePageBytes;
} // namespace

void AdviseHugePages(void* p, size_t bytes) noexcept
{
    if (!p || bytes < kLargeStoreBytes) return;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kHuge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE); // a hint: failure is harmless
}

void PopulatePages(void* p, size_t bytes) noexcept
{
    if (!p || bytes < kLargeStoreBytes) return;
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(page - 1);
    // In 2 MB steps, so the address space is never held for long; a failure only leaves the faults to
    // the store's first writer.
    while (begin < end) {
        const uintptr_t next = std::min(end, (begin + kHuge) & ~(kHuge - 1));
        if (madvise(reinterpret_cast<void*>(begin), next - begin, MADV_POPULATE_WRITE) != 0) return;
        begin = next;
    }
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
