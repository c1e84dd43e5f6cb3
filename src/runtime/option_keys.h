#pragma once
// The option keys: every key that the code looks up in an OptionMap, each
// under a named constant, so that a misspelt key does not compile.

// X(constant, text) for every key that the command line inserts with its
// default.
#define KX_OPTION_KEYS(X)                                                 \
    X(kOptMode, "mode")                                                   \
    X(kOptSolver, "solver")                                               \
    X(kOptStoreCnfFormula, "store_cnf_formula")                           \
    X(kOptRestrictBranching, "restrict_branching")                        \
    X(kOptOutputConfigurations, "output_configurations")                  \
    X(kOptAllSolutions, "all_solutions")                                  \
    X(kOptMethod, "method")                                               \
    X(kOptMinCost, "min_cost")                                            \
    X(kOptWaitMode, "wait_mode")                                          \
    X(kOptNoMaxDummies, "no_max_dummies")                                 \
    X(kOptEnableViaDummies, "enable_via_dummies")                         \
    X(kOptInclusionConstraints, "inclusion_constraints")                  \
    X(kOptBackwardConflictConstraints, "backward_conflict_constraints")   \
    X(kOptIncrementalAcyclicConstraint, "incremental_acyclic_constraint") \
    X(kOptConcurrentInsertions, "concurrent_insertions")                  \
    X(kOptPwrOf2, "pwr_of_2")                                             \
    X(kOptUseConcurrencyReduction, "use_concurrency_reduction")           \
    X(kOptDecomposeDownToTrivial, "decompose_down_to_trivial")            \
    X(kOptUseLatches, "use_latches")                                      \
    X(kOptMaxGateInputs, "max_gate_inputs")                               \
    X(kOptVerbosity, "verbosity")                                         \
    X(kOptCoeffCscCores, "coeff_CSC_cores")                               \
    X(kOptCoeffUscCores, "coeff_USC_cores")                               \
    X(kOptCoeffDelay, "coeff_delay")                                      \
    X(kOptCoeffLogic, "coeff_logic")                                      \
    X(kOptCoeffSeqInsertions, "coeff_seq_insertions")                     \
    X(kOptCoeffConcInsertions, "coeff_conc_insertions")                   \
    X(kOptCoeffNonLockedSignals, "coeff_non_locked_signals")

// The keys without a default: the tasks that read them set them in their
// own copies first.
#define KX_TASK_OPTION_KEYS(X) X(kOptSynthesisType, "synthesis_type")

#define KX_OPTION_KEY_CONSTANT(name, text) inline constexpr char name[] = text;
KX_OPTION_KEYS(KX_OPTION_KEY_CONSTANT)
KX_TASK_OPTION_KEYS(KX_OPTION_KEY_CONSTANT)
#undef KX_OPTION_KEY_CONSTANT

#define KX_OPTION_KEY_TEXT(name, text) name,
inline constexpr const char* kOptionKeys[] = {KX_OPTION_KEYS(KX_OPTION_KEY_TEXT)};
inline constexpr const char* kTaskOptionKeys[] = {KX_TASK_OPTION_KEYS(KX_OPTION_KEY_TEXT)};
#undef KX_OPTION_KEY_TEXT
