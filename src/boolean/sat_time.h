#pragma once
#include <atomic>
#include <cstdint>

// Time spent inside the SAT solver since the process started, in ticks of
// the performance counter. Solvers on several threads add to it.
extern std::atomic<uint64_t> g_sat_ticks;

// Monotonic high-resolution counter and its ticks per second.
uint64_t read_performance_counter();
uint64_t performance_counter_frequency();
