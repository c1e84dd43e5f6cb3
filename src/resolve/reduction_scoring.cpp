// Candidate concurrency reductions of a task, their costs, and the choice of
// the cheapest one; for -R only the reductions that destroy a core count.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "check/conflict_core.h"
#include "model/configuration.h"
#include "model/stg_transition_utils.h"
#include "resolve/step_clock.h"
#include "resolve/candidate_reductions.h"
#include "resolve/cost_terms.h"
#include "resolve/encoding_resolution_task.h"
#include "resolve/signal_lock.h"
#include "runtime/options.h"

namespace {

// 3 gives 8. Shifting a 64-bit value by 64 or more is undefined in C++, so those counts give 0,
// which is the power modulo 2^64.
uint64_t power_of_two(uint64_t n)
{
    return n >= 64 ? 0 : uint64_t{1} << n;
}

// The set must be in index order, since the binary search can miss an event that is present in an
// unsorted one.
bool contains_event(const EventSet& sorted, const StgEvent* e)
{
    return std::binary_search(
        sorted.begin(), sorted.end(), e,
        [](const StgEvent* a, const StgEvent* b) { return a->index < b->index; });
}

EventSet common_events(const EventSet& a, const EventSet& b)
{
    EventSet out;
    append_intersection(a.begin(), a.end(), b.begin(), b.end(), out);
    return out;
}

// Whether an instance of a reduction (target event e, concurrent source
// events s) breaks a core. What the test derives from a core and one event
// (the causal future of the core's events not after e; the causal closure
// of the core's events outside the past of a source event) is the same for
// every reduction and instance that meets them, so it is kept by (core,
// event) for the step's scoring.
class CoreDestruction {
public:
    // The event count is fixed here as the stride of the keys and the length of the bit vectors,
    // and the cores are held by reference. The prefix and the cores must therefore stay unchanged
    // and alive while this object is used.
    CoreDestruction(const StgPrefix& prefix, const std::vector<ConflictCore>& cores)
        : events_(prefix.events.size()), cores_(cores)
    {
    }

    // Two cases, split by whether the target event lies in the core. Inside, no source event may
    // be in the core and exactly one must be reachable from the core's events that are not after
    // e. Outside, exactly one source event must be in the core, and e must lie in the closure of
    // the core's events outside that event's past.
    bool destroys(size_t core, StgEvent* e, const EventSet& s)
    {
        const EventSet& events = cores_[core].difference;
        EventSet common = common_events(s, events);
        if (contains_event(events, e)) {
            if (!common.empty())
                return false;
            const std::vector<bool>& reach = reach_of(core, e);
            if (reach.empty())
                return false;
            // Exactly one reachable source event is required: with s = {x, y} and only x reachable
            // the core is destroyed, with both reachable it is not.
            size_t n = std::count_if(s.begin(), s.end(),
                                     [&](const StgEvent* x) { return reach[x->index]; });
            return n == 1;
        }
        if (common.size() != 1)
            return false;
        return closure_of(core, common[0])[e->index];
    }

private:
    // An event index is below the event count, so no two pairs share a key: with 100 events, core
    // 2 and event 5 give 205.
    uint64_t key(size_t core, const StgEvent* e) const { return core * events_ + e->index; }

    // Turns a set into one bit per event index, so the tests in destroys are plain lookups by
    // index.
    std::vector<bool> as_bits(const std::unordered_set<StgEvent*>& set) const
    {
        std::vector<bool> bits(events_, false);
        for (const StgEvent* x : set)
            bits[x->index] = true;
        return bits;
    }

