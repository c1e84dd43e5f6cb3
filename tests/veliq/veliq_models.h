/*
 * Builds small nets, prefixes and a merged process in memory, so that tests can expand predicates
 * over structures whose contents are known in advance. Each constructor does the whole job: places
 * and transitions with their arcs come first, then the conditions and events that point at them.
 * An object is registered in its net before it is connected to others. The order of creation
 * matters, because some steps pick objects by index and the comments number conditions and events
 * in the order they are added.
 */
#pragma once
// Small hand-built models for the expansion tests.
#include <string>
#include <vector>

#include "model/merged_process.h"
#include "model/prefix.h"
#include "model/prefix_records.h"

namespace veliq_models {

// PlaceT appears only in the return type and cannot be deduced, so callers name both arguments.
// With <PetriNet, Place> a whole prefix is passed as a PetriNet&, and add_place is then called on
// that type. Leaving out the token count makes an unmarked place.
template <class Net, class PlaceT>
PlaceT* add_named_place(Net& net, const std::string& name, uint32_t tokens = 0)
{
    PlaceT* p = new PlaceT;
    p->name = name;
    p->tokens = tokens;
    add_place(net, p);
    return p;
}

// Places p, q, p1, p2 (p1 marked); t1: p1 -> p2, t2: p2 -> p1. Prefix
// C1(p1) -E1(t1)-> C2(p2) -E2(t2)-> C3(p1), E2 a cut-off.
struct CyclePrefix {
    PnPrefix prefix;
    CyclePrefix()
    {
        // The order of the names fixes the indices: p1 and p2 are fetched below as places[2] and
        // places[3]. A name inserted before them would silently rewire the cycle. The places p and
        // q get no arcs.
        for (const char* name : {"p", "q", "p1", "p2"})
            add_named_place<PetriNet, Place>(prefix, name, std::string(name) == "p1" ? 1 : 0);
        Transition* t[2];
        for (int i = 0; i < 2; ++i) {
            t[i] = new Transition;
            t[i]->name = i == 0 ? "t1" : "t2";
            add_transition(prefix, t[i]);
        }
        Place* p1 = prefix.places[2];
        Place* p2 = prefix.places[3];
        connect_place_to_transition(p1, t[0]);
        connect_transition_to_place(t[0], p2);
        connect_place_to_transition(p2, t[1]);
        connect_transition_to_place(t[1], p1);
        // Here c is the condition the next event consumes. Round 0 consumes the p1 condition and
        // leaves c at a new p2 condition; round 1 consumes that one and ends at a second, separate
        // condition for p1.
        Condition* c = condition(p1);
        for (int i = 0; i < 2; ++i) {
            Event* e = new Event;
            e->transition = t[i];
            add_event(prefix, e);
            connect_condition_to_event(c, e);
            c = condition(i == 0 ? p2 : p1);
            connect_event_to_condition(e, c);
        }
        // After t1 and t2 the token is back on p1, which is the initial marking, so the second
        // event is cut off against the initial state.
        set_cutoff_initial(prefix.events[1]->cutoff);
    }
    Condition* condition(Place* place)
    {
        Condition* c = new Condition;
        c->place = place;
        add_condition(prefix, c);
        return c;
    }
};

// Signals a (input), o and x (outputs), d (dummy); transitions d, x+,
// O.o+, i.a+ over places s, q0, q1, r0, r1 (q0 and r0 marked). Events
// E1 = i.a+ (q0 -> q1), E2 = O.o+ (r0 -> r1), E3 = d (q1, r1 -> s),
// E4 = x+ (s -> nothing).
struct DummyStgPrefix {
    StgPrefix prefix;
    DummyStgPrefix()
    {
        Signal* a = add_signal(prefix, "a", SIGNAL_INPUT);
        Signal* o = add_signal(prefix, "o", SIGNAL_OUTPUT);
        Signal* x = add_signal(prefix, "x", SIGNAL_OUTPUT);
        Signal* d = add_signal(prefix, "d", SIGNAL_DUMMY);
        a->initial_value = VALUE_1;
        // The signal pointers taken above are still used below, so the sort may reorder the
        // signals but must leave the objects themselves in place.
        prefix.sort_signals();
        StgPlace* s = add_named_place<StgNet, StgPlace>(prefix, "s");
        StgPlace* q0 = add_named_place<StgNet, StgPlace>(prefix, "q0", 1);
        StgPlace* q1 = add_named_place<StgNet, StgPlace>(prefix, "q1");
        StgPlace* r0 = add_named_place<StgNet, StgPlace>(prefix, "r0", 1);
        StgPlace* r1 = add_named_place<StgNet, StgPlace>(prefix, "r1");
        StgTransition* td = transition("d", d, SIGN_TOGGLE);
        StgTransition* tx = transition("x+", x, SIGN_PLUS);
        StgTransition* to = transition("O.o+", o, SIGN_PLUS);
        StgTransition* ta = transition("i.a+", a, SIGN_PLUS);
        arc(q0, ta, q1);
        arc(r0, to, r1);
        arc(q1, td, s);
        // The helper arc handles one input and one output, so the second input of d is added by
        // hand. The transition x+ gets only an input, since it produces nothing.
        connect_place_to_transition(r1, td);
        connect_place_to_transition(s, tx);
        // Only the two initial conditions are made with condition() directly and so have no
        // producing event. The later ones come from output().
        StgCondition* cq0 = condition(q0);
        StgCondition* cr0 = condition(r0);
        StgEvent* ea = event(ta, {cq0});
        StgCondition* cq1 = output(ea, q1);
        StgEvent* eo = event(to, {cr0});
        StgCondition* cr1 = output(eo, r1);
        StgEvent* ed = event(td, {cq1, cr1});
        StgCondition* cs = output(ed, s);
        event(tx, {cs});
    }
    StgTransition* transition(const char* name, Signal* signal, TransitionSign sign)
    {
        StgTransition* t = new StgTransition;
        t->name = name;
        t->signal = signal;
        t->sign = sign;
        add_transition(prefix, t);
        return t;
    }
    void arc(StgPlace* from, StgTransition* t, StgPlace* to)
    {
        connect_place_to_transition(from, t);
        connect_stg_transition_to_place(t, to);
    }
    StgCondition* condition(StgPlace* place)
    {
        StgCondition* c = new StgCondition;
        c->place = place;
        add_condition(prefix, c);
        return c;
    }
    // Makes an occurrence of t that consumes every condition in pre. The sign is copied from the
    // transition because the event stores its own.
    StgEvent* event(StgTransition* t, const std::vector<StgCondition*>& pre)
    {
        StgEvent* e = new StgEvent;
        e->transition = t;
        e->sign = t->sign;
        add_event(prefix, e);
        for (StgCondition* c : pre)
            connect_condition_to_event(c, e);
        return e;
    }
    StgCondition* output(StgEvent* e, StgPlace* place)
    {
        StgCondition* c = condition(place);
        connect_event_to_condition(e, c);
        return c;
    }
};

// Places p, q; transition t; conditions C1 (p, initial), C2 (p, produced
// by E1 and E2), C3 (q, produced by E1 only); E1 a cut-off, both events
// consume C1.
struct SmallMergedProcess {
    PnMergedProcess process;
    SmallMergedProcess()
    {
        Place* p = add_named_place<PetriNet, Place>(process, "p", 1);
        Place* q = add_named_place<PetriNet, Place>(process, "q");
        Transition* t = new Transition;
        t->name = "t";
        add_transition(process, t);
        connect_place_to_transition(p, t);
        connect_transition_to_place(t, p);
        connect_transition_to_place(t, q);
        // The loop gives m[0] place p at depth 1, m[1] place p at depth 2, and m[2] place q at
        // depth 2.
        MpCondition* m[3];
        for (int i = 0; i < 3; ++i) {
            m[i] = new MpCondition;
            m[i]->place = i < 2 ? p : q;
            m[i]->depth = 1 + (i > 0);
            add_condition(process, m[i]);
        }
        // Only the first condition holds a token, matching the single token put on p above.
        m[0]->tokens = 1;
        MpEvent* e[2];
        for (int i = 0; i < 2; ++i) {
            e[i] = new MpEvent;
            e[i]->transition = t;
            add_event(process, e[i]);
            connect_mp_condition_to_event(m[0], e[i]);
            connect_mp_event_to_condition(e[i], m[1]);
        }
        e[0]->cutoff = true;
        connect_mp_event_to_condition(e[0], m[2]);
    }
};

}  // namespace veliq_models
