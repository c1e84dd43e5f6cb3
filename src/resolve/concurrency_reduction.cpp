/*
 * Orders, compares and hashes reductions by target index and source indices, leaving the mark out
 * of all three so that equal records always hash alike.
 */
#include "resolve/concurrency_reduction.h"

#include "check/conflict_core.h"
#include "resolve/node_order.h"

namespace {

// The empty reduction of a new solution has no target.
uint32_t target_index(const ConcurrencyReduction& r)
{
    // A null target maps to kNoIndex, so empty reductions can be compared and hashed too.
    return r.target != nullptr ? r.target->index : kNoIndex;
}

}  // namespace

bool ConcurrencyReduction::less(const ConcurrencyReduction& a, const ConcurrencyReduction& b)
{
    if (target_index(a) != target_index(b))
        return target_index(a) < target_index(b);
    if (a.sources.size() != b.sources.size())
        return a.sources.size() < b.sources.size();
    return node_ids_less(a.sources, b.sources);
}

bool operator==(const ConcurrencyReduction& a, const ConcurrencyReduction& b)
{
    return target_index(a) == target_index(b) && node_ids_equal(a.sources, b.sources);
}

size_t ConcurrencyReductionHash::operator()(const ConcurrencyReduction& r) const
{
    // The target goes first, so equal source lists with different targets give different vectors.
    std::vector<uint32_t> ids{target_index(r)};
    for (const StgTransition* s : r.sources)
        ids.push_back(s->index);
    return hash_id_vector(ids);
}
