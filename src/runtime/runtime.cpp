/*
 * Sets up and tears down process-wide state and handles exhausted memory. Startup puts a block
 * aside and installs the new-handler; a failed operator new or checked allocation then frees that
 * block, giving the error report some memory to work with, before the process ends.
 */
#include "runtime/runtime.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <thread>

#include "runtime/exit_status.h"
#include "runtime/messages.h"
#include "runtime/temp_files.h"

std::atomic<void*> g_memory_reserve{nullptr};

namespace {
constexpr size_t kReserveSize = 8192;
// Static objects are made on the main thread.
std::thread::id g_main_thread = std::this_thread::get_id();
std::atomic<uint32_t> g_worker_threads{0};
}  // namespace

void startup_runtime()
{
    g_main_thread = std::this_thread::get_id();
    g_memory_reserve.store(malloc(kReserveSize));
    std::set_new_handler([] { out_of_memory_handler(); });
}

void shutdown_runtime()
{
    if (void* reserve = g_memory_reserve.exchange(nullptr))
        free(reserve);
    delete_temp_files();
}

void release_memory_reserve()
{
    // The atomic exchange hands the block to a single caller, so threads failing together neither
    // free it twice nor repeat the message.
    if (void* reserve = g_memory_reserve.exchange(nullptr)) {
        free(reserve);
        print_to_stream(stderr, "\nError: %s\n", "memory overflow");
        raise_exit_status(STATUS_ERROR);
    }
    raise_exit_status(STATUS_OUT_OF_MEMORY);
}

void out_of_memory_handler()
{
    release_memory_reserve();
    end_process(raise_exit_status(STATUS_OK));
}

WorkerThreadScope::WorkerThreadScope()
{
    g_worker_threads.fetch_add(1);
}

WorkerThreadScope::~WorkerThreadScope()
{
    g_worker_threads.fetch_sub(1);
}

bool static_cleanup_is_safe()
{
    return std::this_thread::get_id() == g_main_thread && g_worker_threads.load() == 0;
}

void* checked_malloc(size_t size)
{
    // malloc(0) may return null without having failed, so a zero size asks for one byte.
    void* p = malloc(size ? size : 1);
    if (!p)
        out_of_memory_handler();
    return p;
}

void* checked_realloc(void* block, size_t size)
{
    // A zero size could free the block and return null, which would look like exhausted memory.
    void* p = realloc(block, size ? size : 1);
    if (!p)
        out_of_memory_handler();
    return p;
}
