#pragma once
// A reader of one option field as a whole number, for tables of cases.
#include <cstdint>

#include "runtime/options.h"

#define OPTION_FIELD(field) (+[](const Options& o) { return static_cast<int32_t>(o.field); })
