#include "runtime/runtime.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <thread>

#include "runtime/exit_status.h"
#include "runtime/messages.h"
#include "runtime/temp_files.h"
#include "sis/sis.h"

std::atomic<void*> g_memory_reserve{nullptr};

namespace {
constexpr size_t kReserveSize = 8192;
std::thread::id g_main_thread;
}  // namespace

void startup_runtime()
{
    g_main_thread = std::this_thread::get_id();
    g_memory_reserve.store(malloc(kReserveSize));
    std::set_new_handler([] { out_of_memory_handler(); });
    define_cube_size(64);
    init_sis();
}

void shutdown_runtime()
{
    end_sis();
    sf_cleanup();
    if (sis_cube.set_up)
        setdown_cube();
    if (void* reserve = g_memory_reserve.exchange(nullptr))
        free(reserve);
    delete_temp_files();
}

void release_memory_reserve()
{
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
    int code = static_cast<int>(raise_exit_status(0));
    fflush(stdout);
    fflush(stderr);
    // Static destructors must not run while other threads still live.
    if (std::this_thread::get_id() != g_main_thread)
        _Exit(code);
    exit(code);
}

void* checked_malloc(size_t size)
{
    void* p = malloc(size ? size : 1);
    if (!p)
        out_of_memory_handler();
    return p;
}

void* checked_realloc(void* block, size_t size)
{
    void* p = realloc(block, size ? size : 1);
    if (!p)
        out_of_memory_handler();
    return p;
}
