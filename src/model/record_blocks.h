#pragma once
// Storage of node records and arc lists owned by one net: blocks of growing
// size handed out front to back. Nothing is freed before the whole storage
// is; a record destroyed earlier leaves its bytes unused.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class RecordBlocks {
public:
    RecordBlocks() = default;
    RecordBlocks(const RecordBlocks&) = delete;
    RecordBlocks& operator=(const RecordBlocks&) = delete;
    ~RecordBlocks() { release(); }

    // `bytes` of uninitialised storage aligned for any record.
    void* allocate(size_t bytes)
    {
        bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
        if (static_cast<size_t>(limit_ - next_) < bytes)
            add_block(bytes);
        void* result = next_;
        next_ += bytes;
        return result;
    }
    // The address lies in one of the blocks.
    bool owns(const void* address) const;
    // Frees every block.
    void release();
    void swap(RecordBlocks& other)
    {
        blocks_.swap(other.blocks_);
        std::swap(next_, other.next_);
        std::swap(limit_, other.limit_);
        std::swap(next_size_, other.next_size_);
    }

private:
    static constexpr size_t kAlign = alignof(std::max_align_t);
    // Most nets (components, small STGs) fit in the first block; from the
    // second on, each block is twice the last, up to the largest.
    static constexpr size_t kFirstBlock = 1024;
    static constexpr size_t kSecondBlock = 4096;
    static constexpr size_t kLargestBlock = size_t{8} << 20;

    struct Block {
        char* begin;
        char* end;
    };
    void add_block(size_t bytes);
    // The first block that begins after `address`.
    std::vector<Block>::const_iterator block_after(const char* address) const;

    std::vector<Block> blocks_;  // by ascending address
    char* next_ = nullptr;
    char* limit_ = nullptr;
    size_t next_size_ = kSecondBlock;
};
