#pragma once
#include <atomic>
#include <cstddef>

// 8192-byte block freed by the out-of-memory handler.
extern std::atomic<void*> g_memory_reserve;

void startup_runtime();
void shutdown_runtime();

// Frees the reserve once (reporting "memory overflow"), raises the status to 5.
void release_memory_reserve();
// Installed for failed allocations; ends the process with status 5.
[[noreturn]] void out_of_memory_handler();

// Counts a worker thread for its lifetime: while one runs, an ending
// process leaves its static objects alone.
class WorkerThreadScope {
public:
    WorkerThreadScope();
    ~WorkerThreadScope();
    WorkerThreadScope(const WorkerThreadScope&) = delete;
    WorkerThreadScope& operator=(const WorkerThreadScope&) = delete;
};
// On the main thread while no worker thread runs.
bool static_cleanup_is_safe();

// malloc/realloc that never return null: a failure goes to the handler.
void* checked_malloc(size_t size);
void* checked_realloc(void* block, size_t size);
