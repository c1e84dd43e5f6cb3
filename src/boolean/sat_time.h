#pragma once
#include <cstdint>

// Time spent inside the SAT solver since the process started, in ticks of
// the performance counter.
extern uint64_t g_sat_ticks;

// Monotonic high-resolution counter and its ticks per second.
uint64_t read_performance_counter();
uint64_t performance_counter_frequency();
