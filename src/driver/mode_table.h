#pragma once
// The mode table: one row per mode with its flag, its help line, the loader
// of its input and its driver for each input kind.
#include <string>

#include "formats/pnml_input.h"
#include "runtime/mode.h"
#include "driver/command_line.h"

template <class Model>
using ModeDriver = void (*)(Model& model, const ParsedCommandLine& line);

// Reads the named input file; null after a reported error.
using InputLoader = LoadedInputPtr (*)(const std::string& name);

// The groups of the help's mode list, in their order there.
enum class ModeGroup { kReachability, kEncoding, kSynthesis };

struct ModeRow {
    const char* flag;  // null in the empty slot
    ModeGroup group;
    const char* help_line;
    const char* help_details;  // full help only
    InputLoader load;
    // Null where the mode does not accept the kind.
    ModeDriver<PnPrefix> pn_prefix;
    ModeDriver<StgPrefix> stg_prefix;
    ModeDriver<PnMergedProcess> pn_merged;
    ModeDriver<StgMergedProcess> stg_merged;
};

// Indexed by `Mode`; slot 0 stays empty.
extern const ModeRow kModeRows[kModeCount];

// The mode whose flag is exactly `flag`; MODE_NONE when there is none.
Mode find_mode(const char* flag);

// Loads the input of the mode and hands the model to the mode's driver for
// its kind; "This mode is currently not supported" for the empty slot and
// for a kind without a driver. Reports through messages and the exit status.
void run_mode(Mode mode, const ParsedCommandLine& line);
