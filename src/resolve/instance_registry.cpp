/*
 * Caches the instance lists of insertions and reductions and computes them lazily in batches.
 * Registering a record creates a map entry without a list and puts the entry's address on a
 * pending list. The first request that meets an entry without a list computes all pending ones
 * together, and later requests return the stored list. Both record types share the same templates
 * and differ in their order and compute function. The cache must be cleared when the prefix
 * changes, since keys and lists point into it.
 */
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
    // Clearing need not shrink the bucket array, so the rehash asks for the constructor's bucket
    // count again. Bucket layout matters to registered_general_insertions, which reports records
    // in the map's iteration order.
    map.clear();
    map.rehash(kInitialBuckets);
}

// The key, registered without a list when new; such an entry joins the
// pending ones.
template <class Map>
typename Map::value_type& register_key(Map& map, const typename Map::key_type& key,
                                       std::vector<typename Map::value_type*>& pending)
{
    // A new entry starts with an empty optional. Its address may be stored because unordered_map
    // does not move its nodes, not even when it rehashes.
    auto [it, fresh] = map.try_emplace(key);
    if (fresh)
        pending.push_back(&*it);
    return *it;
}

// The list of the key; a key without one has the lists of every key still
// without one (the pending entries) computed first, in one batch in key
// order.
template <class Map, class Less, class Compute>
const auto& batch_lists(Map& map, const typename Map::key_type& key,
                        std::vector<typename Map::value_type*>& pending, StepTimes& times,
                        Less less, Compute compute)
{
    // An entry without a list is also on the pending list, so the batch below includes this key.
    // With A, B and C registered, asking for B computes all three, and a later request for A
    // returns at once.
    auto& found = register_key(map, key, pending);
    if (found.second)
        return *found.second;
    // Keys registered while the batch is computed wait for the next one.
    std::vector<typename Map::value_type*> batch;
    batch.swap(pending);
    // Sorting makes the order of computation independent of the order in which records were
    // registered.
    std::sort(batch.begin(), batch.end(),
              [&](const auto* a, const auto* b) { return less(a->first, b->first); });
    std::vector<const typename Map::key_type*> keys;
    for (const auto* entry : batch)
        keys.push_back(&entry->first);
    StepClock clock(times, STEP_INSTANCES);
    // The compute function has to return one list per key in the order of the keys, because
    // results are matched to entries by position.
    auto lists = compute(keys);
    for (size_t i = 0; i < batch.size(); ++i)
        batch[i]->second = std::move(lists[i]);
    // The reference is still valid even if computing registered further keys and the map grew.
    return *found.second;
}

}  // namespace

InstanceRegistry::InstanceRegistry() : insertions_(kInitialBuckets), reductions_(kInitialBuckets)
{
    insertions_.max_load_factor(1.0f);
    reductions_.max_load_factor(1.0f);
}

const SignalInsertion* InstanceRegistry::register_insertion(const SignalInsertion& insertion)
{
    return &register_key(insertions_, insertion, pending_insertions_).first;
}

const ConcurrencyReduction* InstanceRegistry::register_reduction(
    const ConcurrencyReduction& reduction)
{
    return &register_key(reductions_, reduction, pending_reductions_).first;
}

const InsertionInstanceList& InstanceRegistry::insertion_instances(const SignalInsertion& insertion,
                                                                   StgPrefix& prefix,
                                                                   StepTimes& times)
{
    return batch_lists(insertions_, insertion, pending_insertions_, times, SignalInsertion::less,
                       [&](const std::vector<const SignalInsertion*>& keys) {
                           // Counted inside the callback, so requests answered from the cache
                           // leave the counter alone.
                           ++batches_;
                           return report_instances(keys, prefix);
                       });
}

const ReductionInstanceList& InstanceRegistry::reduction_instances(
    const ConcurrencyReduction& reduction, StgPrefix& prefix, StepTimes& times)
{
    return batch_lists(reductions_, reduction, pending_reductions_, times,
                       ConcurrencyReduction::less,
                       [&](const std::vector<const ConcurrencyReduction*>& keys) {
                           return compute_reduction_instances(keys, prefix);
                       });
}

std::vector<SignalInsertion> InstanceRegistry::registered_general_insertions(
    const std::vector<StgTransition*>& sources) const
{
    std::vector<SignalInsertion> result;
    // The sources are compared element by element as pointers, so a list with the same transitions
    // in another order does not match.
    for (const auto& entry : insertions_)
        if (entry.first.kind == INSERT_GENERAL && entry.first.sources == sources)
            result.push_back(entry.first);
    return result;
}

// The pending lists hold addresses of map entries and would dangle if only the maps were cleared.
// The batch counter is kept. References and keys handed out earlier become invalid here.
void InstanceRegistry::clear()
{
    reset_map(insertions_);
    reset_map(reductions_);
    pending_insertions_.clear();
    pending_reductions_.clear();
}
