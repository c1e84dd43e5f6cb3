/*
 * Reads the steady clock in nanoseconds, so a tick difference is never negative and divides by
 * 1000000000 to seconds.
 */
#include "boolean/sat_time.h"

#include <chrono>

std::atomic<uint64_t> g_sat_ticks{0};

uint64_t read_performance_counter()
{
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

uint64_t performance_counter_frequency()
{
    return 1000000000u;
}
