#pragma once
// The eleven mode handlers: load the input the mode accepts, then hand the
// model to the mode's driver for its kind.
#include "runtime/option_map.h"

void mode_handler_deadlock(OptionMap options);
void mode_handler_reachability(OptionMap options);
void mode_handler_reachability_stg(OptionMap options);
void mode_handler_usc(OptionMap options);
void mode_handler_csc(OptionMap options);
void mode_handler_normalcy(OptionMap options);
void mode_handler_complex_gate(OptionMap options);
void mode_handler_gc_element(OptionMap options);
void mode_handler_standard_c(OptionMap options);
void mode_handler_resolve(OptionMap options);
void mode_handler_decompose(OptionMap options);
