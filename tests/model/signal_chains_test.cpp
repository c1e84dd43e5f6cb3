#include <gtest/gtest.h>

#include <vector>

#include "model/signal_chains.h"
#include "stg_fixture.h"

namespace {

using fixture::add_stg_condition;
using fixture::add_stg_event;
using fixture::add_stg_place;
using fixture::add_stg_transition;
using Events = std::vector<StgEvent*>;

// a starts at 0, b at 1.
//   c0 -e0:a+-> c1 -e1:d-> c2 -e2:a--> c3 -e3:a+ (cut-off)
//   c1 -e4:a--> c4 -e5:a+-> c5          (e4 in conflict with e1)
//   c6 -e6:b--> c7                      (concurrent with all of a)
struct ChainsPrefix {
    StgPrefix prefix;
    Events e;
    ChainsPrefix()
    {
        Signal* a = add_signal(prefix, "a", SIGNAL_OUTPUT);
        Signal* b = add_signal(prefix, "b", SIGNAL_OUTPUT);
        Signal* d = add_signal(prefix, "d", SIGNAL_DUMMY);
        prefix.sort_signals();
        a->initial_value = VALUE_0;
        b->initial_value = VALUE_1;
        StgPlace* p = add_stg_place(prefix, "p");
        StgTransition* ap = add_stg_transition(prefix, "a+", a, SIGN_PLUS);
        StgTransition* am = add_stg_transition(prefix, "a-", a, SIGN_MINUS);
        StgTransition* bm = add_stg_transition(prefix, "b-", b, SIGN_MINUS);
        StgTransition* td = add_stg_transition(prefix, "d", d, SIGN_TOGGLE);
        StgCondition* c0 = add_stg_condition(prefix, p);
        StgCondition* c6 = add_stg_condition(prefix, p);
        e.push_back(add_stg_event(prefix, ap, {c0}, {p}));
        e.push_back(add_stg_event(prefix, td, {e[0]->postset[0]}, {p}));
        e.push_back(add_stg_event(prefix, am, {e[1]->postset[0]}, {p}));
        e.push_back(add_stg_event(prefix, ap, {e[2]->postset[0]}, {}));
        set_cutoff_initial(e[3]->cutoff);
        e.push_back(add_stg_event(prefix, am, {e[0]->postset[0]}, {p}));
        e.push_back(add_stg_event(prefix, ap, {e[4]->postset[0]}, {p}));
        e.push_back(add_stg_event(prefix, bm, {c6}, {p}));
    }
};

TEST(SignalChains, SameSignalPredecessors)
{
    ChainsPrefix f;
    const Events& e = f.e;
    EXPECT_EQ(same_signal_predecessors(f.prefix),
              (Events{nullptr, nullptr, e[0], e[2], e[0], e[4], nullptr}));
}

TEST(SignalChains, HighStretchesPerSignal)
{
    ChainsPrefix f;
    const Events& e = f.e;
    const SignalChains chains = group_events_into_signal_chains(f.prefix);
    ASSERT_EQ(chains.size(), 2u);
    // a: the stretch after e0 ends in e2 or e4; the one after e5 is open; the
    // cut-off e3 starts none.
    ASSERT_EQ(chains[0].size(), 2u);
    EXPECT_EQ(chains[0][0]->producer, e[0]);
    ASSERT_EQ(chains[0][0]->consumers.size, 2u);
    EXPECT_EQ(chains[0][0]->consumers[0], e[2]);
    EXPECT_EQ(chains[0][0]->consumers[1], e[4]);
    EXPECT_EQ(chains[0][1]->producer, e[5]);
    EXPECT_TRUE(chains[0][1]->consumers.empty());
    // b: one initial stretch ended by e6.
    ASSERT_EQ(chains[1].size(), 1u);
    EXPECT_EQ(chains[1][0]->producer, nullptr);
    EXPECT_EQ(chains[1][0]->index, kNoIndex);
    EXPECT_EQ(chains[1][0]->place, nullptr);
    ASSERT_EQ(chains[1][0]->consumers.size, 1u);
    EXPECT_EQ(chains[1][0]->consumers[0], e[6]);
}

TEST(SignalChainsDeathTest, FallingEdgeWithoutHighStretchEndsTheProgram)
{
    ChainsPrefix f;
    f.prefix.signals[1]->initial_value = VALUE_0;  // b- now has nothing to end
    EXPECT_EXIT(group_events_into_signal_chains(f.prefix), testing::ExitedWithCode(2),
                "\nError: the STG is inconsistent, signal b; trace:\nb-\n");
}

}  // namespace
