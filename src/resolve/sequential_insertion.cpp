// Insertions before and after a transition, with the cut-off repair after
// an insertion behind t.
#include <algorithm>
#include <unordered_set>

#include "model/configuration.h"
#include "check/conflict_core.h"
#include "model/implicit_place.h"
#include "resolve/insertion_apply.h"
#include "resolve/instance_events.h"
#include "resolve/node_order.h"
#include "resolve/prefix_edit.h"

namespace {

using TransitionSide = NodeArray<StgPlace> StgTransition::*;
using PlaceSide = NodeArray<StgTransition> StgPlace::*;

// The STG edit of both sequential kinds: x takes over `places` on t's
// preset side (before) or postset side (after), and one new place q joins
// x and t. Returns q.
StgPlace* splice_next_to(StgPrefix& prefix, StgTransition* t, StgTransition* x,
                         const std::vector<StgPlace*>& places, bool before)
{
    // t's side and the other one, and the places' lists facing them.
    TransitionSide t_near = before ? &StgTransition::preset : &StgTransition::postset;
    TransitionSide t_far = before ? &StgTransition::postset : &StgTransition::preset;
    PlaceSide p_near = before ? &StgPlace::postset : &StgPlace::preset;
    PlaceSide p_far = before ? &StgPlace::preset : &StgPlace::postset;
    for (StgPlace* p : places)
        (x->*t_near).append(p);
    remove_nodes(t->*t_near, places);
    for (StgPlace* p : places) {
        remove_nodes(p->*p_near, std::vector<StgTransition*>{t});
        insert_sorted(p->*p_near, x);
    }
    StgPlace* q = add_place_to_stg(prefix, before ? implicit_place_name(x->name, t->name)
                                                  : implicit_place_name(t->name, x->name));
    insert_sorted(t->*t_near, q);
    (q->*p_near).append(t);
    (x->*t_far).append(q);
    (q->*p_far).append(x);
    return q;
}

}  // namespace

void apply_insert_before(const SignalInsertion& r, const InsertionApplyContext& context)
{
    StgTransition* t = r.t;
    StgTransition* x = context.x;
    StgPrefix& prefix = context.prefix;
    StgPlace* q = splice_next_to(prefix, t, x, r.places, true);

    for (const InsertionInstance& instance : context.instances) {
        const std::vector<StgCondition*>& v = instance.conditions;
        std::vector<StgEvent*> targets = insertion_target_events(instance, prefix);
        StgEvent* e = new_event_of(x);
        if (targets.empty())
            insert_event_at(prefix, static_cast<uint32_t>(prefix.events.size()), e);
        else
            insert_event_at(prefix, targets.front()->index, e);
        uint32_t last = 0;
        for (const StgCondition* b : v)
            last = std::max(last, b->index);
        StgCondition* c = new_condition_on(q);
        insert_condition_at(prefix, skip_initial_conditions(prefix, last + 1), c);
        connect_event_to_condition(e, c);
        for (StgEvent* f : targets)
            c->consumers.append(f);
        for (StgCondition* b : v)
            e->preset.append(b);
        for (StgCondition* b : v) {
            remove_nodes(b->consumers, targets);
            insert_sorted(b->consumers, e);
        }
        for (StgEvent* f : targets) {
            remove_nodes(f->preset, v);
            insert_sorted(f->preset, c);
        }
    }
}

