// The transition concurrency relation against concurrency of events decided
// from local configurations.
#include <gtest/gtest.h>

#include <set>

#include "model/configuration.h"
#include "net_behaviour.h"
#include "resolve/transition_concurrency.h"

namespace {

// Two branches after a+, one a choice between c+ and d+, joined by a-.
const char* kBranches = R"(
a+: p0 -> p1 p2
b+: p1 -> p3
c+: p2 -> p4
d+: p2 -> p4
a-: p3 p4 -> p5
b-: p5 -> p0
)";

// Two independent cycles sharing nothing.
const char* kIndependent = R"(
x+: q0 -> q1
x-: q1 -> q0
y+: r0 -> r1
y-: r1 -> r0
marking: q0 r0
)";

// A plain linear scan, so the answer does not depend on the order of the vector.
bool in(const std::vector<StgEvent*>& sorted, const StgEvent* e)
{
    return std::find(sorted.begin(), sorted.end(), e) != sorted.end();
}

// Neither lies in the other's past and their pasts together consume no
// condition twice.
bool concurrent(StgEvent* e, StgEvent* f)
{
    std::vector<StgEvent*> pe = local_configuration(e);
    std::vector<StgEvent*> pf = local_configuration(f);
    // Either event lying in the other's local configuration means causal order, which rules out
    // concurrency before conflict is considered.
    if (in(pe, f) || in(pf, e))
        return false;
    std::set<const StgCondition*> consumed;
    // Merging both pasts in a set makes an event they share count once. Otherwise its own preset
    // would look as if it were consumed twice.
    std::set<const StgEvent*> all(pe.begin(), pe.end());
    all.insert(pf.begin(), pf.end());
    // A failed insert means two different events take the same condition, as c+ and d+ both do
    // with p2. That is conflict, so the two pasts cannot belong to one run.
    for (const StgEvent* x : all)
        for (const StgCondition* c : x->preset)
            if (!consumed.insert(c).second)
                return false;
    return true;
}

TEST(TransitionConcurrency, AgreesWithEventConcurrency)
{
    for (const char* text : {kBranches, kIndependent}) {
        std::string stg = text;
        // kIndependent carries its own marking line, while kBranches has none and gets a token on
        // p0 here.
        if (stg.find("marking") == std::string::npos)
            stg += "marking: p0\n";
        StgPrefix prefix = behaviour::unfold_text_stg(stg);
        std::unique_ptr<UndirectedGraph> graph = transition_concurrency_relation(prefix);
        ASSERT_EQ(graph->size(), prefix.transitions.size());
        std::set<std::pair<uint32_t, uint32_t>> expected;
        // The loops visit ordered pairs, so (i, j) and (j, i) both go in, matching the adjacency
        // lists, which are read from both ends. Several events may share a transition, and the set
        // folds their pairs into one.
        for (StgEvent* e : prefix.events)
            for (StgEvent* f : prefix.events)
                if (e != f && concurrent(e, f))
                    expected.insert({e->transition->index, f->transition->index});
        std::set<std::pair<uint32_t, uint32_t>> got;
        uint32_t listed = 0;
        for (uint32_t i = 0; i < graph->size(); ++i) {
            const UndirectedVertex* v = graph->vertex(i);
            // Vertex i has to stand for transition i, because the expected pairs are built from
            // transition indices.
            EXPECT_EQ(reinterpret_cast<StgTransition*>(v->payload), prefix.transitions[i]);
            for (size_t k = 0; k < v->adjacent.size(); ++k) {
                // Strictly rising indices also rule out a neighbour listed twice.
                if (k > 0) {
                    EXPECT_LT(v->adjacent[k - 1]->index, v->adjacent[k]->index);
                }
                EXPECT_NE(v->adjacent[k]->index, i);
                got.insert({i, v->adjacent[k]->index});
                ++listed;
            }
        }
        EXPECT_EQ(got, expected) << text;
        // An edge stands in the lists of both its ends, hence the factor two. The raw count of
        // entries is used because the set would hide duplicates.
        EXPECT_EQ(graph->edge_count() * 2, listed);
    }
}

TEST(TransitionConcurrency, OrderedOrConflictingTransitionsAreNotAdjacent)
{
    StgPrefix prefix = behaviour::unfold_text_stg(std::string(kBranches) + "marking: p0\n");
    std::unique_ptr<UndirectedGraph> graph = transition_concurrency_relation(prefix);
    auto adjacent = [&](const char* a, const char* b) {
        // Only the list of a is searched, so the order of the arguments picks the end that is
        // tested.
        const UndirectedVertex* v = graph->vertex(behaviour::transition(prefix, a)->index);
        uint32_t w = behaviour::transition(prefix, b)->index;
        return std::any_of(v->adjacent.begin(), v->adjacent.end(),
                           [w](const UndirectedVertex* x) { return x->index == w; });
    };
    EXPECT_TRUE(adjacent("b+", "c+"));
    EXPECT_TRUE(adjacent("d+", "b+"));
    EXPECT_FALSE(adjacent("c+", "d+"));  // conflict
    EXPECT_FALSE(adjacent("a+", "b+"));  // causality
    // a- fills p5, which b- empties, so the two are ordered.
    EXPECT_FALSE(adjacent("a-", "b-"));
}

}  // namespace
