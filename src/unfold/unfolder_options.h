#pragma once
#include <cstdint>

// The unfolder's options, one field per option key.
struct UnfolderOptions {
    uint32_t number_of_threads = 1;
    uint32_t print_time = 0;
    uint32_t print_statistics = 0;
    uint32_t print_running_statistics = 0;
    uint32_t wait_user = 0;
    uint32_t unoptimized_trees = 0;
    uint32_t no_cutoffs = 0;
    uint32_t dummy_cutoffs = 0;
    // A cut-off needs a correspondent that stands for every state after it
    // that the checks read (see StgAdequateOrder::keeps_states_visible).
    uint32_t keep_dummy_chains = 0;
    uint32_t non_local_correspondents = 0;
    uint32_t order = 3;
    uint32_t conc_rel_size = 40000;
};

// A reported processor count of 0 (unknown) counts as 1.
uint32_t clamp_thread_count(uint32_t reported);
// The options of a re-unfolding: one thread per processor, order 3,
// concurrency relation up to 40000 events.
UnfolderOptions reunfolding_options();
