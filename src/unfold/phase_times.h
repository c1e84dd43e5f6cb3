#pragma once
#include <cstdint>

// Where an unfolding run spends its time, collected on request: the pool's
// phases (wall of the controlling thread; CPU summed over the threads that
// took part; span as the sum over phase runs of the busiest thread's CPU)
// and the serial steps between them.
struct PhaseTimes {
    enum Kind : uint32_t {
        EXTENSIONS,
        CONCURRENCY_ROWS,
        BATCH_ROW_BITS,
        NONLOCAL_CHECK,
        INITIAL_EXTENSIONS,
        KINDS
    };
    struct Pool {
        uint64_t runs = 0;
        double wall = 0, cpu = 0, span = 0;
    };
    Pool pool[KINDS];
    double run_wall = 0;     // the whole of run()
    double finish_wall = 0;  // cut-offs added, arcs sorted, safety check
    uint64_t batches = 0;
};

// Seconds of CPU used by the calling thread.
double thread_cpu_seconds();
// Seconds of a monotonic clock.
double wall_seconds();
