#include "runtime/heap_pages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

void use_huge_heap_pages()
{
    constexpr size_t PAD = size_t(256) << 20;
    constexpr uintptr_t PAGE = 4096;
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * PAD));
    mallopt(M_TOP_PAD, static_cast<int>(PAD));
    uintptr_t begin = reinterpret_cast<uintptr_t>(sbrk(0));
    void* volatile grow = std::malloc(size_t(1) << 20);  // volatile: the pair is not elided
    std::free(grow);
    uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0));
    begin = (begin + PAGE - 1) & ~(PAGE - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}
