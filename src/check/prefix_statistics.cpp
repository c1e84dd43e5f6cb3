/*
 * Counts the conditions, events, cut-offs and arcs of a prefix or merged process in one pass over
 * its events and prints them as a single line. One template serves all four model types.
 */
#include "check/prefix_statistics.h"

#include <cstdio>
#include <type_traits>

namespace {

template <class EventT>
bool counts_as_cutoff(const EventT* e)
{
    // The `cutoff` member is either a plain bool or an object with is_cutoff(); `if constexpr`
    // drops the branch that would not compile for the given type.
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(e->cutoff)>, bool>)
        return e->cutoff;
    else
        return e->cutoff.is_cutoff();
}

template <class Prefix>
void print_statistics(const Prefix& prefix)
{
    unsigned long long events = prefix.events.size(), cutoffs = 0, unrecorded = 0, be = 0, eb = 0;
    for (const auto* e : prefix.events) {
        be += e->preset.size;
        eb += e->postset.size;
        if (!counts_as_cutoff(e))
            continue;
        ++cutoffs;
        for (const auto* c : e->postset)
            if (c->index == kNoIndex)
                ++unrecorded;
    }
    printf("\n |B|=%llu |E|=%llu |C|=%llu |BE|=%llu |EB|=%llu",
           static_cast<unsigned long long>(prefix.conditions.size()) + unrecorded, events, cutoffs,
           be, eb + unrecorded);
    // The text has no line end, so a line-buffered stdout could hold it back without this flush.
    fflush(stdout);
}

}  // namespace

void print_pn_prefix_statistics(const PnPrefix& prefix)
{
    print_statistics(prefix);
}

void print_stg_prefix_statistics(const StgPrefix& prefix)
{
    print_statistics(prefix);
}

void print_pn_merged_statistics(const PnMergedProcess& process)
{
    print_statistics(process);
}

void print_stg_merged_statistics(const StgMergedProcess& process)
{
    print_statistics(process);
}
