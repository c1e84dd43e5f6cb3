// Locked signals and lock numbers against strict alternation decided by
// explicit state search, and the lock relation after a hypothetical
// reduction against the relation of the STG that really has the place.
#include <gtest/gtest.h>

#include "net_behaviour.h"
#include "reduction_stgs.h"
#include "resolve/reduction_instances.h"
#include "resolve/reunfold.h"
#include "resolve/signal_lock.h"
#include "resolve/transformation_text.h"
#include "runtime/verbosity.h"

namespace {

using namespace reduction_stgs;

// a and b in sequence, c after both.
const char* kSequence = R"(
a+: p0 -> p1
b+: p1 -> p2
a-: p2 -> p3
b-: p3 -> p4
c+: p4 -> p5
c-: p5 -> p0
marking: p0
)";

// b changes once per two changes of a.
const char* kTwice = R"(
a+: p0 -> p1
a-: p1 -> p2
b+: p2 -> p3
a+/1: p3 -> p4
a-/1: p4 -> p5
b-: p5 -> p0
marking: p0
)";

// Graph vertices are looked up by signal index, so a and b must be below the graph's size.
bool adjacent(const UndirectedGraph& g, uint32_t a, uint32_t b)
{
    const auto& list = g.vertex(a)->adjacent;
    return std::any_of(list.begin(), list.end(),
                       [b](const UndirectedVertex* v) { return v->index == b; });
}

void expect_relation_matches_alternation(StgPrefix& prefix, const char* label)
{
    // Null for the reduction and its instances asks for the relation of the STG as it stands.
    std::unique_ptr<UndirectedGraph> g = signal_lock_relation(prefix, nullptr, nullptr);
    // The graph has a vertex for each signal before dummies_begin, so dummies take no part in
    // locking.
    ASSERT_EQ(g->size(), prefix.dummies_begin);
    for (uint32_t a = 0; a < g->size(); ++a)
        for (uint32_t b = 0; b < g->size(); ++b) {
            // Each pair is visited in both orders, which also checks that the edges are symmetric.
            if (a == b)
                continue;
            // The expected answer comes from a state search that does not use the relation under
            // test. In kSequence a and b alternate as a+ b+ a- b-, but a changes twice between c-
            // and the next c+, so a and c are not locked.
            bool expected = behaviour::alternate(prefix, prefix.signals[a], prefix.signals[b]);
            EXPECT_EQ(adjacent(*g, a, b), expected)
                << label << ": " << prefix.signals[a]->name << " " << prefix.signals[b]->name;
        }
}

TEST(SignalLock, LockedExactlyWhenChangesAlternate)
{
    // The third net has both signals changing in strict order, yet a changes twice between two
    // changes of b, so order alone must not be taken for a lock.
    const struct {
        const char* label;
        const char* text;
    } cases[] = {{"sequence", kSequence}, {"parallel", kParallel}, {"twice", kTwice}};
    for (const auto& c : cases) {
        StgPrefix prefix = behaviour::unfold_text_stg(c.text);
        expect_relation_matches_alternation(prefix, c.label);
    }
}

TEST(SignalLock, LockNumberIsTotalWeightMinusLockedPairs)
{
    // Inputs only: total n(n-1)/2, each locked pair counts 1; with a and b
    // inputs and c an output the weights are 1, 2 and 2.
    const struct {
        const char* text;
        std::vector<std::string> inputs;
    } cases[] = {
        {kSequence, {"a", "b", "c"}},
        {kParallel, {"a", "b", "c"}},
        {kParallel, {"a", "b"}},
        {kSequence, {}},
    };
    for (const auto& c : cases) {
        // The choice of inputs changes only the pair weights here; the behaviour of the net stays
        // the same.
        StgPrefix prefix = behaviour::unfold_text_stg(c.text, c.inputs);
        uint32_t total = 0;
        uint32_t locked = 0;
        // Starting b at a + 1 counts each unordered pair once.
        for (uint32_t a = 0; a < prefix.dummies_begin; ++a)
            for (uint32_t b = a + 1; b < prefix.dummies_begin; ++b) {
                uint32_t w = lock_pair_weight(prefix.signals[a], prefix.signals[b]);
                total += w;
                if (behaviour::alternate(prefix, prefix.signals[a], prefix.signals[b]))
                    locked += w;
            }
        if (c.inputs.size() == 3) {
            // With three inputs each pair weighs 1 and there are 3*2/2 = 3 pairs. For kSequence
            // one of them, a with b, is locked, which leaves a lock number of 2.
            EXPECT_EQ(total, 3u);
        }
        EXPECT_EQ(lock_number(prefix, nullptr, nullptr), total - locked);
    }
}