    // Empty when every event of the core lies after e.
    const std::vector<bool>& reach_of(size_t core, StgEvent* e)
    {
        // The entry is created before the work is done, so an empty vector is itself a remembered
        // answer and isn't computed again. References to map elements survive later insertions,
        // which lets the result be returned by reference.
        auto [it, fresh] = reach_.try_emplace(key(core, e));
        if (!fresh)
            return it->second;
        std::vector<StgEvent*> seed = {e};
        const std::unordered_set<StgEvent*> after_e = causal_future(seed);
        EventSet before;
        for (StgEvent* x : cores_[core].difference)
            if (after_e.count(x) == 0)
                before.push_back(x);
        if (!before.empty())
            it->second = as_bits(causal_future(before));
        return it->second;
    }

    // Unlike reach_of, the result has a bit for every event even when no core event is left
    // outside the past of x, so the caller can index it without an emptiness test.
    const std::vector<bool>& closure_of(size_t core, StgEvent* x)
    {
        auto [it, fresh] = closure_.try_emplace(key(core, x));
        if (!fresh)
            return it->second;
        std::vector<StgEvent*> past_x = local_configuration(x);
        EventSet rest;
        for (StgEvent* y : cores_[core].difference)
            if (!contains_event(past_x, y))
                rest.push_back(y);
        it->second = as_bits(causal_closure(rest));
        return it->second;
    }

    size_t events_;
    const std::vector<ConflictCore>& cores_;
    // Two maps are needed because both use the same keys: one (core, event) pair can have a
    // different answer in each.
    std::unordered_map<uint64_t, std::vector<bool>> reach_;
    std::unordered_map<uint64_t, std::vector<bool>> closure_;
};

}  // namespace

// The list is built on the first call and handed out again until the cache is dropped. The test is
// on the pointer and not on the list, so a step without candidates is remembered as well. The
// clock runs only when the list is built.
const std::vector<const ConcurrencyReduction*>& ResolutionTaskBase::candidate_reductions()
{
    if (!candidate_reductions_cache_) {
        StepClock clock(step_times(), STEP_CANDIDATES);
        auto list = std::make_unique<std::vector<const ConcurrencyReduction*>>();
        for (const ConcurrencyReduction& r : count_valid_reductions(mutable_model(), options()))
            list->push_back(register_reduction(r));
        candidate_reductions_cache_ = std::move(list);
    }
    return *candidate_reductions_cache_;
}

uint32_t ResolutionTaskBase::stg_lock_number()
{
    return lock_number(*this, nullptr);
}

std::vector<std::unique_ptr<ResolutionSolution>> ResolutionTaskBase::score_reductions()
{
    return score_reduction_list(candidate_reductions());
}

// Gives one solution per reduction in the order of the input, which the caller that adds the core
// counts relies on. A term whose weight is zero is set to 0 instead of being left unset, because a
// single unset term would make the whole total unset.
std::vector<std::unique_ptr<ResolutionSolution>> ResolutionTaskBase::score_reduction_list(
    const std::vector<const ConcurrencyReduction*>& reductions)
{
    std::vector<std::unique_ptr<ResolutionSolution>> scored;
    if (reductions.empty())
        return scored;
    // Levels and trigger signals depend on the model alone, so they are computed once for the
    // whole list.
    const std::vector<uint32_t> levels = event_levels(model());
    const auto triggers = trigger_signals(model());
    const bool pwr_of_2 = options().pwr_of_2;
    LockBaseMarks lock_marks;
    for (const ConcurrencyReduction* r : reductions) {
        std::unique_ptr<ResolutionSolution> solution = make_solution();
        solution->set_reduction(*r);
        const CostCoefficients& c = solution->coefficients;
        int64_t delay = 0;
        if (c.coeff_delay != 0)
            for (const ReductionInstance& instance : reduction_instances(*r)) {
                int64_t m = 0;
                for (const StgEvent* x : instance.concurrent_events)
                    m = std::max<int64_t>(m, levels[x->index]);
                // The latest concurrent source event decides. With source levels 4 and 6, target
                // level 5 and event delay 1 this gives 6 - 5 + 1 = 2. The arithmetic is signed
                // because sources that come early enough give a negative value, which the maximum
                // with the initial 0 discards.
                int64_t d = m - static_cast<int64_t>(levels[instance.target_event->index]) +
                            static_cast<int64_t>(event_delay(instance.target_event));
                delay = std::max(delay, d);
            }
        solution->delay = static_cast<uint64_t>(delay);
        uint64_t logic = 0;
        if (c.coeff_logic != 0) {
            TransitionList sources(r->sources.begin(), r->sources.end());
            // The sources are copied first, so that replacing the dummies leaves the reduction
            // itself as it was.
            replace_dummy_transitions_by_predecessors(sources);
            for (const auto& [signal, list] : triggers) {
                uint64_t n = list.size();
                // Only the target's signal gains triggers, so the other signals keep their count.
                // If it has triggers a and b and the sources bring b and c, the union has 3
                // signals, adding 3 to the sum, or 8 with pwr_of_2.
                if (signal == r->target->signal) {
                    std::vector<Signal*> merged = list;
                    signals_of_transitions(sources, merged);
                    // Sorting brings equal signals together, since std::unique drops only adjacent
                    // duplicates.
                    std::sort(merged.begin(), merged.end(),
                              [](const Signal* a, const Signal* b) { return a->index < b->index; });
                    merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
                    n = merged.size();
                }
                logic += pwr_of_2 ? power_of_two(n) : n;
            }
        }
        solution->logic = logic;
        solution->lock = c.coeff_non_locked_signals != 0 ? lock_number(*this, r, &lock_marks) : 0;
        scored.push_back(std::move(solution));
    }
    return scored;
}

