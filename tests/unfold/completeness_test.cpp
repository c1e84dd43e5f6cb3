// The prefix represents exactly the reachable states of the net, whichever
// search (relation or walker), tree kind and thread count built it.
#include <gtest/gtest.h>

#include "nets.h"
#include "stg_builder.h"

using namespace unfold_test;

namespace {

// Unfolds each small net in each mode and compares the states found in the prefix with those of an
// explicit search of the net. The same run then checks the cut-offs: no event may consume a
// condition that a cut-off produced, and a cut-off must reach the same state as its correspondent,
// which is not a cut-off itself.
struct Mode {
    const char* name;
    uint32_t threads, conc_rel_size, unoptimized;
};

const Mode kModes[] = {
    {"relation_1", 1, 40000, 0}, {"relation_4", 4, 40000, 0}, {"walker_1", 1, 0, 0},
    {"walker_4", 4, 0, 0},       {"abandoned_3", 3, 3, 0},    {"flat_trees", 2, 40000, 1},
};

class Completeness : public testing::TestWithParam<std::tuple<NamedNet, Mode>> {};

TEST_P(Completeness, StatesCutoffsAndPasts)
{
    const NamedNet& n = std::get<0>(GetParam());
    const Mode& m = std::get<1>(GetParam());
    auto net = build_stg(n.text);
    PrefixUnfolder u(*net, options(m.threads, m.conc_rel_size, m.unoptimized));
    u.run();
    PrefixStates ps = prefix_states(u);
    std::set<State> reachable = reachable_states(*net);
    EXPECT_EQ(ps.states, reachable);
    EXPECT_EQ(ps.all_states, reachable);
    for (const UnfoldEvent* e : u.events()) {
        for (const UnfoldCondition* c : e->preset) {
            const bool producer_cut_off = c->producer != nullptr && c->producer->is_cutoff();
            EXPECT_FALSE(producer_cut_off) << "e" << e->index;
        }
        if (!e->is_cutoff())
            continue;
        // The correspondent stays null for CUTOFF_INITIAL, and local_state() then takes null to
        // mean the initial state. The assertion below rules out other kinds, which would also end
        // up null here.
        const UnfoldEvent* corr = e->cutoff == CUTOFF_SINGLE ? e->correspondent : nullptr;
        ASSERT_TRUE(e->cutoff == CUTOFF_INITIAL || e->cutoff == CUTOFF_SINGLE);
        EXPECT_FALSE(corr != nullptr && corr->is_cutoff());
        EXPECT_EQ(local_state(u, e), local_state(u, corr)) << "e" << e->index;
    }
}

std::string case_name(const testing::TestParamInfo<Completeness::ParamType>& info)
{
    // GoogleTest accepts only letters, digits and underscores here and needs each name to be
    // unique, which restricts the names of nets and modes.
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Nets, Completeness,
                         testing::Combine(testing::ValuesIn(small_nets()),
                                          testing::ValuesIn(kModes)),
                         case_name);

}  // namespace
