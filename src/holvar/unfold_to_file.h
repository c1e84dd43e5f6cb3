#pragma once
// One run of holvar: load the STG, unfold it, check the prefix, save it.
#include "holvar/holvar_command_line.h"

// The exit status of the run (0, 1 or 2); with `legacy_ok` the .mci
// deprecation warning alone does not raise it.
int unfold_to_file(const HolvarOptions& options);
