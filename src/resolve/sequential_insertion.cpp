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

void apply_insert_before(const SignalInsertion& r, const InsertionApplyContext& context)
{
    StgTransition* t = r.t;
    StgTransition* x = context.x;
    StgPrefix& prefix = context.prefix;
    for (StgPlace* p : r.places)
        x->preset.append(p);
    remove_nodes(t->preset, r.places);
    for (StgPlace* p : r.places) {
        remove_nodes(p->postset, std::vector<StgTransition*>{t});
        insert_sorted(p->postset, x);
    }
    StgPlace* q = add_place_to_stg(prefix, implicit_place_name(x->name, t->name));
    x->postset.append(q);
    q->preset.append(x);
    q->postset.append(t);
    insert_sorted(t->preset, q);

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
        if (g->transition != x)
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

}  // namespace

void apply_insert_after(const SignalInsertion& r, const InsertionApplyContext& context)
{
    StgTransition* t = r.t;
    StgTransition* x = context.x;
    StgPrefix& prefix = context.prefix;
    for (StgPlace* p : r.places)
        x->postset.append(p);
    remove_nodes(t->postset, r.places);
    for (StgPlace* p : r.places) {
        remove_nodes(p->preset, std::vector<StgTransition*>{t});
        insert_sorted(p->preset, x);
    }
    StgPlace* q = add_place_to_stg(prefix, implicit_place_name(t->name, x->name));
    insert_sorted(t->postset, q);
    q->preset.append(t);
    x->preset.append(q);
    q->postset.append(x);
    auto on_w = [&](const StgCondition* d) { return sorted_nodes_contain(r.places, d->place->index); };

    for (const InsertionInstance& instance : context.instances) {
        StgEvent* b0 = instance.base_event;
        StgEvent* e = new_event_of(x);
        insert_event_at(prefix, b0->index + 1, e);
        StgCondition* c = new_condition_on(q);
        insert_condition_at(prefix, b0->postset[0]->index, c);
        uint32_t kept = 0;
        for (uint32_t i = 0; i < b0->postset.size; ++i) {
            StgCondition* d = b0->postset[i];
            if (on_w(d))
                connect_event_to_condition(e, d);
            else
                b0->postset.items[kept++] = d;
        }
        b0->postset.size = kept;
        connect_condition_to_event(c, e);
        c->producer = b0;
        insert_sorted(b0->postset, c);
    }

    std::vector<XEvent> xs;
    bool xs_made = false;
    for (uint32_t i = 0; i < prefix.events.size(); ++i) {
        StgEvent* f = prefix.events[i];
        if (!f->cutoff.is_cutoff())
            continue;
        if (f->transition == t) {
            StgCondition* c = new_condition_on(q);
            insert_condition_at(prefix, f->postset[0]->index, c);
            uint32_t kept = 0;
            for (uint32_t k = 0; k < f->postset.size; ++k) {
                StgCondition* d = f->postset[k];
                if (on_w(d)) {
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
            continue;
        }
        if (f->cutoff.state() == CUTOFF_UNKNOWN)
            continue;  // no correspondent recorded: nothing to repair
        if (!xs_made) {
            xs = events_of(prefix, x);
            xs_made = true;
        }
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
