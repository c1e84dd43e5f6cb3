#pragma once
// Large input buffers are filled once from start to end: asking for huge
// pages saves most of the page faults of touching them. Only advice; the
// memory behaves the same whatever the system does with it.
#include <cstddef>
#include <cstdint>

#include <sys/mman.h>

inline void advise_large_buffer(void* start, size_t size)
{
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t kHugePage = uintptr_t{1} << 21;
    if (size < 2 * kHugePage)
        return;
    uintptr_t first = (reinterpret_cast<uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1);
    uintptr_t last = (reinterpret_cast<uintptr_t>(start) + size) & ~(kHugePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)start;
    (void)size;
#endif
}
