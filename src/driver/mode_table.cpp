/*
 * Holds the fixed table that ties each mode to its flag, help text, loader and drivers, and
 * searches it by flag. The command line's flag becomes a mode through the search, and that mode
 * later indexes the same table to load and run.
 */
#include "driver/mode_table.h"

#include <cstring>

#include "driver/input_loaders.h"
#include "driver/timed_drivers.h"

namespace {

constexpr const char kReachabilityStgDetails[] =
    "\n    The differences from -F are:"
    "\n    * only configurations without maximal dummy events are explored;"
    "\n    * VELIQ operators referring to STG signals become available;"
    "\n    * the semantics of VELIQ operator '@' checking the enabledness status"
    "\n      of an event/transition/signal changes: in addition to the usual Petri"
    "\n      net enabledness, an entity can be enabled via a sequence of dummies.";

}  // namespace

// The position of a row is its mode number, so a new row must go where its enumerator stands. The
// last four entries are the drivers for PN prefix, STG prefix, merged PN and merged STG, in that
// order. For -F the fourth is null, so a merged STG that gets past its loader is answered as not
// supported.
const ModeRow kModeRows[kModeCount] = {
    {},
    {"-D", ModeGroup::kReachability, "Deadlock checking.", "", load_input_deadlock,
     timed_driver_deadlock_pn_prefix, timed_driver_deadlock_stg_prefix,
     timed_driver_deadlock_pn_merged, timed_driver_deadlock_stg_merged},
    {"-F", ModeGroup::kReachability, "Find a reachable marking satisfying a given VELIQ predicate.",
     "", load_input_reachability, timed_driver_reachability_pn_prefix,
     timed_driver_reachability_stg_prefix, timed_driver_reachability_pn_merged, nullptr},
    {"-Fs", ModeGroup::kReachability,
     "Find a reachable STG state satisfying a given VELIQ predicate.", kReachabilityStgDetails,
     load_input_stg, nullptr, timed_driver_reachability_stg, nullptr, nullptr},
    {"-U", ModeGroup::kEncoding, "USC conflict detection.", "", load_input_stg, nullptr,
     timed_driver_usc, nullptr, nullptr},
    {"-C", ModeGroup::kEncoding, "CSC conflict detection.", "", load_input_stg, nullptr,
     timed_driver_csc, nullptr, nullptr},
    {"-N", ModeGroup::kEncoding, "Normalcy property checking mode.", "", load_input_stg, nullptr,
     timed_driver_normalcy, nullptr, nullptr},
    {"-E", ModeGroup::kSynthesis, "Derive complex-gate implementation.", "", load_input_stg,
     nullptr, timed_driver_complex_gate, nullptr, nullptr},
    {"-G", ModeGroup::kSynthesis, "Derive gC-elements implementation.", "", load_input_stg, nullptr,
     timed_driver_gc_element, nullptr, nullptr},
    {"-S", ModeGroup::kSynthesis, "Derive standard-C implementation.", "", load_input_stg, nullptr,
     timed_driver_standard_c, nullptr, nullptr},
    {"-R", ModeGroup::kEncoding, "Resolve encoding conflicts.", "", load_input_stg, nullptr,
     timed_driver_resolve, nullptr, nullptr},
    {"-T", ModeGroup::kSynthesis, "Logic decomposition and technology mapping (experimental).", "",
     load_input_stg, nullptr, timed_driver_decompose, nullptr, nullptr},
};

// The search starts after the empty slot, whose null flag must not reach strcmp. Whole strings are
// compared, so "-Fs" does not stop at the "-F" row.
Mode find_mode(const char* flag)
{
    for (int m = MODE_NONE + 1; m < kModeCount; ++m) {
        if (strcmp(kModeRows[m].flag, flag) == 0)
            return static_cast<Mode>(m);
    }
    return MODE_NONE;
}