TEST(SignalLock, VerboseLines)
{
    StgPrefix prefix = behaviour::unfold_text_stg(kSequence);
    uint32_t saved = g_verbosity;
    g_verbosity = 4;
    testing::internal::CaptureStderr();
    // The returned number is ignored; the call is made for the lines it prints at verbosity 4.
    lock_number(prefix, nullptr, nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    g_verbosity = saved;
    // An rfind limited to position 0 tests that the output begins with this heading.
    EXPECT_EQ(err.rfind("\nLocked signals of the STG:\n", 0), 0u) << err;
    EXPECT_NE(err.find(" {a,b}"), std::string::npos) << err;
    EXPECT_NE(err.find("\nLock/Unlock numbers: 4/8"), std::string::npos) << err;
}

// The relation computed for a reduction without re-unfolding equals the
// relation of the STG with the reduction's place; so does the one that
// starts from base marks kept from the earlier reductions.
TEST(SignalLock, HypotheticalReductionMatchesTheReducedStg)
{
    // Shared by all the reductions below: the first call starts from an empty object, the later
    // ones from what earlier calls left in it. That is valid because they all work on the same
    // prefix.
    LockBaseMarks kept;
    StgPrefix prefix = behaviour::unfold_text_stg(kParallel);
    const struct {
        std::vector<const char*> sources;
        const char* target;
        bool marked;
    } cases[] = {
        {{"a+"}, "b+", false}, {{"b+"}, "a+", false}, {{"a-"}, "b-", false}, {{"b-"}, "a-", false}};
    for (const auto& c : cases) {
        ConcurrencyReduction r = reduction(prefix, c.sources, c.target, c.marked);
        std::vector<const ConcurrencyReduction*> keys = {&r};
        // The result holds one instance list per key, in the order of the keys; there is one key,
        // so its list is at 0.
        ReductionInstanceList instances = compute_reduction_instances(keys, prefix)[0];
        std::unique_ptr<UndirectedGraph> predicted = signal_lock_relation(prefix, &r, &instances);
        // Computed a second time with the kept marks, so a mark left over from an earlier
        // reduction would show as a wrong edge.
        std::unique_ptr<UndirectedGraph> from_kept =
            signal_lock_relation(prefix, &r, &instances, &kept);

        // Work on a copy: prefix must stay unreduced for the remaining cases and for the kept
        // marks.
        StgPrefix reduced;
        reduced.copy_from(prefix);
        // The reduction points at transitions of prefix, so it has to be translated to those of
        // the copy before it can be applied there.
        ASSERT_TRUE(reunfold_after_concurrency_reduction(same_in(r, reduced), reduced,
                                                         unfold_test::options(1)));
        std::unique_ptr<UndirectedGraph> actual = signal_lock_relation(reduced, nullptr, nullptr);
        // Equal sizes are needed before comparing by index, since the loops use the same signal
        // numbers in both graphs.
        ASSERT_EQ(predicted->size(), actual->size());
        for (uint32_t a = 0; a < actual->size(); ++a)
            for (uint32_t b = 0; b < actual->size(); ++b)
                if (a != b) {
                    EXPECT_EQ(adjacent(*from_kept, a, b), adjacent(*actual, a, b))
                        << "kept marks, " << reduction_to_string(r) << ": "
                        << prefix.signals[a]->name << " " << prefix.signals[b]->name;
                    EXPECT_EQ(adjacent(*predicted, a, b), adjacent(*actual, a, b))
                        << reduction_to_string(r) << ": " << prefix.signals[a]->name << " "
                        << prefix.signals[b]->name;
                }
    }
}

}  // namespace
