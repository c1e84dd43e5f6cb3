#pragma once
#include <cstddef>
#include <cstdint>
#include <atomic>
#include <mutex>
#include <vector>

// Storage cut from chunks, each chunk taken by one thread and cut by it
// alone, all freed with the storage (pieces are never freed one by one).
// A thread keeps a cursor for each of the last few storages it cut from.
// Chunks are cut from regions shared by the threads.
class BumpStorage {
public:
    // Pieces are rounded up to, and aligned at, `granule` (a power of two
    // up to 64).
    explicit BumpStorage(size_t granule = 64);
    ~BumpStorage();
    BumpStorage(const BumpStorage&) = delete;
    BumpStorage& operator=(const BumpStorage&) = delete;
    // Safe from any thread.
    void* allocate(size_t bytes);

private:
    uint64_t id_;
    size_t granule_;
    std::mutex mutex_;
    std::vector<void*> chunks_;  // the regions
    // The region chunks are cut from, under mutex_; region_size_ is read
    // without it only to choose a chunk size.
    char* region_next_ = nullptr;
    char* region_end_ = nullptr;
    std::atomic<size_t> region_size_{0};
    // `bytes` (a multiple of 64) from the current region, or a new one.
    char* take(size_t bytes);
};
