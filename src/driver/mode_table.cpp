#include "driver/input_mode_handlers.h"
#include "driver/mode_handlers.h"

const ModeHandler g_mode_table[kModeCount] = {
    nullptr,  // (none)
    mode_handler_deadlock,
    mode_handler_reachability,
    mode_handler_reachability_stg,
    mode_handler_usc,
    mode_handler_csc,
    mode_handler_normalcy,
    mode_handler_complex_gate,
    mode_handler_gc_element,
    mode_handler_standard_c,
    mode_handler_resolve,
    mode_handler_decompose,
};
