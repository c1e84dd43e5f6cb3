#include "unfold/bump_storage.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "formats/large_buffer.h"

namespace {

// Chunks grow from the first size to the last, so that a small unfolding
// takes little; the large ones ask for huge pages, saving most page faults.
constexpr size_t FIRST_CHUNK = size_t{1} << 16;
constexpr size_t LAST_CHUNK = size_t{1} << 22;
constexpr size_t HUGE_PAGE = size_t{1} << 21;
constexpr size_t CURSORS = 4;
std::atomic<uint64_t> storage_ids{1};

// The chunk a thread cuts from, for the storage named by `owner`.
struct Cursor {
    uint64_t owner = 0;
    char* next = nullptr;
    char* end = nullptr;
    size_t chunk = 0;  // size of the last chunk taken
};
struct Cursors {
    Cursor slot[CURSORS];
    uint32_t victim = 0;
};
thread_local Cursors cursors;

Cursor& cursor_for(uint64_t owner) {
    for (Cursor& c : cursors.slot)
        if (c.owner == owner) return c;
    Cursor& c = cursors.slot[cursors.victim];
    cursors.victim = (cursors.victim + 1) % CURSORS;
    c = Cursor{};
    c.owner = owner;
    return c;
}

}  // namespace

BumpStorage::BumpStorage(size_t granule) : id_(storage_ids.fetch_add(1)), granule_(granule) {}

BumpStorage::~BumpStorage() {
    for (void* c : chunks_) std::free(c);
}

void* BumpStorage::allocate(size_t bytes) {
    bytes = (bytes + granule_ - 1) & ~(granule_ - 1);
    Cursor& c = cursor_for(id_);
    if (static_cast<size_t>(c.end - c.next) < bytes) {
        c.chunk = c.chunk == 0 ? FIRST_CHUNK : std::min(c.chunk * 2, LAST_CHUNK);
        size_t alignment = c.chunk >= HUGE_PAGE ? HUGE_PAGE : 64;
        size_t size = (std::max(bytes, c.chunk) + alignment - 1) & ~(alignment - 1);
        char* chunk = static_cast<char*>(std::aligned_alloc(alignment, size));
        if (chunk == nullptr) throw std::bad_alloc();
        advise_large_buffer(chunk, size);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            chunks_.push_back(chunk);
        }
        c.next = chunk;
        c.end = chunk + size;
    }
    void* p = c.next;
    c.next += bytes;
    return p;
}
