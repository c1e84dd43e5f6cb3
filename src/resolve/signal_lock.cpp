/*
 * Finds which pairs of signals are locked and turns that into a weighted number of unlocked pairs.
 * For each event of a signal, a walker marks the event's configuration as included and its future
 * as excluded; the other signals are then judged by their unmarked events and by how their event
 * counts differ. A concurrency reduction changes the marks before that judgement and may split one
 * event into several rounds. Two signals end up adjacent in the graph when neither one's pass
 * rejects the other, and lock_number() sums weights over those edges. LockBaseMarks can carry the
 * marks without a reduction from one call to the next.
 */
#include "resolve/signal_lock.h"

#include <algorithm>
#include <limits>

#include "model/configuration.h"
#include "model/configuration_walker.h"
#include "model/stack_set.h"
#include "resolve/resolution_task_base.h"
#include "resolve/transformation_text.h"
#include "runtime/verbosity.h"
#include "runtime/messages.h"

namespace {

// Cannot clash with a real difference, since accepted ones lie between -1 and 1.
constexpr int32_t kUnset = std::numeric_limits<int32_t>::max();

bool is_source(const ConcurrencyReduction& r, const StgTransition* t)
{
    return std::any_of(r.sources.begin(), r.sources.end(),
                       [t](const StgTransition* s) { return s == t; });
}

// Marks an event that is not marked yet as excluded, with its future.
void exclude_event(ConfigurationWalker& walker, StgEvent* e)
{
    // Covers both signs: an included event must not be turned into an excluded one, and an
    // excluded one needs no second visit.
    if (walker.event_marks[e->index] != 0)
        return;
    // The sign carries the state, negative for excluded and positive for included; 0 means not
    // decided.
    walker.event_marks[e->index] = static_cast<int16_t>(-static_cast<int32_t>(walker.level()));
    walker.push_conditions(e->postset);
    walker.exclude_future();
}

void include_event(ConfigurationWalker& walker, StgEvent* e)
{
    StgEvent* const one[1] = {e};
    // The event is pushed as a range of one, and close_past() then brings in what it depends on.
    walker.push_events(one, one + 1);
    walker.close_past();
}

// A target event whose concurrent source events are all excluded can no
// longer get its token: it is excluded with its future (unless included).
void exclude_stranded_targets(ConfigurationWalker& walker, const ReductionInstanceList& instances)
{
    for (const ReductionInstance& instance : instances) {
        // An instance without concurrent source events passes this test as well, so its target
        // event is excluded.
        bool all_excluded =
            std::all_of(instance.concurrent_events.begin(), instance.concurrent_events.end(),
                        [&](const StgEvent* x) { return walker.event_marks[x->index] < 0; });
        if (all_excluded)
            exclude_event(walker, instance.target_event);
    }
}

// The included event of the highest index that is an event of the target or
// of a source; null when there is none.
StgEvent* last_marked_reduction_event(const StgPrefix& prefix, const ConfigurationWalker& walker,
                                      const ConcurrencyReduction& r)
{
    for (size_t i = prefix.events.size(); i-- > 0;) {
        StgEvent* e = prefix.events[i];
        if (walker.event_marks[e->index] <= 0)
            continue;
        if (e->transition == r.target || is_source(r, e->transition))
            return e;
    }
    return nullptr;
}

// One walker serves all events of a call. mark_base() sets the marks up afresh for an event, after
// which the caller may add an alternative on top.
struct LockWalk {
    const StgPrefix& prefix;
    const ConcurrencyReduction* reduction;
    const ReductionInstanceList* instances;
    LockBaseMarks* base;
    ConfigurationWalker walker;

    LockWalk(const StgPrefix& p, const ConcurrencyReduction* r, const ReductionInstanceList* i,
             LockBaseMarks* b)
        : prefix(p), reduction(r), instances(i), base(b), walker(p)
    {
        // Entries go by event index, so a base belongs to one prefix that stays unchanged between
        // calls. A different number of events throws all entries away.
        if (base != nullptr && base->known.size() != prefix.events.size()) {
            base->known.assign(prefix.events.size(), false);
            base->by_event.assign(prefix.events.size(), {});
        }
    }

