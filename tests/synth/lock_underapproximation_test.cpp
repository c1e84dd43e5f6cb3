// The lock underapproximation against the firing order of small STGs: a
// kept arc t -> u must alternate t, u, t, u in every run.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "model/stg_check.h"
#include "synth/decomposition_task_base.h"
#include "unfold/stg_builder.h"

namespace {

StgPrefix unfold_text(const char* text)
{
    std::unique_ptr<StgNet> net = unfold_test::build_stg(text);
    for (Signal* s : net->signals)
        s->initial_value = VALUE_0;
    PrefixUnfolder unfolder(*net, unfold_test::options(1));
    StgPrefix prefix = unfolder.run_all();
    EXPECT_TRUE(check_stg(prefix));
    return prefix;
}

std::set<std::pair<std::string, std::string>> arcs_of(const SccVertexList& graph)
{
    std::set<std::pair<std::string, std::string>> out;
    for (const auto& v : graph)
        for (const SccVertex* w : v->out_neighbours)
            out.insert({static_cast<StgTransition*>(v->payload)->name,
                        static_cast<StgTransition*>(w->payload)->name});
    return out;
}

TEST(LockUnderapproximation, RingKeepsEveryPairInFiringOrder)
{
    // One run: a+ b+ c+ a- b- c- a+ ...; c- is a cut-off against the initial
    // configuration with every count 1, so nothing is removed for it.
    StgPrefix prefix = unfold_text(R"(
a+: p0 -> p1
b+: p1 -> p2
c+: p2 -> p3
a-: p3 -> p4
b-: p4 -> p5
c-: p5 -> p0
marking: p0
)");
    const char* order[] = {"a+", "b+", "c+", "a-", "b-", "c-"};
    std::set<std::pair<std::string, std::string>> expected;
    for (int i = 0; i < 6; ++i)
        for (int j = i + 1; j < 6; ++j)
            expected.insert({order[i], order[j]});
    SccVertexList graph = build_lock_underapproximation(prefix);
    ASSERT_EQ(graph.size(), 6u);
    EXPECT_EQ(arcs_of(graph), expected);
}

TEST(LockUnderapproximation, ConcurrencyAndRepetitionBreakTheAlternation)
{
    // a+ then b+ and c+ concurrently, then a-; b+ and c+ race, so neither
    // order between them is kept.
    StgPrefix prefix = unfold_text(R"(
a+: p0 -> p1 p2
b+: p1 -> p3
c+: p2 -> p4
a-: p3 p4 -> p5
b-: p5 -> p6
c-: p6 -> p0
marking: p0
)");
    std::set<std::pair<std::string, std::string>> arcs =
        arcs_of(build_lock_underapproximation(prefix));
    EXPECT_FALSE(arcs.count({"b+", "c+"}));
    EXPECT_FALSE(arcs.count({"c+", "b+"}));
    EXPECT_TRUE(arcs.count({"a+", "b+"}));
    EXPECT_TRUE(arcs.count({"c+", "a-"}));
    EXPECT_FALSE(arcs.count({"a-", "a+"}));
}

TEST(LockUnderapproximation, WithoutEventsEveryPairStays)
{
    // Nothing is marked: no event, the matrix is never touched.
    StgPrefix prefix = unfold_text(R"(
a+: p0 -> p1
b+: p1 -> p0
marking:
)");
    ASSERT_TRUE(prefix.events.empty());
    std::set<std::pair<std::string, std::string>> expected{{"a+", "b+"}, {"b+", "a+"}};
    EXPECT_EQ(arcs_of(build_lock_underapproximation(prefix)), expected);
}

TEST(LockUnderapproximation, SingleTransitionHasNoArc)
{
    StgPrefix prefix = unfold_text(R"(
a~: p0 -> p0
marking: p0
)");
    SccVertexList graph = build_lock_underapproximation(prefix);
    ASSERT_EQ(graph.size(), 1u);
    EXPECT_TRUE(graph[0]->out_neighbours.empty());
    EXPECT_TRUE(graph[0]->in_neighbours.empty());
}

}  // namespace
