#include "driver/mode_handlers.h"

const ModeHandler g_mode_table[kModeCount] = {
    nullptr,  // (none)
    nullptr,  // MODE_DEADLOCK
    nullptr,  // MODE_REACHABILITY
    nullptr,  // MODE_REACHABILITY_STG
    nullptr,  // MODE_USC
    nullptr,  // MODE_CSC
    nullptr,  // MODE_NORMALCY
    nullptr,  // MODE_COMPLEX_GATE
    nullptr,  // MODE_GC_ELEMENT
    nullptr,  // MODE_STANDARD_C
    nullptr,  // MODE_RESOLVE
    nullptr,  // MODE_DECOMPOSE
};
