// The events around insertion instances on a small hand-built prefix.
#include <gtest/gtest.h>

#include <string>

#include "model/stg_fixture.h"
#include "resolve/instance_events.h"
#include "resolve/insertion_occurrence.h"

namespace {

using fixture::add_stg_condition;
using fixture::add_stg_event;

// e0 x+ (c0 -> c2), e1 y+ (c2 -> c3), e2 x+ (c3 -> c4), e3 dummy d
// (c1 -> c5), e4 y+ (c5 -> c6), e5 y+ (c3, in conflict with e2),
// e6 x+ (c4 -> c7), e7 y+ (c6 -> c8).
struct EventsPrefix {
    StgPrefix prefix;
    StgTransition *x, *y, *d;
    std::vector<StgEvent*> e;
    std::vector<StgCondition*> c;

    EventsPrefix()
    {
        Signal* sx = add_signal(prefix, "x", SIGNAL_OUTPUT);
        Signal* sy = add_signal(prefix, "y", SIGNAL_OUTPUT);
        Signal* sd = add_signal(prefix, "d", SIGNAL_DUMMY);
        prefix.sort_signals();
        std::vector<StgPlace*> p;
        for (int i = 0; i <= 6; ++i)
            p.push_back(fixture::add_stg_place(prefix, fixture::numbered("p", i)));
        x = fixture::add_stg_transition(prefix, "x+", sx, SIGN_PLUS);
        y = fixture::add_stg_transition(prefix, "y+", sy, SIGN_PLUS);
        d = fixture::add_stg_transition(prefix, "d", sd, SIGN_TOGGLE);
        connect_place_to_transition(p[0], x);
        connect_place_to_transition(p[1], x);
        connect_place_to_transition(p[3], x);
        connect_stg_transition_to_place(x, p[2]);
        connect_stg_transition_to_place(y, p[3]);
        add_stg_condition(prefix, p[0]);
        add_stg_condition(prefix, p[1]);
        auto event = [&](StgTransition* t, std::vector<StgCondition*> pre, StgPlace* post) {
            e.push_back(add_stg_event(prefix, t, pre, {post}));
        };
        auto& cs = prefix.conditions;
        event(x, {cs[0]}, p[2]);  // e0 -> c2
        event(y, {cs[2]}, p[3]);  // e1 -> c3
        event(x, {cs[3]}, p[2]);  // e2 -> c4
        event(d, {cs[1]}, p[4]);  // e3 -> c5
        event(y, {cs[5]}, p[5]);  // e4 -> c6
        event(y, {cs[3]}, p[6]);  // e5 -> c7
        event(x, {cs[4]}, p[2]);  // e6 -> c8
        event(y, {cs[6]}, p[6]);  // e7 -> c9
        c.assign(cs.begin(), cs.end());
    }
};

std::string indices(const std::vector<StgEvent*>& events)
{
    std::string out;
    for (const StgEvent* ev : events)
        out += "e" + std::to_string(ev->index) + " ";
    return out;
}

TEST(InstanceEvents, SourcesTargetsAndExtrasOfEveryKind)
{
    EventsPrefix f;
    const auto& places = f.prefix.places;
    SignalInsertion before0 = SignalInsertion::before(f.x, {places[0]});
    SignalInsertion before01 = SignalInsertion::before(f.x, {places[0], places[1]});
    SignalInsertion before3 = SignalInsertion::before(f.x, {places[3]});
    SignalInsertion after3 = SignalInsertion::after(f.y, {places[3]});
    SignalInsertion concurrent = SignalInsertion::concurrent(f.y, true, f.x);
    BitVector one(1);
    SignalInsertion general = SignalInsertion::general({f.y}, one, {f.x});
    SignalInsertion general_xy = SignalInsertion::general({f.d}, one, {f.x, f.y});

    auto instance = [](const SignalInsertion& k) {
        InsertionInstance i;
        i.kind = k.kind;
        i.insertion = &k;
        return i;
    };
    struct Case {
        InsertionInstance instance;
        const char* sources;
        const char* targets;
        const char* extras;
    };
    InsertionInstance initial = instance(before0);
    initial.conditions = {f.c[0]};
    InsertionInstance no_common = instance(before01);
    no_common.conditions = {f.c[0], f.c[1]};
    InsertionInstance produced = instance(before3);
    produced.conditions = {f.c[3]};
    InsertionInstance after = instance(after3);
    after.base_event = f.e[1];
    InsertionInstance initial_occurrence = instance(concurrent);
    InsertionInstance after_e1 = instance(concurrent);
    after_e1.base_event = f.e[1];
    InsertionInstance unrelated = instance(concurrent);
    unrelated.base_event = f.e[4];
    InsertionInstance collecting = instance(general);
    collecting.source_events = {f.e[1]};
    InsertionInstance on_tokens = instance(general_xy);
    const Case cases[] = {
        {initial, "", "e0 ", ""},
        {no_common, "", "", "e0 e3 "},
        {produced, "e1 ", "e2 ", "e5 "},
        {after, "e1 ", "e2 e5 ", ""},
        // The first x event has no other x event in its past.
        {initial_occurrence, "", "e0 ", ""},
        // e6 follows e1 only through the target e2.
        {after_e1, "e1 ", "e2 ", ""},
        {unrelated, "e4 ", "", ""},
        // e6 lies behind the target e2.
        {collecting, "e1 ", "e2 ", ""},
        // On initial tokens alone: the target events with no target event
        // in their past (e1 follows e0; e2, e6 and e7 follow others).
        {on_tokens, "", "e0 e4 ", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(indices(insertion_source_events(c.instance)), c.sources) << c.targets;
        EXPECT_EQ(indices(insertion_target_events(c.instance, f.prefix)), c.targets) << c.sources;
        EXPECT_EQ(indices(insertion_extra_nodes(c.instance)), c.extras) << c.targets;
    }
}

TEST(InstanceEvents, ReductionAdmissibleThroughDummyTargetsOnly)
{
    EventsPrefix f;
    SignalInsertion to_dummy = SignalInsertion::concurrent(f.y, true, f.d);
    InsertionInstance i;
    i.kind = INSERT_CONCURRENT;
    i.insertion = &to_dummy;  // targets: e3, the dummy
    EXPECT_TRUE(concurrency_reduction_admissible(i, f.e[3], f.prefix));
    EXPECT_TRUE(concurrency_reduction_admissible(i, f.e[4], f.prefix));   // right after e3
    EXPECT_FALSE(concurrency_reduction_admissible(i, f.e[7], f.prefix));  // e4 lies between
    EXPECT_FALSE(concurrency_reduction_admissible(i, f.e[1], f.prefix));  // not after e3

    SignalInsertion to_x = SignalInsertion::concurrent(f.y, true, f.x);
    i.insertion = &to_x;  // targets: e0, not a dummy
    EXPECT_TRUE(concurrency_reduction_admissible(i, f.e[0], f.prefix));
    EXPECT_FALSE(concurrency_reduction_admissible(i, f.e[1], f.prefix));
    i.base_event = f.e[4];  // no targets
    EXPECT_FALSE(concurrency_reduction_admissible(i, f.e[7], f.prefix));
}

TEST(InsertionOccurrence, CountsPerKind)
{
    EventsPrefix f;
    const auto& places = f.prefix.places;
    // C = {e0, e1, e2}: x twice, y once.
    std::vector<StgEvent*> configuration = {f.e[0], f.e[1], f.e[2]};
    std::unordered_set<const StgEvent*> members(configuration.begin(), configuration.end());
    std::vector<uint32_t> count = {2, 1, 0};
    BitVector none(1);
    struct Case {
        SignalInsertion insertion;
        uint32_t expected;
    } cases[] = {
        {SignalInsertion::before(f.x, {places[0]}), 2},
        {SignalInsertion::concurrent(f.y, false, f.x), 2},
        // y's last event e1 passed its p3 token on to e2: no correction.
        {SignalInsertion::after(f.y, {places[3]}), 1},
        // x's last event e2 has not passed its p2 token on.
        {SignalInsertion::after(f.x, {places[2]}), 1},
        {SignalInsertion::general({f.y}, none, {f.x, f.d}), 2},
        {SignalInsertion::general({f.x}, none, {}), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(insertion_occurrence_count(c.insertion, count, configuration, members),
                  c.expected);
    // Without an event of t nothing is subtracted.
    EXPECT_EQ(insertion_occurrence_count(SignalInsertion::after(f.d, {places[4]}), count,
                                         configuration, members),
              0u);
}

}  // namespace
