#pragma once
// The conditions of every place of a prefix or merged process: one list per
// place index, each in condition-list order.
#include <vector>

#include "model/merged_process.h"
#include "model/prefix.h"

// True when the merged condition has producers and every one is a cut-off
// (initial conditions without producers give false).
template <class TransitionT>
bool all_producers_cut_off(const BasicMpCondition<TransitionT>* c)
{
    if (c->producers.empty())
        return false;
    for (const auto* e : c->producers)
        if (!e->cutoff)
            return false;
    return true;
}

// Prefixes: a condition produced by a cut-off event is listed only when
// include_cutoff_produced is true; initial conditions always.
template <class Prefix>
std::vector<std::vector<typename Prefix::ConditionType*>> prefix_conditions_by_place(
    const Prefix& prefix, bool include_cutoff_produced)
{
    std::vector<std::vector<typename Prefix::ConditionType*>> lists(prefix.places.size());
    for (auto* c : prefix.conditions)
        if (include_cutoff_produced || c->producer == nullptr || !c->producer->cutoff.is_cutoff())
            lists[c->place->index].push_back(c);
    return lists;
}

// Merged processes: a condition whose producers are all cut-offs is listed
// only when include_cutoff_produced is true.
template <class Process>
std::vector<std::vector<typename Process::ConditionType*>> merged_conditions_by_place(
    const Process& process, bool include_cutoff_produced)
{
    std::vector<std::vector<typename Process::ConditionType*>> lists(process.places.size());
    for (auto* c : process.conditions)
        if (include_cutoff_produced || !all_producers_cut_off(c))
            lists[c->place->index].push_back(c);
    return lists;
}

inline std::vector<std::vector<Condition*>> pn_prefix_conditions_by_place(
    const PnPrefix& prefix, bool include_cutoff_produced)
{
    return prefix_conditions_by_place(prefix, include_cutoff_produced);
}
inline std::vector<std::vector<StgCondition*>> stg_conditions_by_place(const StgPrefix& prefix,
                                                                       bool include_cutoff_produced)
{
    return prefix_conditions_by_place(prefix, include_cutoff_produced);
}
inline std::vector<std::vector<MpCondition*>> pn_merged_conditions_by_place(
    const PnMergedProcess& process, bool include_cutoff_produced = false)
{
    return merged_conditions_by_place(process, include_cutoff_produced);
}
inline std::vector<std::vector<StgMpCondition*>> stg_merged_conditions_by_place(
    const StgMergedProcess& process, bool include_cutoff_produced = false)
{
    return merged_conditions_by_place(process, include_cutoff_produced);
}
