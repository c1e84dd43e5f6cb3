/*
 * Computes the conflict cores that the next resolution step works on. The cores of the previous
 * step are carried to the current prefix and split into CSC and USC-only ones, and the CSC ones
 * seed a CSC search. What that search finds, joined with the USC-only cores it does not already
 * cover, seeds a USC search whose solutions become the result. Without a CSC solution the result
 * is empty, even when USC-only cores were carried over.
 */
#include "resolve/encoding_cores.h"

#include "check/conflict_core_set.h"
#include "check/csc_checker.h"
#include "check/usc_checker.h"
#include "model/configuration.h"
#include "runtime/exit_status.h"
#include "runtime/verbosity.h"
#include "runtime/messages.h"
#include "runtime/options.h"

namespace {

EventSet closed(EventSet events)
{
    causal_closure(events);
    return events;
}

// Relies on each solution holding at least two traces, one for each configuration of the conflict.
std::vector<ConflictCore> cores_of_solutions(StgCodeProblem& checker)
{
    std::vector<ConflictCore> out;
    for (const auto& solution : checker.solutions().items)
        out.emplace_back(checker.trace_events(solution->traces[0]),
                         checker.trace_events(solution->traces[1]));
    return out;
}

}  // namespace

std::vector<EventSet> configuration_variants(const StgPrefix& prefix, const EventSet& c,
                                             const Signal* s)
{
    std::vector<EventSet> variants;
    if (s == nullptr)
        return variants;
    // The last event of s is found by position, which is why c has to be sorted by index.
    for (auto it = c.rbegin(); it != c.rend(); ++it) {
        if ((*it)->transition->signal != s)
            continue;
        const StgEvent* last = *it;
        bool followed = false;
        // An event of c follows `last` when it consumes a condition that `last` produced. With c =
        // {e1, e2, e3} and e2 the last event of s, the variant is {e1, e3} unless e3 takes a
        // condition of e2; removing e2 would then leave e3 without its cause, so c is extended
        // instead.
        for (const StgEvent* e : c)
            for (const StgCondition* x : e->preset)
                followed = followed || x->producer == last;
        if (!followed) {
            EventSet without = c;
            std::erase(without, last);
            variants.push_back(std::move(without));
            return variants;
        }
        break;
    }
    for (StgEvent* e : enabled_events_after(prefix, c)) {
        if (e->transition->signal != s)
            continue;
        EventSet extended = c;
        extended.push_back(e);
        variants.push_back(closed(std::move(extended)));
    }
    return variants;
}

std::vector<ConflictCore> carry_over_cores(const StgPrefix& prefix,
                                           const std::vector<ConflictCore>& cores, const Signal* s)
{
    std::vector<ConflictCore> out;
    for (const ConflictCore& core : cores) {
        const EventSet first = closed(core.smaller_events);
        const EventSet second = closed(core.larger_events);
        if (is_usc_conflict(prefix, first, second)) {
            out.emplace_back(first, second);
            continue;
        }
        // The unchanged configuration goes to the end of each list, so the pair of last entries is
        // the core itself, which has just failed the test. With one variant on each side, both
        // lists hold two entries and three of the four pairs are tried.
        std::vector<EventSet> v1 = configuration_variants(prefix, first, s);
        v1.push_back(first);
        std::vector<EventSet> v2 = configuration_variants(prefix, second, s);
        v2.push_back(second);
        for (size_t i = 0; i < v1.size(); ++i)
            for (size_t j = 0; j < v2.size(); ++j) {
                if (i + 1 == v1.size() && j + 1 == v2.size())
                    continue;  // the core's own pair
                if (is_usc_conflict(prefix, v1[i], v2[j]))
                    out.emplace_back(v1[i], v2[j]);
            }
    }
    return out;
}

void compute_encoding_cores(StgPrefix& prefix, const Options& options, const Signal* s,
                            std::vector<ConflictCore>& cores)
{
    cores = carry_over_cores(prefix, cores, s);
    const auto usc_only = partition_cores(prefix, cores.begin(), cores.end());
    const size_t first_usc_only = static_cast<size_t>(usc_only - cores.begin());

    Options inner = options;
    inner.method = 0;
    // Both searches collect many cores instead of one cheapest solution, hence the enumeration
    // limit and no cost minimisation.
    inner.all_solutions = static_cast<int32_t>(kCoreSearchLimit);
    inner.store_cnf_formula = false;
    inner.min_cost = false;
    inner.output_configurations = true;
    inner.inclusion_constraints = -1;

    std::vector<ConflictCore> found;
    {
        CscChecker csc(prefix, inner);
        for (size_t i = 0; i < first_usc_only; ++i)
            csc.add_known_core(cores[i]);
        csc.run();
        if (csc.solutions().empty()) {
            cores.clear();
            return;
        }
        found = cores_of_solutions(csc);
    }
    // An interrupted enumeration may be incomplete, so its cores are dropped. The resolution task
    // tests run_stopped itself and does not take this empty list for success.
    if (run_stopped()) {
        cores.clear();
        return;
    }
    ConflictCoreSet known;
    for (const ConflictCore& core : found)
        known.insert(core);
    // Cores count as duplicates when their differences match. The CSC results are inserted first,
    // so they win over a carried USC-only core with the same difference.
    for (size_t i = first_usc_only; i < cores.size(); ++i)
        if (!known.contains(cores[i].difference)) {
            known.insert(cores[i]);
            found.push_back(cores[i]);
        }

    UscChecker usc(prefix, inner);
    for (const ConflictCore& core : found) {
        // Dummy cut-offs can make the CSC search report a pair that is no USC conflict, so each
        // pair is tested before it seeds the search.
        if (!usc.is_conflict_pair(core.smaller_events, core.larger_events)) {
            print_verbose(3, "\nIgnoring an incorrect due to dummy cut-offs CSC core");
            continue;
        }
        usc.add_known_core(core);
    }
    usc.run();
    cores = cores_of_solutions(usc);
}
