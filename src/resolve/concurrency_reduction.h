#pragma once
// A new place from every transition of `sources` to `target`, so that each
// firing of the target consumes a token one of the sources produced.
#include <cstddef>
#include <vector>

#include "model/stg_net.h"

struct ConcurrencyReduction {
    std::vector<StgTransition*> sources;  // ascending index
    // The new place carries a token. Not part of equality, order or
    // instances.
    bool marked = false;
    StgTransition* target = nullptr;

    // Smaller target index, then fewer sources, then the source indices.
    static bool less(const ConcurrencyReduction& a, const ConcurrencyReduction& b);
};

// Same target and sources; `marked` is not compared.
bool operator==(const ConcurrencyReduction& a, const ConcurrencyReduction& b);

struct ConcurrencyReductionHash {
    size_t operator()(const ConcurrencyReduction& r) const;
};
