/*
 * Holds the process exit status and raises it atomically from any thread.
 */
#include "runtime/exit_status.h"

std::atomic<uint32_t> g_exit_status{0};

uint32_t raise_exit_status(uint32_t level)
{
    uint32_t current = g_exit_status.load(std::memory_order_acquire);
    // A failed exchange reloads current, so a higher level set meanwhile ends the loop.
    while (level > current) {
        if (g_exit_status.compare_exchange_weak(current, level, std::memory_order_release,
                                                std::memory_order_acquire))
            break;
    }
    return current;
}