// Filters the candidates by the cores they destroy before the costlier terms are computed, then
// adds the counts of surviving cores to the solutions of those kept.
std::vector<std::unique_ptr<ResolutionSolution>> EncodingResolutionTask::score_reductions()
{
    const std::vector<const ConcurrencyReduction*>& candidates = candidate_reductions();
    std::vector<const ConcurrencyReduction*> kept;
    std::vector<std::pair<uint64_t, uint64_t>> survivors;
    std::vector<bool> csc_core;
    // The kind of a core doesn't depend on the reduction, so it is found once per core.
    for (const ConflictCore& core : cores_)
        csc_core.push_back(is_csc_conflict(model(), core.smaller_events, core.larger_events));
    // One object serves all candidates, so that what it keeps for a core and an event is shared
    // between them.
    CoreDestruction destruction(model(), cores_);
    for (const ConcurrencyReduction* r : candidates) {
        // A core counts as destroyed when some instance destroys it.
        std::vector<bool> destroyed(cores_.size(), false);
        for (const ReductionInstance& instance : reduction_instances(*r))
            for (size_t i = 0; i < cores_.size(); ++i)
                if (!destroyed[i])
                    destroyed[i] =
                        destruction.destroys(i, instance.target_event, instance.concurrent_events);
        uint64_t csc = 0;
        uint64_t usc = 0;
        // Each surviving core is counted under exactly one kind, so the two counts add up to the
        // number of survivors.
        for (size_t i = 0; i < cores_.size(); ++i)
            if (!destroyed[i])
                ++(csc_core[i] ? csc : usc);
        // A reduction that destroys nothing is dropped. With no cores at all both sides are 0, so
        // every candidate is dropped.
        if (csc + usc == cores_.size())
            continue;
        // Both lists grow together, so entry k of the counts belongs to entry k of the scored
        // solutions.
        kept.push_back(r);
        survivors.emplace_back(csc, usc);
    }
    std::vector<std::unique_ptr<ResolutionSolution>> scored = score_reduction_list(kept);
    for (size_t k = 0; k < scored.size(); ++k) {
        // The cast is unchecked: make_solution must create a ResolutionSolutionWithCores for this
        // task.
        auto& solution = static_cast<ResolutionSolutionWithCores&>(*scored[k]);
        solution.csc = survivors[k].first;
        solution.usc = survivors[k].second;
    }
    return scored;
}