    // [e] included, the future of e excluded.
    void mark_configuration(StgEvent* e)
    {
        if (base != nullptr && base->known[e->index]) {
            const LockBaseMarks::Marks& m = base->by_event[e->index];
            walker.event_marks = m.events;
            walker.condition_marks = m.conditions;
            walker.counts = m.counts;
            // The stored entry holds marks and counts but no pending work, so leftovers of the
            // previous walk must not stay on the stacks.
            walker.future_stack.clear();
            walker.past_stack.clear();
            return;
        }
        walker.reset();
        include_event(walker, e);
        walker.push_conditions(e->postset);
        walker.exclude_future();
        if (base != nullptr) {
            // Saved before any reduction touches the marks, so the entry serves calls with
            // different reductions.
            base->by_event[e->index] = {walker.event_marks, walker.condition_marks, walker.counts};
            base->known[e->index] = true;
        }
    }

    // The configuration [e] with everything after e excluded, and with a
    // reduction its stranded targets excluded. Returns the alternatives: the
    // unmarked source events when the last reduction event is a target
    // event; none otherwise (after excluding the unmarked target events
    // when it is a source event).
    std::vector<StgEvent*> mark_base(StgEvent* e)
    {
        mark_configuration(e);
        std::vector<StgEvent*> alternatives;
        if (reduction == nullptr)
            return alternatives;
        exclude_stranded_targets(walker, *instances);
        StgEvent* last = last_marked_reduction_event(prefix, walker, *reduction);
        if (last == nullptr)
            return alternatives;
        if (last->transition == reduction->target) {
            for (StgEvent* x : prefix.events)
                if (walker.event_marks[x->index] == 0 && is_source(*reduction, x->transition))
                    alternatives.push_back(x);
        } else {
            // Target events left at 0 would be taken for unordered ones and make their signals
            // unlocked, so they are excluded here.
            for (StgEvent* x : prefix.events)
                if (x->transition == reduction->target && walker.event_marks[x->index] == 0)
                    exclude_event(walker, x);
        }
        return alternatives;
    }
};

}  // namespace

// Two inputs weigh 1, an input with a non-input 2, and two non-inputs 4. lock_number() derives its
// total from these values, so both must change together.
uint32_t lock_pair_weight(const Signal* a, const Signal* b)
{
    uint32_t inputs = (a->kind == SIGNAL_INPUT ? 1 : 0) + (b->kind == SIGNAL_INPUT ? 1 : 0);
    return inputs == 2 ? 1 : inputs == 1 ? 2 : 4;
}

std::unique_ptr<UndirectedGraph> signal_lock_relation(const StgPrefix& prefix,
                                                      const ConcurrencyReduction* reduction,
                                                      const ReductionInstanceList* instances,
                                                      LockBaseMarks* base)
{
    // A reduction given without instances is treated as having none, which lets the walk
    // dereference the pointer.
    static const ReductionInstanceList no_instances;
    if (reduction != nullptr && instances == nullptr)
        instances = &no_instances;
    auto graph = std::make_unique<UndirectedGraph>();
    const uint32_t n = prefix.dummies_begin;
    // Vertices are added in signal order, because the code below uses a signal's index as its
    // vertex index. The payload is the signal's address, which lock_number() casts back.
    for (uint32_t s = 0; s < n; ++s)
        graph->add_vertex(reinterpret_cast<uintptr_t>(prefix.signals[s]));
    std::vector<std::vector<StgEvent*>> by_signal = events_by_signal(prefix, true);
    LockWalk walk(prefix, reduction, instances, base);
    ConfigurationWalker& walker = walk.walker;
    StackSet not_locked(n);
    std::vector<int32_t> diff(n);
    std::vector<int32_t> counts(n);
    for (uint32_t a = 0; a < n; ++a) {
        not_locked.clear();
        // Reset once per signal and not per event, so a difference must hold over all events of a
        // and all their rounds. A signal without events rejects nobody, and the other signal's
        // pass decides.
        std::fill(diff.begin(), diff.end(), kUnset);
        for (StgEvent* e : by_signal[a]) {
            std::vector<StgEvent*> alternatives = walk.mark_base(e);
            // Without alternatives there is still one round, which judges the base marks as they
            // are.
            const size_t rounds = alternatives.empty() ? 1 : alternatives.size();
            for (size_t k = 0; k < rounds; ++k) {
                if (!alternatives.empty()) {
                    // Each alternative starts from the base marks again, so
                    // nothing of the previous one remains.
                    if (k > 0)
                        walk.mark_base(e);
                    include_event(walker, alternatives[k]);
                    exclude_stranded_targets(walker, *instances);
                }
                std::fill(counts.begin(), counts.end(), 0);
                for (StgEvent* x : prefix.events) {
                    if (transition_is_dummy(x->transition))
                        continue;
                    const uint32_t s = x->transition->signal->index;
                    int16_t mark = walker.event_marks[x->index];
                    // Included events are counted per signal. An undecided one can occur
                    // independently of e, which is enough to rule its signal out.
                    if (mark > 0)
                        ++counts[s];
                    else if (mark == 0)
                        not_locked.push(s);
                }
                for (uint32_t b = 0; b < n; ++b) {
                    if (not_locked.contains(b))
                        continue;
                    // The first round fixes the difference and later ones must repeat it. Counts
                    // of 1 for b and 2 for a give -1; 2 and 3 at the next event agree, while 3 and
                    // 3 give 0 and reject b.
                    int32_t d = counts[b] - counts[a];
                    if (d < -1 || d > 1 || (diff[b] != kUnset && diff[b] != d))
                        not_locked.push(b);
                    else
                        diff[b] = d;
                }
            }
        }
        // Earlier signals that rejected a drop a from their lists.
        for (uint32_t i = 0; i < not_locked.size; ++i) {
            uint32_t b = not_locked.items[i];
            // Later signals have no list yet, so there is nothing to take a out of.
            if (b > a)
                continue;
            auto& list = graph->vertex(b)->adjacent;
            list.erase(std::remove(list.begin(), list.end(), graph->vertex(a)), list.end());
        }
        UndirectedVertex* va = graph->vertex(a);
        for (uint32_t b = 0; b < n; ++b) {
            if (b == a || not_locked.contains(b))
                continue;
            UndirectedVertex* vb = graph->vertex(b);
            if (b < a) {
                // The edge stays when b accepted a in its own pass too. The binary search works
                // because each list is filled in ascending index order, lower neighbours first,
                // and erasing keeps that order.
                if (std::binary_search(vb->adjacent.begin(), vb->adjacent.end(), va,
                                       [](const UndirectedVertex* x, const UndirectedVertex* y) {
                                           return x->index < y->index;
                                       }))
                    va->adjacent.push_back(vb);
            } else {
                // Provisional: b's own pass takes it out again if b rejects a.
                va->adjacent.push_back(vb);
            }
        }
    }
    return graph;
}