namespace {

bool contains_all(const std::unordered_set<StgEvent*>& set, const std::vector<StgEvent*>& list)
{
    return std::all_of(list.begin(), list.end(), [&](StgEvent* e) { return set.count(e) != 0; });
}

bool contains_any(const std::unordered_set<StgEvent*>& set, const std::vector<StgEvent*>& list)
{
    return std::any_of(list.begin(), list.end(), [&](StgEvent* e) { return set.count(e) != 0; });
}

struct XEvent {
    std::vector<StgEvent*> producers;  // P
    std::vector<StgEvent*> blockers;   // Q
    StgEvent* event;
};

std::vector<XEvent> events_of(const StgPrefix& prefix, const StgTransition* x)
{
    std::vector<XEvent> out;
    for (StgEvent* g : prefix.events) {
        // Cut-offs of x (made by the repair below) are nobody's correspondent.
        if (g->transition != x || g->cutoff.is_cutoff())
            continue;
        XEvent xe{{}, {}, g};
        if (!g->cutoff.is_cutoff())
            xe.blockers.push_back(g);
        for (StgCondition* c : g->preset) {
            if (c->producer != nullptr)
                xe.producers.push_back(c->producer);
            for (StgEvent* y : c->consumers)
                if (y != g && !y->cutoff.is_cutoff())
                    xe.blockers.push_back(y);
        }
        sort_unique_nodes(xe.producers);
        sort_unique_nodes(xe.blockers);
        out.push_back(std::move(xe));
    }
    return out;
}

const XEvent* first_enabled(const std::vector<XEvent>& xs, const std::unordered_set<StgEvent*>& set)
{
    for (const XEvent& g : xs)
        if (contains_all(set, g.producers) && !contains_any(set, g.blockers))
            return &g;
    return nullptr;
}

// The new event of x behind b0, an event of t: it takes over b0's output
// conditions on W and consumes b0's new condition on q.
StgEvent* add_event_behind(StgPrefix& prefix, StgEvent* b0, StgTransition* x, StgPlace* q,
                           const std::vector<StgPlace*>& w)
{
    StgEvent* e = new_event_of(x);
    insert_event_at(prefix, b0->index + 1, e);
    StgCondition* c = new_condition_on(q);
    insert_condition_at(prefix, b0->postset[0]->index, c);
    uint32_t kept = 0;
    for (uint32_t i = 0; i < b0->postset.size; ++i) {
        StgCondition* d = b0->postset[i];
        if (sorted_nodes_contain(w, d->place->index))
            connect_event_to_condition(e, d);
        else
            b0->postset.items[kept++] = d;
    }
    b0->postset.size = kept;
    connect_condition_to_event(c, e);
    c->producer = b0;
    insert_sorted(b0->postset, c);
    return e;
}

// A cut-off f of t now ends with q marked in place of W: its conditions on
// W go, one on q comes.
void end_cutoff_on_q(StgPrefix& prefix, StgEvent* f, StgPlace* q, const std::vector<StgPlace*>& w)
{
    StgCondition* c = new_condition_on(q);
    insert_condition_at(prefix, f->postset[0]->index, c);
    uint32_t kept = 0;
    for (uint32_t k = 0; k < f->postset.size; ++k) {
        StgCondition* d = f->postset[k];
        if (sorted_nodes_contain(w, d->place->index)) {
            prefix.conditions[d->index] = nullptr;
            delete d;
        } else {
            f->postset.items[kept++] = d;
        }
    }
    f->postset.size = kept;
    std::erase(prefix.conditions, nullptr);
    for (uint32_t k = 0; k < prefix.conditions.size(); ++k)
        prefix.conditions[k]->index = k;
    insert_sorted(f->postset, c);
    c->producer = f;
}

}  // namespace

void apply_insert_after(const SignalInsertion& r, const InsertionApplyContext& context)
{
    StgTransition* t = r.t;
    StgTransition* x = context.x;
    StgPrefix& prefix = context.prefix;
    StgPlace* q = splice_next_to(prefix, t, x, r.places, false);

    for (const InsertionInstance& instance : context.instances)
        add_event_behind(prefix, instance.base_event, x, q, r.places);

    std::vector<XEvent> xs;
    bool xs_made = false;
    for (uint32_t i = 0; i < prefix.events.size(); ++i) {
        StgEvent* f = prefix.events[i];
        if (!f->cutoff.is_cutoff())
            continue;
        if (!xs_made) {
            xs = events_of(prefix, x);
            xs_made = true;
        }
        if (f->transition == t) {
            // Ending on q matches the correspondents only when x is
            // enabled after them too. Otherwise (a correspondent such as
            // the initial state, with W marked) x fires behind f and its
            // new event takes over f's cut-off.
            if (f->cutoff.state() != CUTOFF_UNKNOWN) {
                std::vector<StgEvent*> b = cutoff_correspondents(f->cutoff);
                if (first_enabled(xs, causal_closure(b)) == nullptr) {
                    StgEvent* e = add_event_behind(prefix, f, x, q, r.places);
                    e->cutoff = std::move(f->cutoff);
                    f->cutoff.set_state(CUTOFF_NONE);
                    ++i;  // e, just behind f, needs no repair
                    continue;
                }
            }
            end_cutoff_on_q(prefix, f, q, r.places);
            continue;
        }
        if (f->cutoff.state() == CUTOFF_UNKNOWN)
            continue;  // no correspondent recorded: nothing to repair
        std::vector<StgEvent*> a = {f};
        std::unordered_set<StgEvent*> a_set = causal_closure(a);
        if (first_enabled(xs, a_set) != nullptr)
            continue;
        std::vector<StgEvent*> correspondents = cutoff_correspondents(f->cutoff);
        std::vector<StgEvent*> b = correspondents;
        std::unordered_set<StgEvent*> b_set = causal_closure(b);
        const XEvent* gb = first_enabled(xs, b_set);
        if (gb == nullptr)
            continue;
        correspondents.push_back(gb->event);
        set_cutoff_correspondents(f->cutoff, maximal_events(correspondents));
    }
}
