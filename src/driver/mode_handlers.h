#pragma once
#include "runtime/mode.h"
#include "runtime/option_map.h"

// A mode handler gets its own copy of the options map; it reports through
// messages and the exit status.
using ModeHandler = void (*)(OptionMap options);

// Indexed by `Mode`; a null slot answers "This mode is currently not
// supported". Slot 0 stays null.
extern const ModeHandler g_mode_table[kModeCount];
