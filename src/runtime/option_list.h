#pragma once
// The options, one line each, in the order of their defaults:
//   X(field, type, default, low, high, flag, form, modes, help, ...)
// `low` and `high` bound the values the option may take; `flag` is the
// character after "-" ('\0' for none), `form` how the parser reads what
// follows it (an OptionForm), `modes` where the flag is valid, `help` the
// stem of its help texts (None for no help); a row without a flag character
// may have a `.name`, its flag then being "--name". The rest are the row's rarer
// settings, in the order OptionRow declares them.
#include <cstdint>

#define KX_OPTIONS(X)                                                                         \
    X(mode, Mode, MODE_NONE, 1, kModeCount - 1, '\0', kNone, kAllModes, None,                 \
      .chosen_later = true)                                                                   \
    X(solver, SolverKind, SolverKind::kByMode, 0, 1, '$', kDigit, kAllModes, Solver,          \
      .chosen_later = true)                                                                   \
    X(store_cnf_formula, bool, false, 0, 1, 's', kSwitch, kAllModes, Store)                   \
    X(restrict_branching, bool, false, 0, 1, '!', kSwitch, kAllModes, Restrict)               \
    X(output_configurations, bool, false, 0, 1, '@', kSwitch, kAllModes, Configurations)      \
    X(all_solutions, int32_t, 0, -1, INT32_MAX, 'a', kNumber, kSolvingModes, All, .bare = -1, \
      .exclusion = Exclusion::kBeforeModeTest, .excludes = "min_cost")                        \
    X(method, int32_t, 0, 1, 2, 'm', kDigit, kMethodModes, Method, .chosen_later = true,      \
      .out_of_range = OutOfRange::kInvalidInMode)                                             \
    X(min_cost, bool, false, 0, 1, 'f', kSwitch, kSolvingModes, MinCost,                      \
      .exclusion = Exclusion::kBeforeSetting, .excludes = "all_solutions")                    \
    X(wait_mode, int32_t, 0, 0, 3, 'w', kDigit, kAllModes, Wait, .bare = 3, .has_bare = true, \
      .help_value = HelpValue::kDefault, .help_tail = kWaitTail)                              \
    X(no_max_dummies, bool, true, 0, 1, '\0', kNone, kAllModes, None)                         \
    X(enable_via_dummies, bool, true, 0, 1, '\0', kNone, kAllModes, None)                     \
    X(inclusion_constraints, int32_t, -1, 0, 1, 'l', kSign, kInclusionModes, Inclusion,       \
      .chosen_later = true)                                                                   \
    X(backward_conflict_constraints, bool, true, 0, 1, 'b', kSwitch, kAllModes, Backward)     \
    X(incremental_acyclic_constraint, bool, false, 0, 1, '+', kSwitch, kAllModes, None)       \
    X(concurrent_insertions, int32_t, 0, 0, 2, 'p', kDigit, kCostModes, Parallel,             \
      .help_value = HelpValue::kDefault, .help_tail = ".")                                    \
    X(pwr_of_2, bool, false, 0, 1, '\0', kNone, kAllModes, None)                              \
    X(use_concurrency_reduction, bool, false, 0, 1, 'r', kSwitch, mode_bit(MODE_RESOLVE),     \
      Reduction)                                                                              \
    X(decompose_down_to_trivial, bool, false, 0, 1, 't', kSwitch, mode_bit(MODE_DECOMPOSE),   \
      Trivial)                                                                                \
    /* Cleared by the "!" of -g. */                                                           \
    X(use_latches, bool, true, 0, 1, '\0', kNone, kAllModes, None)                            \
    X(max_gate_inputs, int32_t, INT32_MAX, 0, INT32_MAX, 'g', kGates, kAllModes, Gates)       \
    X(verbosity, int32_t, 0, 0, 9, 'v', kDigit, kAllModes, Verbosity)                         \
    X(search_effort, int32_t, 400, 0, INT32_MAX, 'e', kNumber, kCostModes, Effort, .bare = 0, \
      .help_value = HelpValue::kDefault, .help_tail = ".",                                    \
      .value_noun = "a whole number of millions of propagations")                             \
    X(run_effort, int32_t, 0, 0, INT32_MAX, 'u', kNumber, kCostModes, RunEffort, .bare = 0,   \
      .help_value = HelpValue::kDefault, .help_tail = ".",                                    \
      .value_noun = "a whole number of millions of propagations")                             \
    /* The bench switches, without help (resolve/step_clock.h). */                            \
    X(resolve_descent, bool, false, 0, 1, '\0', kSwitch, kCostModes, None,                    \
      .name = "resolve-descent")                                                              \
    X(resolve_solve_times, bool, false, 0, 1, '\0', kSwitch, kCostModes, None,                \
      .name = "resolve-solve-times")                                                          \
    X(resolve_step_times, bool, false, 0, 1, '\0', kSwitch, mode_bit(MODE_RESOLVE), None,     \
      .name = "resolve-step-times")
