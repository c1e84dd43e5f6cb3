/*
 * Reads a system clock and joins seconds and nanoseconds in one double: 2 s and 500000000 ns give
 * 2.5.
 */
#include "unfold/phase_times.h"

#include <time.h>

static double seconds_of(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double thread_cpu_seconds()
{
    return seconds_of(CLOCK_THREAD_CPUTIME_ID);
}
double wall_seconds()
{
    return seconds_of(CLOCK_MONOTONIC);
}
