#pragma once
#include <cstdint>

// The SAT solver behind a formula; kByMode until the command line chooses.
enum class SolverKind : int32_t {
    kByMode = -1,
    kZchaff = 0,
    kMinisat = 1,
};
