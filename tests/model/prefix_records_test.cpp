/*
 * Builds small prefixes by hand and checks the queries and sorts run on them. Signals come first,
 * then places and transitions, then events, which take existing conditions as their preset and
 * make one new condition per listed place. Later events pick up those conditions through postset,
 * so creation follows the causal order. The cut-off state set on an event decides whether the
 * rival list reports it, and also the signal query unless that is told to include cut-offs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/prefix_records.h"
#include "stg_fixture.h"

namespace {

using fixture::add_stg_condition;
using fixture::add_stg_event;
using fixture::add_stg_place;
using fixture::add_stg_transition;
using Events = std::vector<StgEvent*>;

TEST(PrefixRecords, EventsOfSignalSkipsEveryCutoffState)
{
    StgPrefix prefix;
    Signal* a = add_signal(prefix, "a", SIGNAL_OUTPUT);
    Signal* b = add_signal(prefix, "b", SIGNAL_OUTPUT);
    prefix.sort_signals();
    StgPlace* p = add_stg_place(prefix, "p");
    StgTransition* ta = add_stg_transition(prefix, "a+", a, SIGN_PLUS);
    StgTransition* tb = add_stg_transition(prefix, "b+", b, SIGN_PLUS);
    Events e;
    // Events 0 to 4 belong to a and event 5 to b; each consumes a fresh initial condition, so no
    // arcs tie them together.
    for (int i = 0; i < 6; ++i)
        e.push_back(add_stg_event(prefix, i == 5 ? tb : ta, {add_stg_condition(prefix, p)}, {}));
    // Four kinds of cut-off state go to e1 to e4, which leaves e0 as the only event of a that is
    // not a cut-off.
    set_cutoff_initial(e[1]->cutoff);
    set_cutoff_unknown(e[2]->cutoff);
    set_cutoff_raw(e[3]->cutoff, e[0]);
    set_cutoff_correspondents(e[4]->cutoff, Events{e[0], e[1]});
    Events out = {e[5]};  // appended to, not replaced
    EXPECT_EQ(events_of_signal(prefix.events, out, a, false), (Events{e[5], e[0]}));
    Events all;
    EXPECT_EQ(events_of_signal(prefix.events, all, a, true),
              (Events{e[0], e[1], e[2], e[3], e[4]}));
    // Changing the state must give up the correspondent list that e4 held.
    set_cutoff_unknown(e[4]->cutoff);
    EXPECT_EQ(e[4]->cutoff.owned_list(), nullptr);
}

// c0 -e0:a+-> c1 -e1:d-> c2;  c2 consumed by e2:b+ and the cut-off e3:b-.
// c4 initial, consumed by e4:a- and e5:b+.
TEST(PrefixRecords, DummyClosureNeighbours)
{
    StgPrefix prefix;
    Signal* a = add_signal(prefix, "a", SIGNAL_OUTPUT);
    Signal* b = add_signal(prefix, "b", SIGNAL_INPUT);
    Signal* d = add_signal(prefix, "d", SIGNAL_DUMMY);
    prefix.sort_signals();
    StgPlace* p = add_stg_place(prefix, "p");
    StgTransition* ap = add_stg_transition(prefix, "a+", a, SIGN_PLUS);
    StgTransition* am = add_stg_transition(prefix, "a-", a, SIGN_MINUS);
    StgTransition* bp = add_stg_transition(prefix, "b+", b, SIGN_PLUS);
    StgTransition* bm = add_stg_transition(prefix, "b-", b, SIGN_MINUS);
    StgTransition* td = add_stg_transition(prefix, "d", d, SIGN_TOGGLE);
    StgCondition* c0 = add_stg_condition(prefix, p);
    // The second condition created, although the picture numbers it 4; c1 and c2 there are the
    // postset entries of e0 and e1.
    StgCondition* c4 = add_stg_condition(prefix, p);
    Events e;
    e.push_back(add_stg_event(prefix, ap, {c0}, {p}));
    e.push_back(add_stg_event(prefix, td, {e[0]->postset[0]}, {p}));
    e.push_back(add_stg_event(prefix, bp, {e[1]->postset[0]}, {}));
    e.push_back(add_stg_event(prefix, bm, {e[1]->postset[0]}, {}));
    e.push_back(add_stg_event(prefix, am, {c4}, {}));
    e.push_back(add_stg_event(prefix, bp, {c4}, {}));
    set_cutoff_initial(e[3]->cutoff);

    // Rivals are the non-cut-off consumers of the event's own preset, the event itself included.
    // Predecessors are found by walking back through dummies: from e2 over c2 and the dummy e1 to
    // c1 and its producer e0, which is no dummy and ends the walk.
    const struct {
        int event;
        Events preds, rivals;
    } cases[] = {
        {2, {e[0]}, {e[2]}},    // the cut-off rival e3 is left out
        {3, {e[0]}, {e[2]}},    // a cut-off is not its own rival
        {4, {}, {e[4], e[5]}},  // initial preset: no predecessors
        {1, {e[0]}, {e[1]}},
    };
    Events preds = {e[5]}, rivals = {e[5]};  // cleared first
    for (const auto& c : cases) {
        dummy_closure_neighbours(e[c.event], preds, rivals);
        EXPECT_EQ(preds, c.preds) << c.event;
        EXPECT_EQ(rivals, c.rivals) << c.event;
    }
}

// A chain of 40 dummy diamonds (each dummy event produces two conditions
// that the next one consumes) ends at b+: a walk along every path would
// take 2^40 steps.
TEST(PrefixRecords, DummyClosureNeighboursWalksDiamondsOnce)
{
    StgPrefix prefix;
    Signal* a = add_signal(prefix, "a", SIGNAL_OUTPUT);
    Signal* d = add_signal(prefix, "d", SIGNAL_DUMMY);
    prefix.sort_signals();
    StgPlace* p = add_stg_place(prefix, "p");
    StgPlace* q = add_stg_place(prefix, "q");
    StgTransition* ap = add_stg_transition(prefix, "a+", a, SIGN_PLUS);
    StgTransition* am = add_stg_transition(prefix, "a-", a, SIGN_MINUS);
    StgTransition* td = add_stg_transition(prefix, "d", d, SIGN_TOGGLE);
    // Two output places make two conditions per event, and the next event consumes both, which
    // closes one diamond.
    StgEvent* last = add_stg_event(prefix, ap, {add_stg_condition(prefix, p)}, {p, q});
    StgEvent* first = last;
    for (int i = 0; i < 40; ++i)
        last = add_stg_event(prefix, td, {last->postset[0], last->postset[1]}, {p, q});
    StgEvent* end = add_stg_event(prefix, am, {last->postset[0], last->postset[1]}, {});
    Events preds, rivals;
    dummy_closure_neighbours(end, preds, rivals);
    // Neither list may hold repeats: first is reached over two conditions, and end is a consumer
    // of both conditions in its preset.
    EXPECT_EQ(preds, Events{first});
    EXPECT_EQ(rivals, Events{end});
}

TEST(PrefixRecords, SortArcs)
{
    StgPrefix prefix;
    Signal* a = add_signal(prefix, "a", SIGNAL_OUTPUT);
    StgPlace* p = add_stg_place(prefix, "p");
    StgTransition* t = add_stg_transition(prefix, "a+", a, SIGN_PLUS);
    StgCondition* c[3] = {add_stg_condition(prefix, p), add_stg_condition(prefix, p),
                          add_stg_condition(prefix, p)};
    // Created without arcs, so that the connects below fix the order: e0's preset starts as c2,
    // c0, while e1's is sorted already.
    StgEvent* e0 = add_stg_event(prefix, t, {}, {});
    StgEvent* e1 = add_stg_event(prefix, t, {}, {});
    connect_condition_to_event(c[2], e0);
    connect_condition_to_event(c[0], e0);
    connect_condition_to_event(c[0], e1);
    connect_condition_to_event(c[2], e1);
    // The connects left e0 before e1, which is sorted, so the swap gives the consumer sort
    // something to do.
    std::swap(c[0]->consumers.items[0], c[0]->consumers.items[1]);  // e1, e0
    sort_event_arcs(prefix);
    sort_condition_consumers(prefix);
    for (StgEvent* e : {e0, e1}) {
        EXPECT_EQ(e->preset[0], c[0]);
        EXPECT_EQ(e->preset[1], c[2]);
    }
    EXPECT_EQ(c[0]->consumers[0], e0);
    EXPECT_EQ(c[0]->consumers[1], e1);
    EXPECT_EQ(condition_place(c[1]), p);
}

TEST(PrefixRecords, SignalAndNameHelpers)
{
    StgNet net;
    Signal* ab = add_signal(net, "ab", SIGNAL_OUTPUT);
    Signal* abc = add_signal(net, "abc", SIGNAL_INPUT);
    // Without sort_signals the index is the order of adding, although abc is an input and would
    // sort first.
    EXPECT_EQ(ab->index, 0u);
    EXPECT_EQ(abc->index, 1u);
    EXPECT_EQ(abc->initial_value, VALUE_UNKNOWN);
    abc->initial_value = VALUE_1;

    auto& s = net.signals;
    EXPECT_EQ(*find_signal_by_name(s.begin(), s.end(), "abc"), abc);
    EXPECT_EQ(find_signal_by_name(s.begin(), s.end(), "a"), s.end());  // a prefix of both names
    EXPECT_EQ(find_signal_by_name(s.begin(), s.end(), "abcd"), s.end());

    std::vector<Signal*> copies;
    copy_signals(s, copies);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_NE(copies[1], abc);
    EXPECT_EQ(copies[1]->index, 1u);
    EXPECT_EQ(copies[1]->name, "abc");
    EXPECT_EQ(copies[1]->kind, SIGNAL_INPUT);
    EXPECT_EQ(copies[1]->initial_value, VALUE_1);
    // copy_signals makes new records that the caller has to delete.
    for (Signal* c : copies)
        delete c;

    std::vector<Signal> named = {Signal("abc", SIGNAL_INPUT), Signal("abcde", SIGNAL_INPUT),
                                 Signal("vwxyz", SIGNAL_INPUT)};
    std::vector<Signal*> ptrs = {&named[0], &named[1], &named[2]};
    // abcde and vwxyz both have five characters and the first of them wins; an empty range returns
    // its own end.
    EXPECT_EQ(longest_name(ptrs.begin(), ptrs.end()), ptrs.begin() + 1);
    EXPECT_EQ(longest_name(ptrs.begin(), ptrs.begin()), ptrs.begin());
}

}  // namespace
