// The application of a chosen transformation; signal insertions here,
// concurrency reductions in apply_reduction.cpp.
#include <algorithm>
#include <cassert>
#include <unordered_set>
#include <utility>

#include "model/configuration.h"
#include "model/stg_check.h"
#include "resolve/step_clock.h"
#include "resolve/insertion_apply.h"
#include "resolve/insertion_occurrence.h"
#include "resolve/instance_events.h"
#include "resolve/prefix_edit.h"
#include "resolve/resolution_task_base.h"
#include "unfold/prefix_unfolder.h"
#include "unfold/unfolder_options.h"

namespace {

// The marked places and the signals with an odd number of edges after the
// causal closure of the events, by index.
std::pair<std::vector<uint32_t>, std::vector<uint32_t>> final_state(const StgPrefix& prefix,
                                                                    std::vector<StgEvent*> events)
{
    causal_closure(events);
    std::vector<uint32_t> marked;
    for (const StgCondition* c : stg_configuration_cut(prefix, events))
        marked.push_back(c->place->index);
    std::sort(marked.begin(), marked.end());
    std::vector<uint32_t> parity(prefix.signals.size(), 0);
    for (const StgEvent* e : events)
        if (!signal_is_dummy(e->transition->signal))
            parity[e->transition->signal->index] ^= 1;
    std::vector<uint32_t> flipped;
    for (uint32_t i = 0; i < parity.size(); ++i)
        if (parity[i] != 0)
            flipped.push_back(i);
    return {marked, flipped};
}

// Does every cut-off still reach the state of its correspondents?
bool cutoffs_keep_their_states(const StgPrefix& prefix)
{
    for (StgEvent* f : prefix.events) {
        if (!f->cutoff.is_cutoff() || f->cutoff.state() == CUTOFF_UNKNOWN)
            continue;
        if (final_state(prefix, {f}) != final_state(prefix, cutoff_correspondents(f->cutoff)))
            return false;
    }
    return true;
}

}  // namespace

void ResolutionTaskBase::apply_transformation(const ResolutionSolution& solution)
{
    StepClock clock(step_times(), STEP_APPLY);
    if (!solution.is_insertion()) {
        apply_concurrency_reduction(std::get<ConcurrencyReduction>(solution.transformation));
        return;
    }
    const auto& list = std::get<std::vector<SignalInsertion>>(solution.transformation);
    if (list.empty())
        return;
    for (const SignalInsertion& r : list)
        register_insertion(r);
    Signal* signal = apply_signal_insertion(list, insertion_apply_flag());
    applied_insertions_.push_back(signal->name);
}

Signal* ResolutionTaskBase::apply_signal_insertion(const std::vector<SignalInsertion>& insertions,
                                                   bool initial_value)
{
    StgPrefix& prefix = mutable_model();
    std::vector<const InsertionInstanceList*> instances;
    for (const SignalInsertion& r : insertions)
        instances.push_back(&insertion_instances(r));
    std::vector<bool> falling;
    for (size_t i = 0; i < insertions.size(); ++i) {
        uint32_t parity = initial_value ? 1 : 0;
        if (!instances[i]->empty()) {
            std::vector<StgEvent*> configuration = insertion_source_events(instances[i]->front());
            std::unordered_set<StgEvent*> set = causal_closure(configuration);
            std::unordered_set<const StgEvent*> members(set.begin(), set.end());
            std::vector<uint32_t> count(prefix.transitions.size(), 0);
            for (const StgEvent* e : configuration)
                ++count[e->transition->index];
            for (const SignalInsertion& r : insertions)
                parity += insertion_occurrence_count(r, count, configuration, members);
        }
        falling.push_back(parity % 2 != 0);
    }
    Signal* signal = add_signal_to_stg(prefix, task_name_);
    signal->initial_value = initial_value ? VALUE_1 : VALUE_0;
    prefix.sort_signals();
    for (size_t i = 0; i < insertions.size(); ++i)
        apply_insertion_to_stg(insertions[i], *instances[i], prefix, signal, falling[i]);
    // The in-place cut-off repair cannot always keep a cut-off's state
    // (a new event still pending after the cut-off but not after its
    // correspondents); such a prefix would hide states, so it is unfolded
    // afresh. The STG's own records stay: callers keep signals, transitions
    // and places across insertions; only the events and conditions are new.
    if (!cutoffs_keep_their_states(prefix)) {
        StepClock clock(step_times(), STEP_REUNFOLD);
        PrefixUnfolder unfolder(prefix, reunfolding_options());
        StgPrefix fresh = unfolder.run_all();
        adopt_unfolding(prefix, fresh);
        check_stg(prefix);
        ++prefix_replacements_;
        // The instance lists name the old events.
        instances_.clear();
    }
    return signal;
}

void adopt_unfolding(StgPrefix& prefix, StgPrefix& fresh)
{
    // The unfolder copies the net index by index.
    assert(fresh.places.size() == prefix.places.size() &&
           fresh.transitions.size() == prefix.transitions.size());
    prefix.conditions.swap(fresh.conditions);
    prefix.events.swap(fresh.events);
    for (StgCondition* c : prefix.conditions)
        c->place = prefix.places[c->place->index];
    for (StgEvent* e : prefix.events)
        e->transition = prefix.transitions[e->transition->index];
}

void apply_insertion_to_stg(const SignalInsertion& insertion,
                            const InsertionInstanceList& instances, StgPrefix& prefix,
                            Signal* signal, bool falling)
{
    StgTransition* x = add_transition_to_stg(prefix, signal->name + (falling ? "-" : "+"));
    x->signal = signal;
    x->sign = falling ? SIGN_MINUS : SIGN_PLUS;
    InsertionApplyContext context{instances, prefix, x};
    static void (*const appliers[4])(const SignalInsertion&, const InsertionApplyContext&) = {
        apply_insert_before, apply_insert_after, apply_insert_concurrent, apply_insert_general};
    appliers[insertion.kind](insertion, context);
}
