#include "model/record_blocks.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "runtime/runtime.h"

namespace {

// Blocks of released storage kept by each thread for the next nets it
// builds, up to 256 KB: nets built and released in turn (copies, components)
// reuse the same memory. Larger amounts go back to the allocator, where
// the rest of the program can use them.
constexpr size_t kKeptBytes = size_t{256} << 10;

// Set once the thread's kept blocks are freed at its exit; nets released
// after that free their blocks directly.
thread_local bool kept_closed = false;

struct KeptBlocks {
    std::vector<std::pair<char*, size_t>> blocks;
    size_t bytes = 0;
    ~KeptBlocks()
    {
        for (const auto& [begin, size] : blocks)
            std::free(begin);
        kept_closed = true;
    }
};

thread_local KeptBlocks kept;

}  // namespace

std::vector<RecordBlocks::Block>::const_iterator RecordBlocks::block_after(
    const char* address) const
{
    return std::upper_bound(
        blocks_.begin(), blocks_.end(), address,
        [](const char* x, const Block& b) { return std::less<const char*>()(x, b.begin); });
}

bool RecordBlocks::owns(const void* address) const
{
    const char* a = static_cast<const char*>(address);
    auto it = block_after(a);
    if (it == blocks_.begin())
        return false;
    --it;
    return !std::less<const char*>()(a, it->begin) && std::less<const char*>()(a, it->end);
}

void RecordBlocks::release()
{
    for (const Block& b : blocks_) {
        const size_t size = static_cast<size_t>(b.end - b.begin);
        if (!kept_closed && kept.bytes + size <= kKeptBytes) {
            kept.blocks.emplace_back(b.begin, size);
            kept.bytes += size;
        } else {
            std::free(b.begin);
        }
    }
    blocks_.clear();
    next_ = limit_ = nullptr;
    next_size_ = kSecondBlock;
}

namespace {

// Takes the smallest kept block of at least `size` bytes; its size in
// `size`. Null when there is none.
char* take_kept_block(size_t& size)
{
    if (kept_closed)
        return nullptr;
    size_t best = kept.blocks.size();
    for (size_t i = 0; i < kept.blocks.size(); ++i)
        if (kept.blocks[i].second >= size &&
            (best == kept.blocks.size() || kept.blocks[i].second < kept.blocks[best].second))
            best = i;
    if (best == kept.blocks.size())
        return nullptr;
    char* begin = kept.blocks[best].first;
    size = kept.blocks[best].second;
    kept.bytes -= size;
    kept.blocks[best] = kept.blocks.back();
    kept.blocks.pop_back();
    return begin;
}

}  // namespace

void RecordBlocks::add_block(size_t bytes)
{
    size_t size = std::max(bytes, blocks_.empty() ? kFirstBlock : next_size_);
    if (!blocks_.empty())
        next_size_ = std::min(next_size_ * 2, kLargestBlock);
    char* begin = take_kept_block(size);
    if (!begin)
        begin = static_cast<char*>(checked_malloc(size));
    const Block block{begin, begin + size};
    blocks_.insert(block_after(begin), block);
    next_ = begin;
    limit_ = begin + size;
}
