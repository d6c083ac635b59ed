#pragma once
// Large stores (the stiffness, the mass, the factor's values) are touched page by page when they are
// first written; marking them for transparent huge pages lets the kernel fill them with one fault per
// 2 MB instead of one per 4 KB. A hint only: contents and failures of the allocation are unchanged.
#include <cstddef>

namespace kelo {

// The size of a huge page (on x86-64) and the alignment of the pages AdviseHugePages marks.
inline constexpr size_t kHugePageBytes = size_t{2} << 20;

// Below this many bytes a store is left as the allocator gives it.
inline constexpr size_t kLargeStoreBytes = size_t{4} << 20;

// Marks the 2 MB-aligned pages inside [p, p + bytes) for huge pages, when bytes >= kLargeStoreBytes.
// Pages already touched keep their size.
void AdviseHugePages(void* p, size_t bytes) noexcept;

// Fills the pages of a large store (bytes >= kLargeStoreBytes) that nothing has touched yet, keeping
// its contents: at once, cheaper than meeting them one by one as the store is written.
void PopulatePages(void* p, size_t bytes) noexcept;

// The element matrices of a large model are many small stores on the allocator's heap: the heap grows
// in steps of 32 MB, and each step is marked for huge pages by the first call after it. Cheap when the
// heap has not grown.
void AdviseHeapGrowth() noexcept;

} // namespace kelo
