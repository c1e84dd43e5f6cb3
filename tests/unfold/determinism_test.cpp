// The prefix, numbering included, is the same for every thread count, every
// run, both possible-extension searches and both kinds of search tree.
#include <gtest/gtest.h>

#include "generated_nets.h"
#include "nets.h"
#include "stg_builder.h"
#include "unfold/prefix_unfolder.h"

using namespace unfold_test;

namespace {

std::vector<NamedNet> nets()
{
    // philosophers40: a first batch of 40 events with no producer and 80
    // transitions, so both are shared out in several pieces.
    return {{"philosophers5", philosophers(5)},       {"philosophers40", philosophers(40)},
            {"handshakes4", handshakes(4)},           {"counters_mutex", counters(2, 3, true)},
            {"three_way_join", small_nets()[9].text}, {"dummy_alternative", small_nets()[8].text},
            {"muller8", muller_pipeline(8)}};
}

class ThreadIndependence : public testing::TestWithParam<NamedNet> {};
// The same runs repeated more often.
class ThreadIndependenceSlow : public testing::TestWithParam<NamedNet> {};

// Unfolds with 2, 3 and 8 threads, `runs` times each, and compares the text
// with the single-threaded one.
void expect_same_text_for_thread_counts(const std::string& text, int runs)
{
    auto net = build_stg(text);
    const std::string base = unfold_text(*net, options(1));
    ASSERT_FALSE(base.empty());
    for (uint32_t threads : {2u, 3u, 8u})
        for (int rep = 0; rep < runs; ++rep)
            ASSERT_EQ(unfold_text(*net, options(threads)), base)
                << threads << " threads, run " << rep;
}

TEST_P(ThreadIndependence, SameTextForAllThreadCountsAndRuns)
{
    expect_same_text_for_thread_counts(GetParam().text, 4);
}

TEST_P(ThreadIndependenceSlow, SameTextForAllThreadCountsAndRuns)
{
    expect_same_text_for_thread_counts(GetParam().text, 20);
}

TEST_P(ThreadIndependence, SameTextForWalkerAbandonmentAndFlatTrees)
{
    auto net = build_stg(GetParam().text);
    const std::string base = unfold_text(*net, options(1));
    EXPECT_EQ(unfold_text(*net, options(1, 0)), base);
    EXPECT_EQ(unfold_text(*net, options(4, 0)), base);
    EXPECT_EQ(unfold_text(*net, options(3, 3)), base);
    EXPECT_EQ(unfold_text(*net, options(2, 40000, 1)), base);
    EXPECT_EQ(unfold_text(*net, options(8, 0, 1)), base);
}

// Collecting the phase times leaves the prefix as it is; the busiest thread
// of a phase run used no more CPU than all of them together.
TEST_P(ThreadIndependence, SameTextWhilePhaseTimesAreRecorded)
{
    auto net = build_stg(GetParam().text);
    const std::string base = unfold_text(*net, options(1));
    PrefixUnfolder u(*net, options(4));
    u.record_phase_times();
    u.run();
    EXPECT_EQ(format_prefix(u), base);
    const PhaseTimes& t = u.phase_times();
    EXPECT_EQ(t.pool[PhaseTimes::EXTENSIONS].runs, t.batches);
    EXPECT_EQ(t.pool[PhaseTimes::INITIAL_EXTENSIONS].runs, 1u);
    for (const PhaseTimes::Pool& p : t.pool) {
        EXPECT_GE(p.span, 0.0);
        EXPECT_LE(p.span, p.cpu + 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(Nets, ThreadIndependence, testing::ValuesIn(nets()),
                         [](const testing::TestParamInfo<NamedNet>& i) {
                             return std::string(i.param.name);
                         });
INSTANTIATE_TEST_SUITE_P(Nets, ThreadIndependenceSlow, testing::ValuesIn(nets()),
                         [](const testing::TestParamInfo<NamedNet>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
