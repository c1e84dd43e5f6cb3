#include "resolve/instance_registry.h"

#include <algorithm>
#include <utility>

#include "resolve/instance_search.h"
#include "resolve/reduction_instances.h"
#include "resolve/step_clock.h"

namespace {

constexpr size_t kInitialBuckets = 8;

template <class Map>
void reset_map(Map& map)
{
    map.clear();
    map.rehash(kInitialBuckets);
}

// The list of the key; a key without one has the lists of every key still
// without one computed first, in one batch in key order.
template <class Map, class Less, class Compute>
const auto& batch_lists(Map& map, const typename Map::key_type& key, StepTimes& times, Less less,
                        Compute compute)
{
    auto it = map.try_emplace(key).first;
    if (it->second)
        return *it->second;
    std::vector<typename Map::value_type*> pending;
    for (auto& entry : map)
        if (!entry.second)
            pending.push_back(&entry);
    std::sort(pending.begin(), pending.end(),
              [&](const auto* a, const auto* b) { return less(a->first, b->first); });
    std::vector<const typename Map::key_type*> keys;
    for (const auto* entry : pending)
        keys.push_back(&entry->first);
    StepClock clock(times, STEP_INSTANCES);
    auto lists = compute(keys);
    for (size_t i = 0; i < pending.size(); ++i)
        pending[i]->second = std::move(lists[i]);
    return *it->second;
}

}  // namespace

InstanceRegistry::InstanceRegistry() : insertions_(kInitialBuckets), reductions_(kInitialBuckets)
{
    insertions_.max_load_factor(1.0f);
    reductions_.max_load_factor(1.0f);
}

const SignalInsertion* InstanceRegistry::register_insertion(const SignalInsertion& insertion)
{
    return &insertions_.try_emplace(insertion).first->first;
}

const ConcurrencyReduction* InstanceRegistry::register_reduction(
    const ConcurrencyReduction& reduction)
{
    return &reductions_.try_emplace(reduction).first->first;
}

const InsertionInstanceList& InstanceRegistry::insertion_instances(const SignalInsertion& insertion,
                                                                   StgPrefix& prefix,
                                                                   StepTimes& times)
{
    return batch_lists(insertions_, insertion, times, SignalInsertion::less,
                       [&](const std::vector<const SignalInsertion*>& keys) {
                           ++batches_;
                           return report_instances(keys, prefix);
                       });
}

const ReductionInstanceList& InstanceRegistry::reduction_instances(
    const ConcurrencyReduction& reduction, StgPrefix& prefix, StepTimes& times)
{
    return batch_lists(reductions_, reduction, times, ConcurrencyReduction::less,
                       [&](const std::vector<const ConcurrencyReduction*>& keys) {
                           return compute_reduction_instances(keys, prefix);
                       });
}

std::vector<SignalInsertion> InstanceRegistry::registered_general_insertions(
    const std::vector<StgTransition*>& sources) const
{
    std::vector<SignalInsertion> result;
    for (const auto& entry : insertions_)
        if (entry.first.kind == INSERT_GENERAL && entry.first.sources == sources)
            result.push_back(entry.first);
    return result;
}

void InstanceRegistry::clear()
{
    reset_map(insertions_);
    reset_map(reductions_);
}
