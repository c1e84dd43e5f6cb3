// Candidate concurrency reductions: every valid one, applied to the STG,
// keeps it safe and deadlock-free (explicit state search); the validity
// check drops the records that strand the target and restores the cut-off
// marks.
#include <gtest/gtest.h>

#include "net_behaviour.h"
#include "reduction_stgs.h"
#include "resolve/candidate_reductions.h"
#include "resolve/reunfold.h"
#include "resolve/transformation_text.h"
#include "resolve/transition_concurrency.h"
#include "resolve_options.h"

namespace {

using namespace reduction_stgs;

// t+ concurrent with u+ and v+, which are concurrent with each other.
const char* kThreeWay = R"(
a+: p0 -> p1 p2 p3
u+: p1 -> p4
v+: p2 -> p5
t+: p3 -> p6
a-: p4 p5 p6 -> p8 p9 p10
u-: p8 -> p11
v-: p9 -> p12
t-: p10 -> p13
c+: p11 p12 p13 -> p14
c-: p14 -> p0
marking: p0
)";

// The reduction applied to a copy of the STG, without unfolding.
behaviour::Exploration explore_reduced(const StgPrefix& prefix, const ConcurrencyReduction& r)
{
    // The place is added to a copy, so the caller's prefix is unchanged and the next record starts
    // from the same STG. The record refers to transitions of the original, which is why it is
    // first translated into one for the copy.
    StgPrefix copy;
    copy.copy_from(prefix);
    ConcurrencyReduction same = same_in(r, copy);
    add_reduction_place(same, copy);
    return behaviour::explore(copy);
}

TEST(CandidateReductions, ValidReductionsKeepTheStgSafeAndDeadlockFree)
{
    for (const char* text : {kParallel, kThreeWay, kChoice}) {
        StgPrefix prefix = behaviour::unfold_text_stg(text);
        // The STG has to be free of deadlocks before any reduction; otherwise a deadlock found
        // below could not be blamed on the record.
        ASSERT_TRUE(behaviour::explore(prefix).deadlocks.empty());
        std::vector<ConcurrencyReduction> records =
            count_valid_reductions(prefix, resolve_options());
        EXPECT_FALSE(records.empty()) << text;
        for (size_t i = 0; i < records.size(); ++i) {
            // A strict comparison of neighbours shows both that the records are sorted and that no
            // two are equal.
            if (i > 0) {
                EXPECT_TRUE(ConcurrencyReduction::less(records[i - 1], records[i]));
            }
            behaviour::Exploration x = explore_reduced(prefix, records[i]);
            EXPECT_TRUE(x.safe) << reduction_to_string(records[i]);
            EXPECT_TRUE(x.deadlocks.empty()) << reduction_to_string(records[i]);
        }
    }
}

// Both u+ and v+ can be delayed behind each other in any order, so no record is expected to take
// the two together. The list then has exactly one record for each of them.
TEST(CandidateReductions, PairwiseConcurrentSourcesGiveSingleSources)
{
    StgPrefix prefix = behaviour::unfold_text_stg(kThreeWay);
    std::unique_ptr<UndirectedGraph> relation = transition_concurrency_relation(prefix);
    StgTransition* t = behaviour::transition(prefix, "t+");
    std::vector<ConcurrencyReduction> records = reductions_for_target(t, *relation, prefix);
    std::vector<std::string> texts;
    for (const ConcurrencyReduction& r : records) {
        EXPECT_EQ(r.target, t);
        EXPECT_EQ(r.sources.size(), 1u) << reduction_to_string(r);
        texts.push_back(reduction_to_string(r));
    }
    // The comparison is by text, so the texts are sorted and the order of the records does not
    // matter.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"u+ --> t+", "v+ --> t+"}));
}

// A target with no concurrent transition has to give an empty list.
TEST(CandidateReductions, TargetWithoutConcurrentTransitionsHasNone)
{
    StgPrefix prefix = behaviour::unfold_text_stg(kParallel);
    std::unique_ptr<UndirectedGraph> relation = transition_concurrency_relation(prefix);
    EXPECT_TRUE(
        reductions_for_target(behaviour::transition(prefix, "c+"), *relation, prefix).empty());
}

// A copy of one event's cut-off mark. The default comparison looks at the state, the pointer and
// the list element by element, so events are compared by identity and snapshots are comparable
// only within one prefix.
struct CutoffSnapshot {
    CutoffState state;
    const StgEvent* single;
    std::vector<StgEvent*> list;
    bool operator==(const CutoffSnapshot&) const = default;
};

std::vector<CutoffSnapshot> snapshot(const StgPrefix& prefix)
{
    std::vector<CutoffSnapshot> out;
    // A missing owned list is stored as an empty one, so the two compare equal.
    for (const StgEvent* e : prefix.events)
        out.push_back(
            {e->cutoff.state(), e->cutoff.single(),
             e->cutoff.owned_list() ? *e->cutoff.owned_list() : std::vector<StgEvent*>{}});
    return out;
}

TEST(CandidateReductions, ValidationDropsStrandingRecordsAndRestoresCutoffs)
{
    StgPrefix prefix = behaviour::unfold_text_stg(kChoice);
    std::vector<CutoffSnapshot> before = snapshot(prefix);
    // Without a cut-off event in the prefix, the comparison of the marks at the end would hold
    // trivially.
    ASSERT_TRUE(std::any_of(before.begin(), before.end(),
                            [](const CutoffSnapshot& s) { return s.state != CUTOFF_NONE; }));
    // u+ alone strands t+ whenever the v branch is taken; so does v- alone.
    std::vector<ConcurrencyReduction> records = {
        reduction(prefix, {"u+"}, "t+"), reduction(prefix, {"u+", "v+"}, "t+"),
        reduction(prefix, {"v-"}, "t+"), reduction(prefix, {"u-", "v-"}, "t+")};
    // The records go in sorted, so the check after validation shows that dropping some of them
    // keeps the order.
    std::sort(records.begin(), records.end(), ConcurrencyReduction::less);
    validate_reductions(records, prefix, resolve_options());
    std::vector<std::string> texts;
    for (const ConcurrencyReduction& r : records) {
        texts.push_back(reduction_to_string(r));
        EXPECT_TRUE(explore_reduced(prefix, r).deadlocks.empty()) << texts.back();
    }
    // Each survivor was just found free of deadlocks and the two single-source records are shown
    // below to deadlock, so the two left are those with sources u+, v+ and u-, v-.
    EXPECT_EQ(texts.size(), 2u);
    EXPECT_TRUE(std::is_sorted(records.begin(), records.end(), ConcurrencyReduction::less));
    EXPECT_TRUE(snapshot(prefix) == before);
    // The dropped ones really deadlock.
    EXPECT_FALSE(explore_reduced(prefix, reduction(prefix, {"u+"}, "t+")).deadlocks.empty());
    EXPECT_FALSE(explore_reduced(prefix, reduction(prefix, {"v-"}, "t+")).deadlocks.empty());
}

}  // namespace