std::unique_ptr<UndirectedGraph> lock_relation(ResolutionTaskBase& task,
                                               const ConcurrencyReduction* reduction)
{
    const ReductionInstanceList* instances =
        reduction != nullptr ? &task.reduction_instances(*reduction) : nullptr;
    return signal_lock_relation(task.model(), reduction, instances);
}

uint32_t lock_number(const StgPrefix& prefix, const ConcurrencyReduction* reduction,
                     const ReductionInstanceList* instances, LockBaseMarks* base)
{
    print_verbose(4, [&] {
        if (reduction == nullptr)
            return std::string("\nLocked signals of the STG:\n");
        return format_message("\nLock relation after concurrency reduction %s:\n",
                              reduction_to_string(*reduction).c_str());
    });
    std::unique_ptr<UndirectedGraph> graph =
        signal_lock_relation(prefix, reduction, instances, base);
    uint32_t locked = 0;
    for (uint32_t a = 0; a < graph->size(); ++a) {
        const UndirectedVertex* va = graph->vertex(a);
        for (const UndirectedVertex* vb : va->adjacent) {
            // An edge stands in both lists, so it is counted from its lower end.
            if (vb->index <= a)
                continue;
            const Signal* sa = reinterpret_cast<const Signal*>(va->payload);
            const Signal* sb = reinterpret_cast<const Signal*>(vb->payload);
            print_verbose(4, " {%s,%s}", sa->name.c_str(), sb->name.c_str());
            locked += lock_pair_weight(sa, sb);
        }
    }
    uint32_t inputs = prefix.outputs_begin;
    uint32_t others = prefix.dummies_begin - prefix.outputs_begin;
    // Takes signals below outputs_begin as inputs and the rest up to dummies_begin as non-inputs.
    // The total is the weight of all pairs: 3 inputs and 2 others give 3 + 2 * 2 * 4 = 19, that is
    // 3 input pairs at 1, 6 mixed pairs at 2 and one other pair at 4.
    uint32_t total = inputs * (inputs == 0 ? 0 : inputs - 1) / 2;
    if (others != 0)
        total += 2 * others * (inputs + others - 1);
    // The result is the weight of the pairs that are not locked, so 0 means that every pair is
    // locked.
    uint32_t unlock = total - locked;
    print_verbose(1, "\nLock/Unlock numbers: %u/%u", locked, unlock);
    return unlock;
}

uint32_t lock_number(ResolutionTaskBase& task, const ConcurrencyReduction* reduction,
                     LockBaseMarks* base)
{
    const ReductionInstanceList* instances =
        reduction != nullptr ? &task.reduction_instances(*reduction) : nullptr;
    return lock_number(task.model(), reduction, instances, base);
}
