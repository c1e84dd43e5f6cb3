#include "unfold/bump_storage.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "formats/large_buffer.h"

namespace {

// Threads cut their pieces from chunks, and take the chunks, under the
// storage's lock, from regions shared by all threads: so a thread's first
// pieces are on the storage's huge pages too once it has grown, instead of
// on small pages of their own. Regions grow from the first size to the
// last, so that a small unfolding takes little; from kHugePage on they ask
// for huge pages.
constexpr size_t kFirstRegion = size_t{1} << 18;
constexpr size_t kLastRegion = size_t{1} << 25;
constexpr size_t kHugePage = size_t{1} << 21;
constexpr size_t kSmallChunk = size_t{1} << 14;  // from the first region
constexpr size_t kChunk = size_t{1} << 16;
constexpr size_t kCursors = 8;
std::atomic<uint64_t> storage_ids{1};

// The chunk a thread cuts from, for the storage named by `owner`.
struct Cursor {
    uint64_t owner = 0;
    char* next = nullptr;
    char* end = nullptr;
};
struct Cursors {
    Cursor slot[kCursors];
    uint32_t victim = 0;
};
thread_local Cursors cursors;

Cursor& cursor_for(uint64_t owner)
{
    for (Cursor& c : cursors.slot)
        if (c.owner == owner)
            return c;
    Cursor& c = cursors.slot[cursors.victim];
    cursors.victim = (cursors.victim + 1) % kCursors;
    c = Cursor{};
    c.owner = owner;
    return c;
}

}  // namespace

BumpStorage::BumpStorage(size_t granule) : id_(storage_ids.fetch_add(1)), granule_(granule) {}

BumpStorage::~BumpStorage()
{
    for (void* c : chunks_)
        std::free(c);
}

char* BumpStorage::take(size_t bytes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (static_cast<size_t>(region_end_ - region_next_) < bytes) {
        size_t grown = region_size_.load(std::memory_order_relaxed);
        grown = grown == 0 ? kFirstRegion : std::min(grown * 2, kLastRegion);
        region_size_.store(grown, std::memory_order_relaxed);
        size_t alignment = grown >= kHugePage ? kHugePage : 64;
        size_t size = (std::max(bytes, grown) + alignment - 1) & ~(alignment - 1);
        char* region = static_cast<char*>(std::aligned_alloc(alignment, size));
        if (region == nullptr)
            throw std::bad_alloc();
        advise_large_buffer(region, size);
        chunks_.push_back(region);
        region_next_ = region;
        region_end_ = region + size;
    }
    char* p = region_next_;
    region_next_ += bytes;
    return p;
}

void* BumpStorage::allocate(size_t bytes)
{
    bytes = (bytes + granule_ - 1) & ~(granule_ - 1);
    Cursor& c = cursor_for(id_);
    if (static_cast<size_t>(c.end - c.next) < bytes) {
        const size_t chunk =
            region_size_.load(std::memory_order_relaxed) <= kFirstRegion ? kSmallChunk : kChunk;
        // A large piece is taken whole, keeping the thread's chunk.
        if (bytes > chunk / 4)
            return take((bytes + 63) & ~size_t{63});
        c.next = take(chunk);
        c.end = c.next + chunk;
    }
    void* p = c.next;
    c.next += bytes;
    return p;
}
