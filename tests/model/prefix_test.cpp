/*
 * Checks the prefix model on small nets built by hand: how a cut-off record stores its
 * corresponding events, which conditions a configuration leaves marked, and how whole prefixes are
 * copied and moved. ChainPrefix supplies the STG prefix for these tests, and its events and
 * conditions are then addressed by index, so the order in which its constructor adds them is part
 * of every expected result. The Petri net and merged process cases wire their own few records
 * instead. In each case references between records are compared by address, because equal contents
 * would not show that a pointer leads to the right object.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "model/loaded_input.h"
#include "model/merged_process.h"
#include "model/prefix.h"
#include "stg_fixture.h"

namespace {

using fixture::add_stg_condition;
using fixture::add_stg_event;
using fixture::add_stg_place;
using fixture::add_stg_transition;

// STG a+ ; b+ over places p0 -> a+ -> p1 -> b+ -> p2, with initial q
// untouched, unfolded into c0(p0) c1(q) -e0(a+)-> c2(p1) -e1(b+)-> c3(p2).
struct ChainPrefix {
    StgPrefix prefix;
    ChainPrefix()
    {
        Signal* a = add_signal(prefix, "a", SIGNAL_OUTPUT);
        Signal* b = add_signal(prefix, "b", SIGNAL_OUTPUT);
        // Orders the signals by kind once they are all added; with no inputs, a and b take
        // positions 0 and 1, which later tests rely on.
        prefix.sort_signals();
        StgPlace* p0 = add_stg_place(prefix, "p0", 1);
        StgPlace* p1 = add_stg_place(prefix, "p1");
        StgPlace* p2 = add_stg_place(prefix, "p2");
        StgPlace* q = add_stg_place(prefix, "q", 1);
        StgTransition* ta = add_stg_transition(prefix, "a+", a, SIGN_PLUS);
        StgTransition* tb = add_stg_transition(prefix, "b+", b, SIGN_PLUS);
        connect_place_to_transition(p0, ta);
        connect_stg_transition_to_place(ta, p1);
        connect_place_to_transition(p1, tb);
        connect_stg_transition_to_place(tb, p2);
        StgCondition* c0 = add_stg_condition(prefix, p0);
        // Added before any event, so q's condition takes index 1; the conditions that the events
        // produce follow as 2 and 3.
        add_stg_condition(prefix, q);
        StgEvent* e0 = add_stg_event(prefix, ta, {c0}, {p1});
        // Consumes the condition that e0 has just produced, so e0 must exist first; this is the
        // causal link between the two events.
        add_stg_event(prefix, tb, {e0->postset[0]}, {p2});
    }
    StgEvent* event(int i) const { return prefix.events[i]; }
    StgCondition* condition(int i) const { return prefix.conditions[i]; }
};

TEST(CutoffInfo, SetCorrespondentsStatesAndListOwnership)
{
    ChainPrefix f;
    StgEvent* e0 = f.event(0);
    StgEvent* e1 = f.event(1);
    CutoffInfo<StgEvent> info;
    EXPECT_EQ(info.state(), CUTOFF_NONE);
    EXPECT_FALSE(info.is_cutoff());

    // Repeated events are deliberate: the list must be handed back as given, neither sorted nor
    // reduced to two entries.
    std::vector<StgEvent*> five = {e0, e1, e0, e1, e0};
    set_cutoff_correspondents(info, five);
    ASSERT_EQ(info.state(), CUTOFF_SEVERAL);
    // Kept so that the next assignment can be shown to reuse this very list.
    const std::vector<StgEvent*>* owned = info.owned_list();
    EXPECT_EQ(cutoff_correspondents(info), five);

    std::vector<StgEvent*> two = {e1, e0};
    set_cutoff_correspondents(info, two);
    EXPECT_EQ(info.state(), CUTOFF_SEVERAL);
    EXPECT_EQ(info.owned_list(), owned);  // the same list, overwritten
    EXPECT_EQ(cutoff_correspondents(info), two);

    // An empty list of correspondents means a cut-off against the initial state, not the absence
    // of a cut-off, and the owned list goes away.
    set_cutoff_correspondents(info, std::vector<StgEvent*>{});
    EXPECT_EQ(info.state(), CUTOFF_INITIAL);
    EXPECT_EQ(info.owned_list(), nullptr);
    EXPECT_TRUE(cutoff_correspondents(info).empty());
    EXPECT_TRUE(info.is_cutoff());

    // A list of one event is held as a single correspondent, yet reads back as a list of one.
    set_cutoff_correspondents(info, std::vector<StgEvent*>{e1});
    EXPECT_EQ(info.state(), CUTOFF_SINGLE);
    EXPECT_EQ(cutoff_correspondents(info), std::vector<StgEvent*>{e1});

    // Gives the record an owned list again, so that the raw assignment after it has one to drop.
    set_cutoff_correspondents(info, two);
    set_cutoff_raw(info, CUTOFF_UNKNOWN);
    EXPECT_EQ(info.state(), CUTOFF_UNKNOWN);
    EXPECT_EQ(info.owned_list(), nullptr);
    // The raw setter takes either a state constant or an event pointer, and a pointer puts the
    // record into the single state.
    set_cutoff_raw(info, e0);
    EXPECT_EQ(info.state(), CUTOFF_SINGLE);
    EXPECT_EQ(info.single(), e0);
    set_cutoff_initial(info);
    EXPECT_EQ(info.state(), CUTOFF_INITIAL);
    set_cutoff_raw(info, CUTOFF_NONE);
    EXPECT_FALSE(info.is_cutoff());
}

TEST(CutoffInfo, CopyDeepCopiesTheOwnedList)
{
    ChainPrefix f;
    CutoffInfo<StgEvent> a;
    set_cutoff_correspondents(a, std::vector<StgEvent*>{f.event(0), f.event(1)});
    CutoffInfo<StgEvent> b(a);
    EXPECT_NE(b.owned_list(), a.owned_list());
    // Changing the source after the copy shows that b reads its own list: it still yields both
    // events.
    set_cutoff_initial(a);
    EXPECT_EQ(cutoff_correspondents(b), (std::vector<StgEvent*>{f.event(0), f.event(1)}));
}

TEST(StgPrefix, ConfigurationCut)
{
    ChainPrefix f;
    using Cut = std::vector<StgCondition*>;
    // With no events fired the cut is the set of initial conditions, c0 and c1.
    EXPECT_EQ(stg_configuration_cut(f.prefix, std::vector<StgEvent*>{}),
              (Cut{f.condition(0), f.condition(1)}));
    // e0 consumes c0 and produces c2, while c1 is untouched; the result comes in index order.
    EXPECT_EQ(stg_configuration_cut(f.prefix, std::vector<StgEvent*>{f.event(0)}),
              (Cut{f.condition(1), f.condition(2)}));
    // c2 is produced by e0 and consumed by e1, so it drops out and c1 and c3 remain.
    EXPECT_EQ(stg_configuration_cut(f.prefix, std::vector<StgEvent*>{f.event(0), f.event(1)}),
              (Cut{f.condition(1), f.condition(3)}));
}

TEST(PnPrefix, ConfigurationCutOfOneEvent)
{
    // c0(p) -e(t)-> c1(p): the initial condition is consumed, the cut is c1.
    PnPrefix prefix;
    Place* p = new Place;
    add_place(prefix, p);
    Transition* t = new Transition;
    add_transition(prefix, t);
    Condition* c0 = new Condition;
    c0->place = p;
    add_condition(prefix, c0);
    Event* e = new Event;
    e->transition = t;
    add_event(prefix, e);
    Condition* c1 = new Condition;
    c1->place = p;
    add_condition(prefix, c1);
    // These arcs decide what counts as initial: c1 gains a producer, so the empty configuration
    // below yields c0 alone.
    connect_condition_to_event(c0, e);
    connect_event_to_condition(e, c1);
    EXPECT_EQ(pn_configuration_cut(prefix, std::vector<Event*>{e}), std::vector<Condition*>{c1});
    EXPECT_EQ(pn_configuration_cut(prefix, std::vector<Event*>{}), std::vector<Condition*>{c0});
}

TEST(StgPrefix, CopyRemapsEveryReferenceIncludingCorrespondents)
{
    // Held by pointer so that the source can be destroyed before the copy is examined.
    auto f = std::make_unique<ChainPrefix>();
    // Now differs from the plus sign of the event's transition, so a copy that took the sign from
    // the transition would be noticed.
    f->event(1)->sign = SIGN_MINUS;
    set_cutoff_correspondents(f->event(1)->cutoff, std::vector<StgEvent*>{f->event(0)});
    // A third event, so that the three cover no correspondent, a single one and an owned list.
    StgEvent* extra = add_stg_event(f->prefix, f->prefix.transitions[0], {f->condition(1)}, {});
    set_cutoff_correspondents(extra->cutoff, std::vector<StgEvent*>{f->event(0), f->event(1)});

    StgPrefix copy;
    copy.copy_from(f->prefix);
    // Addresses of the source records, gathered while they exist and later only compared, not
    // followed. The copy was made while the source was alive, so none of its records can share an
    // address with them.
    std::set<const void*> source;
    for (auto* c : f->prefix.conditions)
        source.insert(c);
    for (auto* e : f->prefix.events)
        source.insert(e);
    for (auto* p : f->prefix.places)
        source.insert(p);
    for (auto* t : f->prefix.transitions)
        source.insert(t);
    // Expected correspondents by event index: none for event 0, event 0 for event 1, and both for
    // event 2.
    const std::vector<std::vector<uint32_t>> correspondents = {{}, {0}, {0, 1}};
    f.reset();

    ASSERT_EQ(copy.conditions.size(), 4u);
    ASSERT_EQ(copy.events.size(), 3u);
    for (uint32_t i = 0; i < copy.conditions.size(); ++i) {
        const StgCondition* c = copy.conditions[i];
        EXPECT_EQ(c->index, i);
        EXPECT_FALSE(source.count(c->place));
        // Looking the record up by its own index and getting the same address back proves that the
        // pointer leads into the copy's list.
        EXPECT_EQ(copy.places[c->place->index], c->place);
        if (c->producer) {
            EXPECT_EQ(copy.events[c->producer->index], c->producer);
        }
        for (auto* e : c->consumers)
            EXPECT_EQ(copy.events[e->index], e);
    }
    for (uint32_t i = 0; i < copy.events.size(); ++i) {
        const StgEvent* e = copy.events[i];
        EXPECT_EQ(copy.transitions[e->transition->index], e->transition);
        for (auto* c : e->preset)
            EXPECT_EQ(copy.conditions[c->index], c);
        for (auto* c : e->postset)
            EXPECT_EQ(copy.conditions[c->index], c);
        std::vector<uint32_t> got;
        // Other states name no events, so for them the collected list stays empty.
        if (e->cutoff.state() == CUTOFF_SINGLE || e->cutoff.state() == CUTOFF_SEVERAL) {
            for (StgEvent* x : cutoff_correspondents(e->cutoff)) {
                EXPECT_EQ(copy.events[x->index], x);
                got.push_back(x->index);
            }
        }
        EXPECT_EQ(got, correspondents[i]);
    }
    EXPECT_EQ(copy.events[1]->sign, SIGN_MINUS);
    EXPECT_EQ(copy.events[1]->preset[0]->producer, copy.events[0]);
    EXPECT_EQ(copy.events[1]->transition->signal, copy.signals[1]);
}

TEST(MergedProcess, ConditionListsEveryProducer)
{
    StgMergedProcess mp;
    StgMpCondition* c = new StgMpCondition;
    EXPECT_EQ(c->depth, -1);
    EXPECT_EQ(c->tokens, 0u);
    add_condition(mp, c);
    // Unlike a prefix condition, which has one producer pointer, a merged condition keeps a list,
    // here filled by two events in order.
    StgMpEvent* e[2] = {new StgMpEvent, new StgMpEvent};
    for (StgMpEvent* x : e) {
        EXPECT_FALSE(x->cutoff);
        add_event(mp, x);
        connect_mp_event_to_condition(x, c);
    }
    // The second event now both produces and consumes c, and the two arcs are recorded separately.
    connect_mp_condition_to_event(c, e[1]);
    ASSERT_EQ(c->producers.size, 2u);
    EXPECT_EQ(c->producers[0], e[0]);
    EXPECT_EQ(c->producers[1], e[1]);
    EXPECT_EQ(c->consumers[0], e[1]);
    EXPECT_EQ(e[1]->preset[0], c);
    EXPECT_EQ(e[1]->index, 1u);
}

TEST(LoadedInput, AlternativesAndMoveIn)
{
    // The index tells which kind of model is held, so the order of the alternatives is fixed by
    // these four checks.
    EXPECT_EQ(LoadedInput(PnPrefix()).index(), 0u);
    EXPECT_EQ(LoadedInput(StgPrefix()).index(), 1u);
    EXPECT_EQ(LoadedInput(PnMergedProcess()).index(), 2u);
    EXPECT_EQ(LoadedInput(StgMergedProcess()).index(), 3u);

    ChainPrefix f;
    auto input = std::make_unique<LoadedInput>(std::move(f.prefix));
    // The moved-from prefix is left with empty lists, so the records are reachable only through
    // the new holder.
    EXPECT_TRUE(f.prefix.events.empty() && f.prefix.conditions.empty() &&
                f.prefix.signals.empty() && f.prefix.places.empty() &&
                f.prefix.transitions.empty());
    const StgPrefix& held = std::get<StgPrefix>(*input);
    EXPECT_EQ(held.events.size(), 2u);
    EXPECT_EQ(held.events[1]->preset[0]->producer, held.events[0]);
    // The signal boundaries move along too: no inputs precede the outputs, and the dummies would
    // start after a and b, at 2.
    EXPECT_EQ(held.outputs_begin, 0u);
    EXPECT_EQ(held.dummies_begin, 2u);
}

}  // namespace
