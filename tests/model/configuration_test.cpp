/*
 * Checks the operations on configurations, which are lists of prefix events: causal closure,
 * grouping, removal of dummies, signal codes, final markings, enabled events and coding conflicts.
 * Closure and enabling are compared with slow but simple computations on random prefixes. The
 * other checks use small hand-built prefixes whose results can be worked out from the diagrams
 * above them. Events are compared in index order, which is creation order, so the order of the add
 * calls in these prefixes is part of the expected results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "model/configuration.h"
#include "stg_fixture.h"

namespace {

using fixture::add_stg_condition;
using fixture::add_stg_event;
using fixture::add_stg_place;
using fixture::add_stg_transition;
using Events = std::vector<StgEvent*>;

// Indices make a failed comparison print numbers instead of pointers, and they keep the order of
// the list, so a wrong order fails too.
std::vector<uint32_t> ids(const Events& events)
{
    std::vector<uint32_t> out;
    for (const StgEvent* e : events)
        out.push_back(e->index);
    return out;
}

// Causal closure by fixpoint over the producer relation.
std::set<uint32_t> brute_closure(const StgPrefix& prefix, const std::set<uint32_t>& seed)
{
    std::set<uint32_t> closure = seed;
    for (bool grew = true; grew;) {
        // The sweep below walks a copy because it inserts into the closure. Causes found in one
        // sweep are expanded in the next: for a chain e0, e1, e2 seeded with e2, the first sweep
        // adds e1, the second adds e0, and the third adds nothing and ends the loop.
        grew = false;
        for (uint32_t e : std::set<uint32_t>(closure))
            for (const StgCondition* c : prefix.events[e]->preset)
                if (c->producer && closure.insert(c->producer->index).second)
                    grew = true;
    }
    return closure;
}

TEST(Configuration, CausalClosureMatchesFixpoint)
{
    // The generator is seeded with the loop variable, so a failing case comes back on the next
    // run.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        fixture::RandomPrefix f(seed, 25, true);
        const StgPrefix& prefix = f.prefix;
        std::mt19937 rng(seed);
        for (int round = 0; round < 10; ++round) {
            Events events;
            std::set<uint32_t> seed_ids;
            // Takes 0 to 3 seeds, so rounds 0, 4 and 8 check that the closure of nothing is empty.
            for (int k = 0; k < round % 4; ++k) {
                StgEvent* e = prefix.events[rng() % prefix.events.size()];
                events.push_back(e);  // repetitions allowed
                seed_ids.insert(e->index);
            }
            const std::set<uint32_t> expected = brute_closure(prefix, seed_ids);
            // The call extends events in place to the sorted closure and also returns its members
            // as a set. The expected closure is therefore computed from seed_ids, which the call
            // does not touch.
            const auto set = causal_closure(events);
            EXPECT_EQ(ids(events), std::vector<uint32_t>(expected.begin(), expected.end()));
            // Equal sizes, together with the membership test below, show that the returned set
            // holds exactly the events of the list.
            EXPECT_EQ(set.size(), events.size());
            for (StgEvent* e : events)
                EXPECT_TRUE(set.count(e));
        }
        for (StgEvent* e : prefix.events) {
            // The seed stays in the closure, so a local configuration is expected to contain the
            // event itself.
            const std::set<uint32_t> expected = brute_closure(prefix, {e->index});
            EXPECT_EQ(ids(local_configuration(e)),
                      std::vector<uint32_t>(expected.begin(), expected.end()));
        }
    }
}

TEST(Configuration, SortedNodesIntersect)
{
    // The prefix merely supplies six or more events to point at; how they are connected plays no
    // part.
    fixture::RandomPrefix f(3, 6, false);
    const Events& e = f.prefix.events;
    // Both ranges must be sorted, so the lists are written in index order. In the fourth row 0 and
    // 1 have no partner and the common event 3 comes last, so a search that gives up at the first
    // mismatch would fail.
    const struct {
        Events a, b;
        bool expected;
    } cases[] = {{{}, {}, false},
                 {{e[0]}, {}, false},
                 {{e[0], e[2]}, {e[1], e[3]}, false},
                 {{e[0], e[3]}, {e[1], e[3]}, true},
                 {{e[5]}, {e[0], e[5]}, true}};
    for (const auto& c : cases) {
        // Intersection is symmetric, so each pair is tried both ways round, which also puts the
        // empty list on either side.
        EXPECT_EQ(sorted_nodes_intersect(c.a.begin(), c.a.end(), c.b.begin(), c.b.end()),
                  c.expected);
        EXPECT_EQ(sorted_nodes_intersect(c.b.begin(), c.b.end(), c.a.begin(), c.a.end()),
                  c.expected);
    }
}

// Hand-built STG prefix with dummies:
//   c0(p0) -e0:a+-> c1(p1), c2(p2)
//   c1 -e1:d-> c3(p3);  c3 -e2:b+-> c4(p4);  c3 -e3:c+-> c5(p5)  (e2, e3 conflict)
//   c2 -e4:d/1-> c6(p6);  c6 -e5:a--> c7(p0)
//   c8(p7) initial, consumed by e6:b- (cut-off, initial)
struct DummyPrefix {
    StgPrefix prefix;
    // Events in creation order, so e[0] to e[6] are e0 to e6 of the diagram.
    Events e;
    DummyPrefix()
    {
        Signal* a = add_signal(prefix, "a", SIGNAL_OUTPUT);
        Signal* b = add_signal(prefix, "b", SIGNAL_INPUT);
        Signal* c = add_signal(prefix, "c", SIGNAL_INTERNAL);
        Signal* d = add_signal(prefix, "d", SIGNAL_DUMMY);
        // Sorting gives b, a, c, d: input, output, internal, dummy. Signal codes and the lists by
        // signal below are indexed in this order, not in the order of the calls above.
        prefix.sort_signals();
        std::vector<StgPlace*> p;
        for (int i = 0; i < 8; ++i)
            p.push_back(add_stg_place(prefix, fixture::numbered("p", i)));
        // The order of these seven calls fixes the transition indices used below: b- is 3 and d is
        // 5.
        StgTransition* ap = add_stg_transition(prefix, "a+", a, SIGN_PLUS);
        StgTransition* am = add_stg_transition(prefix, "a-", a, SIGN_MINUS);
        StgTransition* bp = add_stg_transition(prefix, "b+", b, SIGN_PLUS);
        StgTransition* bm = add_stg_transition(prefix, "b-", b, SIGN_MINUS);
        StgTransition* cp = add_stg_transition(prefix, "c+", c, SIGN_PLUS);
        StgTransition* dd = add_stg_transition(prefix, "d", d, SIGN_TOGGLE);
        StgTransition* d1 = add_stg_transition(prefix, "d/1", d, SIGN_TOGGLE);
        // The two initial conditions are created before any event, so c8 is the second condition
        // made; the numbers in the diagram are labels, not indices.
        StgCondition* c0 = add_stg_condition(prefix, p[0]);
        StgCondition* c8 = add_stg_condition(prefix, p[7]);
        e.push_back(add_stg_event(prefix, ap, {c0}, {p[1], p[2]}));
        // An event can consume only what exists already, so each cause is added before its
        // effects. postset[0] of e0 is the condition on p1 and postset[1] the one on p2, as in the
        // place list of e0.
        e.push_back(add_stg_event(prefix, dd, {e[0]->postset[0]}, {p[3]}));
        e.push_back(add_stg_event(prefix, bp, {e[1]->postset[0]}, {p[4]}));
        e.push_back(add_stg_event(prefix, cp, {e[1]->postset[0]}, {p[5]}));
        e.push_back(add_stg_event(prefix, d1, {e[0]->postset[1]}, {p[6]}));
        e.push_back(add_stg_event(prefix, am, {e[4]->postset[0]}, {p[0]}));
        e.push_back(add_stg_event(prefix, bm, {c8}, {}));
        set_cutoff_initial(e[6]->cutoff);
    }
};

TEST(Configuration, FollowingEventsAndGroupings)
{
    DummyPrefix f;
    const Events& e = f.e;
    EXPECT_EQ(following_events(e[0]), (Events{e[1], e[4]}));
    // Both consumers of c3 are returned although they are in conflict: following means causally
    // next, not jointly possible.
    EXPECT_EQ(following_events(e[1]), (Events{e[2], e[3]}));
    EXPECT_TRUE(following_events(e[2]).empty());

    const auto by_signal = events_by_signal(f.prefix, false);
    ASSERT_EQ(by_signal.size(), 3u);  // b, a, c: no list for the dummy
    EXPECT_EQ(by_signal[0], (Events{e[2]}));
    EXPECT_EQ(by_signal[1], (Events{e[0], e[5]}));
    EXPECT_EQ(by_signal[2], (Events{e[3]}));
    // e6 has been missing from the list of b so far because it is a cut-off; the flag brings it
    // back after e2.
    EXPECT_EQ(events_by_signal(f.prefix, true)[0], (Events{e[2], e[6]}));

    const auto by_transition = events_by_transition(f.prefix, false);
    // Unlike the grouping by signal, this one has a list for each dummy transition too, hence
    // seven.
    ASSERT_EQ(by_transition.size(), 7u);
    EXPECT_TRUE(by_transition[3].empty());  // b-: its only event is a cut-off
    EXPECT_EQ(by_transition[5], (Events{e[1]}));
    EXPECT_EQ(events_by_transition(f.prefix, true)[3], (Events{e[6]}));
}

TEST(Configuration, DummyElimination)
{
    DummyPrefix f;
    const Events& e = f.e;
    // A dummy gives way to the nearest non-dummy events before it. In the second row e4 and e1
    // both lead back to e0, which appears once, and the result is sorted although the input is
    // not. In the fourth row nothing is a dummy, so the dummies that precede e3 and e5 are not
    // drawn in.
    const struct {
        Events replaced, expected;
    } replace_cases[] = {{{e[1]}, {e[0]}},
                         {{e[2], e[4], e[1]}, {e[0], e[2]}},
                         {{e[4], e[0]}, {e[0]}},
                         {{e[3], e[5]}, {e[3], e[5]}},
                         {{}, {}}};
    for (const auto& c : replace_cases) {
        Events events = c.replaced;
        replace_dummy_events_by_predecessors(events);
        EXPECT_EQ(events, c.expected);
    }
    // A dummy is dropped when no event of the list follows it. With e0, e1 and e4 both dummies are
    // maximal and both go; adding e5 behind e4 makes e4 necessary.
    const struct {
        Events events, expected;
    } remove_cases[] = {{{e[0], e[1]}, {e[0]}},                    // a+ then a trailing dummy
                        {{e[0], e[1], e[2]}, {e[0], e[1], e[2]}},  // the dummy leads to b+
                        {{e[0], e[1], e[4]}, {e[0]}},
                        {{e[0], e[4], e[5]}, {e[0], e[4], e[5]}},
                        {{e[1]}, {}}};
    for (const auto& c : remove_cases) {
        Events events = c.events;
        remove_maximal_dummy_events(events);
        EXPECT_EQ(events, c.expected);
    }
}

// Remove one dummy from a chain d1 -> d2 of dummies after e1: both go.
TEST(Configuration, RemovingAMaximalDummyExposesItsDummyCause)
{
    StgPrefix prefix;
    Signal* a = add_signal(prefix, "a", SIGNAL_OUTPUT);
    Signal* d = add_signal(prefix, "d", SIGNAL_DUMMY);
    prefix.sort_signals();
    StgPlace* p = add_stg_place(prefix, "p");
    StgTransition* ta = add_stg_transition(prefix, "a+", a, SIGN_PLUS);
    StgTransition* td = add_stg_transition(prefix, "d", d, SIGN_TOGGLE);
    // One place serves for every condition, since the result depends on causality alone and no
    // marking is computed here.
    StgEvent* e1 = add_stg_event(prefix, ta, {add_stg_condition(prefix, p)}, {p});
    StgEvent* d1 = add_stg_event(prefix, td, {e1->postset[0]}, {p});
    StgEvent* d2 = add_stg_event(prefix, td, {d1->postset[0]}, {p});
    Events events = {e1, d1, d2};
    // d2 goes first, and only then is d1 maximal. A single pass over the events that are maximal
    // at the start would leave e1 and d1.
    remove_maximal_dummy_events(events);
    EXPECT_EQ(events, Events{e1});
}

TEST(Configuration, SignalCodeAndFinalMarking)
{
    DummyPrefix f;
    const Events& e = f.e;
    // Causally closed and free of conflict: e3 is left out because it competes with e2 for c3.
    const Events config = {e[0], e[1], e[2], e[4], e[5]};
    const BitVector code = signal_code(f.prefix, config);
    EXPECT_EQ(code.bit_count, 3u);
    EXPECT_TRUE(code.test(0));   // b rose
    EXPECT_FALSE(code.test(1));  // a rose and fell
    EXPECT_FALSE(code.test(2));
    // The tokens end on p4 (from e2) and p0 (from e5), while c8 on p7 was never consumed. The
    // marking has to put p0 first although e5 comes after e2.
    const ConfigurationState state = configuration_state(f.prefix, config);
    std::vector<std::string> names;
    for (const StgPlace* p : state.marking)
        names.push_back(p->name);
    EXPECT_EQ(names, (std::vector<std::string>{"p0", "p4", "p7"}));  // sorted by place index
    EXPECT_EQ(state.code, code);
    EXPECT_EQ(format_event_labels(config), "a+, d, b+, d/1, a-");
    EXPECT_EQ(format_event_labels(Events{}), "");
}

TEST(ConfigurationDeathTest, UnsafeFinalMarkingEndsTheProgram)
{
    StgPrefix prefix;
    Signal* a = add_signal(prefix, "a", SIGNAL_OUTPUT);
    prefix.sort_signals();
    StgPlace* p = add_stg_place(prefix, "p");
    StgPlace* q = add_stg_place(prefix, "q");
    StgTransition* t = add_stg_transition(prefix, "a+", a, SIGN_PLUS);
    // Nothing consumes this condition, so once e has produced another one on p, the final cut
    // holds two conditions on the same place.
    add_stg_condition(prefix, p);
    StgEvent* e = add_stg_event(prefix, t, {add_stg_condition(prefix, q)}, {p});
    // The call ends the process, so it runs in a child. The expected output is a regular
    // expression, which is why the plus sign is escaped.
    EXPECT_EXIT(final_marking(prefix, Events{e}), testing::ExitedWithCode(2),
                "\nError: the net is not safe, place p; trace:\na\\+\n");
}

// Enabled after C, brute force on dummy-free prefixes: e is outside C and
// its whole preset lies in the final cut of C.
TEST(Configuration, EnabledEventsMatchTheCutWithoutDummies)
{
    for (unsigned seed = 1; seed <= 15; ++seed) {
        fixture::RandomPrefix f(seed, 20, false);
        const StgPrefix& prefix = f.prefix;
        std::mt19937 rng(seed * 7);
        for (int round = 0; round < 10; ++round) {
            // A configuration: the closure of one or two events, if conflict-free.
            Events config = {prefix.events[rng() % prefix.events.size()]};
            if (round % 2)
                config.push_back(prefix.events[rng() % prefix.events.size()]);
            // Round 0 covers the empty configuration, where the cut is the set of initial
            // conditions.
            if (round == 0)
                config.clear();
            causal_closure(config);
            // A causally closed set may still contain two consumers of one condition. The second
            // insertion then fails, and the sample is skipped because it is not a configuration.
            std::set<const StgCondition*> consumed;
            bool conflict = false;
            for (const StgEvent* e : config)
                for (const StgCondition* c : e->preset)
                    conflict |= !consumed.insert(c).second;
            if (conflict)
                continue;
            const auto cut_list = stg_configuration_cut(prefix, config);
            const std::set<const StgCondition*> cut(cut_list.begin(), cut_list.end());
            // Filled in the order of prefix.events, so it is already sorted the way the result is
            // expected to be.
            Events expected;
            for (StgEvent* e : prefix.events) {
                if (std::find(config.begin(), config.end(), e) != config.end())
                    continue;
                if (std::all_of(e->preset.begin(), e->preset.end(),
                                [&](const StgCondition* c) { return cut.count(c); }))
                    expected.push_back(e);
            }
            EXPECT_EQ(ids(enabled_events_after(prefix, config)), ids(expected))
                << seed << " " << round;
        }
    }
}

TEST(Configuration, EnabledEventsLookThroughDummies)
{
    DummyPrefix f;
    const Events& e = f.e;
    // Dummies are passed through but not reported: after e0 the dummies e1 and e4 can fire, yet
    // the list names what lies behind them. Visible events are not passed through, so from the
    // empty configuration e0 is listed and e2 is not.
    const struct {
        Events config, enabled;
    } cases[] = {
        {{}, {e[0], e[6]}},                  // b- (a cut-off) is not its own rival
        {{e[0]}, {e[2], e[3], e[5], e[6]}},  // b+, c+ through d; a- through d/1
        {{e[0], e[1], e[2]}, {e[5], e[6]}},  // c+ lost its condition to b+
        {{e[0], e[4], e[5]}, {e[2], e[3], e[6]}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(enabled_events_after(f.prefix, c.config), c.enabled);
    // Local signals: outputs and internals only, sorted by signal order.
    std::vector<std::string> names;
    // After e0 the events b+, c+, a- and b- are enabled. Dropping the input b leaves c and a,
    // which must come out as a, c although the event of c has the lower index.
    for (const Signal* s : enabled_local_signals(f.prefix, Events{e[0]}))
        names.push_back(s->name);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "c"}));
}

// c0(p0) -a+-> c1(p1) -a--> c2(back) with `back` p0 (followed by a cut-off
// a+) or p2; and a second branch c3(q) -b+-> c4(q2).
struct CodePrefix {
    StgPrefix prefix;
    Events e;
    explicit CodePrefix(bool back_to_p0)
    {
        Signal* a = add_signal(prefix, "a", SIGNAL_OUTPUT);
        Signal* b = add_signal(prefix, "b", SIGNAL_OUTPUT);
        prefix.sort_signals();
        StgPlace* p0 = add_stg_place(prefix, "p0");
        StgPlace* p1 = add_stg_place(prefix, "p1");
        StgPlace* p2 = add_stg_place(prefix, "p2");
        StgPlace* q = add_stg_place(prefix, "q");
        StgPlace* q2 = add_stg_place(prefix, "q2");
        StgTransition* ap = add_stg_transition(prefix, "a+", a, SIGN_PLUS);
        StgTransition* am = add_stg_transition(prefix, "a-", a, SIGN_MINUS);
        StgTransition* bp = add_stg_transition(prefix, "b+", b, SIGN_PLUS);
        StgCondition* c0 = add_stg_condition(prefix, p0);
        StgCondition* c3 = add_stg_condition(prefix, q);
        e.push_back(add_stg_event(prefix, ap, {c0}, {p1}));
        // The place chosen here decides whether a+ a- returns to the initial marking or ends in a
        // new one with the same code.
        e.push_back(add_stg_event(prefix, am, {e[0]->postset[0]}, {back_to_p0 ? p0 : p2}));
        // No configuration tested below contains this event, so b+ stays enabled in all of them
        // and the outcome of the CSC checks rests on signal a.
        e.push_back(add_stg_event(prefix, bp, {c3}, {q2}));
        if (back_to_p0) {  // a+ again, a cut-off against the initial marking
            // Enabling is read from events present in the prefix. Without this one, a would seem
            // disabled after a+ a-, and the checks would report a CSC conflict between two equal
            // markings.
            e.push_back(add_stg_event(prefix, ap, {e[1]->postset[0]}, {p1}));
            set_cutoff_initial(e[3]->cutoff);
        }
    }
};

TEST(Configuration, UscAndCscConflicts)
{
    CodePrefix same(true), differ(false);
    // a+ a- against nothing: equal codes; USC only when the markings differ.
    EXPECT_FALSE(is_usc_conflict(same.prefix, Events{same.e[0], same.e[1]}, Events{}));
    // The code is back at its start after a+ a-, but the token is on p2 instead of p0.
    EXPECT_TRUE(is_usc_conflict(differ.prefix, Events{differ.e[0], differ.e[1]}, Events{}));
    // Codes differ: never a conflict.
    EXPECT_FALSE(is_usc_conflict(differ.prefix, Events{differ.e[0]}, Events{}));
    // CSC: after a+ a- (back to p0) a+ is enabled again; after it in the
    // other prefix nothing of a is enabled.
    EXPECT_FALSE(is_csc_conflict(same.prefix, Events{same.e[0], same.e[1]}, Events{}));
    // Equal codes, but a+ is enabled at the start and no event of a is enabled with the token on
    // p2, so the next value of a cannot be told from the code.
    EXPECT_TRUE(is_csc_conflict(differ.prefix, Events{differ.e[0], differ.e[1]}, Events{}));
    EXPECT_FALSE(is_csc_conflict(differ.prefix, Events{differ.e[0]}, Events{}));
}

}  // namespace
