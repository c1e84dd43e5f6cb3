#pragma once
// What one solution applies: one concurrency reduction (alternative 0) or a
// list of signal insertions applied together, one new signal with one
// transition per insertion (alternative 1).
#include <variant>
#include <vector>

#include "resolve/concurrency_reduction.h"
#include "resolve/signal_insertion.h"

using Transformation = std::variant<ConcurrencyReduction, std::vector<SignalInsertion>>;

inline bool transformation_is_insertion(const Transformation& t)
{
    return t.index() == 1;
}
// The kind's name in XML results.
inline const char* transformation_type_name(const Transformation& t)
{
    return transformation_is_insertion(t) ? "signal_insertion" : "concurrency_reduction";
}
