// The checks read only configurations whose maximal events are signal
// edges. Whenever the prefix's cut-offs leave out a state that such a
// configuration reaches in the net (found by explicit search), the checks
// warn that their result will not be reliable.
#include <gtest/gtest.h>

#include "check/conflict_core.h"
#include "generated_nets.h"
#include "nets.h"
#include "stg_builder.h"

using namespace unfold_test;

namespace {

struct HiddenCase {
    std::string name;
    std::string text;
    bool states_lost;  // what the explicit search shows
};

std::vector<HiddenCase> hidden_cases()
{
    std::vector<HiddenCase> cases = {
        // d2 after d1 reaches d1's state and is cut off: x+ after d1 is
        // concurrent to it, so d1 x+ always ends in d1.
        {"dummy_self_loop",
         "d1: p0 -> p1\n d2: p1 q0 -> p1 q0\n x+: q0 r0 -> q0 r1\n marking: p0 q0 r0", true},
        // r- reaches the state of the dummy shortcut and is cut off against
        // it: the state after r+ r- is then reached only through the dummy.
        {"shortcut",
         "go: p0 -> a0\n r+: a0 -> b0\n r-: b0 -> d0\n skip: a0 -> d0\n z+: d0 -> e0\n"
         " z-: e0 -> p0\n marking: p0",
         true},
        {"three_shortcuts", handshakes(3), true},
    };
    for (const NamedNet& n : small_nets())
        cases.push_back({n.name, n.text, false});
    return cases;
}

TEST(HiddenStates, EveryLostStateIsWarnedAbout)
{
    for (const HiddenCase& c : hidden_cases()) {
        auto net = build_stg(c.text);
        PrefixUnfolder u(*net, options(1));
        u.run();
        const std::set<State> seen = prefix_states(u).visible;
        const std::set<State> visible = visible_states(*net);
        EXPECT_TRUE(std::includes(visible.begin(), visible.end(), seen.begin(), seen.end()))
            << c.name;
        const bool lost = seen != visible;
        if (c.states_lost) {
            EXPECT_TRUE(lost) << c.name;
        }
        bool dummies = false;
        for (const StgTransition* t : net->transitions)
            dummies = dummies || t->signal->kind == SIGNAL_DUMMY;
        // holvar unfolds again keeping dummy chains whenever states are lost.
        EXPECT_TRUE(u.hides_states_after_dummies() || !lost) << c.name;
        StgPrefix prefix = u.take_prefix();
        const bool warned = dummy_cutoffs_make_checks_unreliable(prefix);
        EXPECT_TRUE(warned || !lost) << c.name;
        EXPECT_TRUE(dummies || !warned) << c.name;
    }
}

// Keeping dummy chains, the prefix shows every state that the checks read,
// and none of its cut-offs hides one.
TEST(HiddenStates, KeepingDummyChainsLosesNone)
{
    for (const HiddenCase& c : hidden_cases()) {
        auto net = build_stg(c.text);
        UnfolderOptions o = options(1);
        o.keep_dummy_chains = 1;
        PrefixUnfolder u(*net, o);
        u.run();
        EXPECT_EQ(prefix_states(u).visible, visible_states(*net)) << c.name;
        EXPECT_FALSE(u.hides_states_after_dummies()) << c.name;
    }
}

}  // namespace
