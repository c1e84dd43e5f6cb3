#pragma once
// The options of a run as typed fields, one per line of the option list.
#include <cstdint>

#include "runtime/mode.h"
#include "runtime/option_list.h"
#include "runtime/solver_kind.h"

struct Options {
#define KX_OPTION_FIELD(field, type, fallback, ...) type field = fallback;
    KX_OPTIONS(KX_OPTION_FIELD)
#undef KX_OPTION_FIELD
};
