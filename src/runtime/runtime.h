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

// malloc/realloc that never return null: a failure goes to the handler.
void* checked_malloc(size_t size);
void* checked_realloc(void* block, size_t size);
