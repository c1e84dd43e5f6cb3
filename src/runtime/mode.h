#pragma once

// The mode of a run, held under the option key `mode`; it indexes the mode
// table of the driver (slot 0 stays empty).
enum Mode : int {
    MODE_NONE = 0,
    MODE_DEADLOCK = 1,          // -D
    MODE_REACHABILITY = 2,      // -F
    MODE_REACHABILITY_STG = 3,  // -Fs
    MODE_USC = 4,               // -U
    MODE_CSC = 5,               // -C
    MODE_NORMALCY = 6,          // -N
    MODE_COMPLEX_GATE = 7,      // -E
    MODE_GC_ELEMENT = 8,        // -G
    MODE_STANDARD_C = 9,        // -S
    MODE_RESOLVE = 10,          // -R
    MODE_DECOMPOSE = 11,        // -T
};

constexpr int kModeCount = 12;
