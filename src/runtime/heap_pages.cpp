#include "runtime/heap_pages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>

void use_huge_heap_pages()
{
    constexpr uintptr_t kPage = 4096;
    constexpr int kDefaultTopPad = 128 << 10;
    // Large enough that the unfolder's biggest runs stay in it; the smaller
    // one for systems that refuse that much address space.
    constexpr size_t PADS[] = {size_t(1) << 30, size_t(256) << 20};
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    for (size_t pad : PADS) {
        mallopt(M_TOP_PAD, static_cast<int>(pad));
        uintptr_t begin = reinterpret_cast<uintptr_t>(sbrk(0));
        void* volatile grow = std::malloc(size_t(1) << 20);  // volatile: the pair is not elided
        std::free(grow);
        uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0));
        begin = (begin + kPage - 1) & ~(kPage - 1);
        if (end > begin && end - begin >= pad) {
            madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
            return;
        }
    }
    mallopt(M_TOP_PAD, kDefaultTopPad);
}
