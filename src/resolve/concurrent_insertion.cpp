// Insertions between a source and a target transition, and between sets of
// sources and targets: the new transition gets places of its own.
#include <algorithm>

#include "model/implicit_place.h"
#include "resolve/insertion_apply.h"
#include "resolve/instance_events.h"
#include "resolve/prefix_edit.h"

namespace {

// A new condition on p produced by f, last in f's postset and just after
// f's last output condition in the list.
void add_output_condition(StgPrefix& prefix, StgEvent* f, StgPlace* p)
{
    // The position comes from f's current last output, so f needs at least one, and c may be
    // connected only after the position is read.
    StgCondition* c = new_condition_on(p);
    insert_condition_at(prefix, f->postset[f->postset.size - 1]->index + 1, c);
    connect_event_to_condition(f, c);
}

}  // namespace

void apply_insert_concurrent(const SignalInsertion& r, const InsertionApplyContext& context)
{
    // Builds the chain u, p1, x, p2, t in the net, then repeats it in the prefix for each
    // instance. Arrays of existing nodes get sorted insertions to keep their order.
    StgTransition* u = r.u;
    StgTransition* t = r.t;
    StgTransition* x = context.x;
    StgPrefix& prefix = context.prefix;
    StgPlace* p1 = add_place_to_stg(prefix, implicit_place_name(u->name, x->name));
    insert_sorted(u->postset, p1);
    p1->preset.append(u);
    p1->postset.append(x);
    x->preset.append(p1);
    if (r.marked)
        p1->tokens = 1;
    StgPlace* p2 = add_place_to_stg(prefix, implicit_place_name(x->name, t->name));
    connect_stg_transition_to_place(x, p2);
    p2->postset.append(t);
    insert_sorted(t->preset, p2);

    for (const InsertionInstance& instance : context.instances) {
        // Null when the instance uses the initial token of p1 instead of one produced by u. The
        // new event then goes to the front of the list, and its conditions go behind the initial
        // ones.
        StgEvent* eu = instance.base_event;
        StgEvent* e = new_event_of(x);
        insert_event_at(prefix, eu != nullptr ? eu->index + 1 : 0, e);
        uint32_t position = eu != nullptr ? eu->postset[eu->postset.size - 1]->index + 1
                                          : skip_initial_conditions(prefix, 0);
        StgCondition* c1 = new_condition_on(p1);
        StgCondition* c2 = new_condition_on(p2);
        insert_condition_at(prefix, position, c1);
        insert_condition_at(prefix, position + 1, c2);
        // Without a base event c1 stays without a producer, which makes it an initial condition.
        if (eu != nullptr)
            connect_event_to_condition(eu, c1);
        connect_condition_to_event(c1, e);
        connect_event_to_condition(e, c2);
        for (StgEvent* f : insertion_target_events(instance, prefix)) {
            c2->consumers.append(f);
            insert_sorted(f->preset, c2);
        }
    }
    // Cut-off events of u get an output on p1 that nothing consumes, so the marking they reach
    // includes the new token.
    for (uint32_t i = 0; i < prefix.events.size(); ++i) {
        StgEvent* f = prefix.events[i];
        if (f->cutoff.is_cutoff() && f->transition == u)
            add_output_condition(prefix, f, p1);
    }
}

void apply_insert_general(const SignalInsertion& r, const InsertionApplyContext& context)
{
    StgTransition* x = context.x;
    StgPrefix& prefix = context.prefix;
    for (size_t k = 0; k < r.sources.size(); ++k) {
        StgTransition* s = r.sources[k];
        StgPlace* p = add_place_to_stg(prefix, implicit_place_name(s->name, x->name));
        insert_sorted(s->postset, p);
        p->preset.append(s);
        p->postset.append(x);
        x->preset.append(p);
        // Bit k of the marks belongs to sources[k], so it must be read before x->preset is sorted
        // into another order.
        if (r.marks.test(static_cast<uint32_t>(k)))
            p->tokens = 1;
    }
    sort_node_array(x->preset);
    for (StgTransition* d : r.targets) {
        StgPlace* q = add_place_to_stg(prefix, implicit_place_name(x->name, d->name));
        connect_stg_transition_to_place(x, q);
        q->postset.append(d);
        insert_sorted(d->preset, q);
    }
    sort_node_array(x->postset);

    auto source_place = [&](const StgTransition* s) -> StgPlace* {
        // Each new place has exactly one producer, so preset[0] identifies its source; a
        // transition that is no source yields null.
        for (StgPlace* p : x->preset)
            if (p->preset[0] == s)
                return p;
        return nullptr;
    };
    auto source_marked = [&](const StgPlace* p) {
        auto it = std::find(r.sources.begin(), r.sources.end(), p->preset[0]);
        return r.marks.test(static_cast<uint32_t>(it - r.sources.begin()));
    };
    // Must run before the instances are built, since they take the last output of a source event
    // to be its condition on the new place.
    for (uint32_t i = 0; i < prefix.events.size(); ++i) {
        StgEvent* f = prefix.events[i];
        if (StgPlace* p = source_place(f->transition))
            add_output_condition(prefix, f, p);
    }
    // Walking backwards while inserting at position 0 leaves the conditions in preset order: for
    // marked places a and b, b goes in first and a then lands before it.
    for (auto it = x->preset.end(); it != x->preset.begin();) {
        StgPlace* p = *--it;
        if (source_marked(p))
            insert_condition_at(prefix, 0, new_condition_on(p));
    }

    for (const InsertionInstance& instance : context.instances) {
        const std::vector<StgEvent*>& sources = instance.source_events;
        StgEvent* e = new_event_of(x);
        // The last source event is taken as the latest, so the new event is listed after all its
        // causes.
        insert_event_at(prefix, sources.empty() ? 0 : sources.back()->index + 1, e);
        for (StgPlace* p : x->preset) {
            StgCondition* c = nullptr;
            for (StgEvent* f : sources)
                if (f->transition == p->preset[0])
                    c = f->postset[f->postset.size - 1];
            // No source event of this instance feeds p, so its initial condition is used. Initial
            // conditions were put at the front, so the first match is the right one for a marked
            // place.
            if (c == nullptr)
                for (StgCondition* d : prefix.conditions)
                    if (d->place == p) {
                        c = d;
                        break;
                    }
            insert_sorted(c->consumers, e);
            e->preset.append(c);
        }
        // The position of the first output is derived from the last input, which has the highest
        // index only after this sort.
        sort_node_array(e->preset);
        for (StgPlace* q : x->postset) {
            uint32_t position =
                e->postset.empty()
                    ? skip_initial_conditions(prefix, e->preset[e->preset.size - 1]->index + 1)
                    : e->postset[e->postset.size - 1]->index + 1;
            StgCondition* c = new_condition_on(q);
            insert_condition_at(prefix, position, c);
            connect_event_to_condition(e, c);
        }
        for (StgEvent* f : insertion_target_events(instance, prefix)) {
            // Outputs of e were made in the order of x->postset, so the index k of the place whose
            // only consumer is f's transition also selects the matching condition.
            uint32_t k = 0;
            while (k < x->postset.size && x->postset[k]->postset[0] != f->transition)
                ++k;
            StgCondition* c = e->postset[k];
            c->consumers.append(f);
            insert_sorted(f->preset, c);
        }
    }
}
