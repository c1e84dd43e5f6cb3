// Re-unfolding after a concurrency reduction: the new place, its initial
// conditions, the numbering of the new prefix, and the same prefix whatever
// the number of threads.
#include <gtest/gtest.h>

#include <sstream>

#include "net_behaviour.h"
#include "reduction_stgs.h"
#include "resolve/reunfold.h"
#include "runtime/verbosity.h"

namespace {

using namespace reduction_stgs;

// Looks a place up by its full name and returns null if it is missing. Places made by a reduction
// are found this way because re-unfolding changes the prefix in place.
const StgPlace* place_named(const StgNet& net, const std::string& name)
{
    for (const StgPlace* p : net.places)
        if (p->name == name)
            return p;
    return nullptr;
}

// The whole prefix as text, by indices and names.
std::string prefix_text(const StgPrefix& prefix)
{
    // Objects are written by index, not by address, so prefixes in different memory give the same
    // text exactly when their contents and numbering agree.
    std::ostringstream out;
    for (const StgPlace* p : prefix.places)
        out << "P" << p->index << " " << p->name << " " << p->tokens << "\n";
    // A condition without a producer belongs to the initial marking and is written with -1.
    for (const StgCondition* c : prefix.conditions)
        out << "C" << c->index << " " << c->place->name << " "
            << (c->producer ? int(c->producer->index) : -1) << "\n";
    for (const StgEvent* e : prefix.events) {
        // The cut-off state and the correspondents are included, so a different choice of cut-offs
        // also shows up as a difference.
        out << "E" << e->index << " " << e->transition->name << " cut " << int(e->cutoff.state());
        for (const StgEvent* x : cutoff_correspondents(e->cutoff))
            out << " =" << x->index;
        for (const StgCondition* c : e->preset)
            out << " <" << c->index;
        for (const StgCondition* c : e->postset)
            out << " >" << c->index;
        out << "\n";
    }
    return out.str();
}

TEST(Reunfold, PlaceNameTokensAndNumbering)
{
    // A reduction with one source names its place after source and target, as in <a+,b+>; one with
    // several sources gets the name CR.
    const struct {
        const char* text;
        std::vector<const char*> sources;
        const char* target;
        bool marked;
        const char* name;
    } cases[] = {
        {kParallel, {"a+"}, "b+", false, "<a+,b+>"},
        {kParallel, {"b-"}, "a-", false, "<b-,a->"},
        {kChoice, {"u+", "v+"}, "t+", false, "CR"},
    };
    // Each STG is unfolded once and copied for every case, because the reduction rewrites the
    // prefix it is given.
    StgPrefix unfolded[2] = {behaviour::unfold_text_stg(kParallel),
                             behaviour::unfold_text_stg(kChoice)};
    for (const auto& c : cases) {
        StgPrefix prefix;
        // Comparing the text pointers is enough, since the cases hold the very pointers kParallel
        // and kChoice.
        prefix.copy_from(unfolded[c.text == kParallel ? 0 : 1]);
        ConcurrencyReduction r = reduction(prefix, c.sources, c.target, c.marked);
        ASSERT_TRUE(reunfold_after_concurrency_reduction(r, prefix, unfold_test::options(1)));
        const StgPlace* place = place_named(prefix, c.name);
        ASSERT_NE(place, nullptr) << c.name;
        // The place takes an arc from each source and has the target as its one consumer.
        EXPECT_EQ(place->preset.size, c.sources.size());
        ASSERT_EQ(place->postset.size, 1u);
        EXPECT_EQ(place->postset[0]->name, c.target);
        uint32_t initial = 0;
        // Initial conditions are those without a producer; an unmarked place must have none.
        for (const StgCondition* x : prefix.conditions)
            initial += x->place == place && x->producer == nullptr ? 1 : 0;
        EXPECT_EQ(initial, c.marked ? 1u : 0u);
        bool cutoff_seen = false;
        for (size_t i = 0; i < prefix.events.size(); ++i) {
            // Event indices must equal positions in the list after re-unfolding, with the cut-off
            // events forming one block at the end.
            EXPECT_EQ(prefix.events[i]->index, i);
            if (prefix.events[i]->cutoff.is_cutoff()) {
                cutoff_seen = true;
            } else {
                EXPECT_FALSE(cutoff_seen) << "cut-offs come last";
            }
        }
        // Without at least one cut-off, the ordering check in the loop would prove nothing.
        EXPECT_TRUE(cutoff_seen);
    }
}

TEST(Reunfold, MarkedPlaceHasOneInitialCondition)
{
    // b- feeds a+ of the next cycle: the place starts with the token of the
    // cycle before.
    StgPrefix prefix = behaviour::unfold_text_stg(kParallel);
    ConcurrencyReduction r = reduction(prefix, {"b-"}, "a+", true);
    ASSERT_TRUE(reunfold_after_concurrency_reduction(r, prefix, unfold_test::options(1)));
    const StgPlace* place = place_named(prefix, "<b-,a+>");
    ASSERT_NE(place, nullptr);
    // The token must appear both in the net and in the prefix: one token on the place and one
    // condition without a producer.
    EXPECT_EQ(place->tokens, 1u);
    uint32_t initial = 0;
    for (const StgCondition* x : prefix.conditions)
        initial += x->place == place && x->producer == nullptr ? 1 : 0;
    EXPECT_EQ(initial, 1u);
}

TEST(Reunfold, SecondPlaceOfTheSameNameIsMadeUnique)
{
    StgPrefix prefix = behaviour::unfold_text_stg(kChoice);
    // The verbosity is a global, so it is saved here and restored for the tests that follow.
    uint32_t saved = g_verbosity;
    g_verbosity = 2;
    testing::internal::CaptureStderr();
    // The first reduction runs at raised verbosity so that its progress lines can be compared; the
    // second runs quietly.
    ASSERT_TRUE(reunfold_after_concurrency_reduction(reduction(prefix, {"u+", "v+"}, "t+", false),
                                                     prefix, unfold_test::options(1)));
    std::string err = testing::internal::GetCapturedStderr();
    g_verbosity = saved;
    // The unfolder ends with its own line at this verbosity.
    EXPECT_EQ(err, "\n re-unfolding the STG\n The concurrency relation is abandoned\n");
    // The reduction is built anew from the transition names, because the prefix has been
    // re-unfolded since the first one was made.
    ASSERT_TRUE(reunfold_after_concurrency_reduction(reduction(prefix, {"u+", "v+"}, "t+", false),
                                                     prefix, unfold_test::options(1)));
    // The older place keeps its name and the newcomer gets the suffix: CR stays and CR/1 is added.
    EXPECT_NE(place_named(prefix, "CR"), nullptr);
    EXPECT_NE(place_named(prefix, "CR/1"), nullptr);
}

TEST(Reunfold, SamePrefixWhateverTheNumberOfThreads)
{
    std::string texts[2];
    const uint32_t threads[2] = {1, 8};
    StgPrefix unfolded = behaviour::unfold_text_stg(kParallel);
    for (int k = 0; k < 2; ++k) {
        StgPrefix prefix;
        // Both runs start from copies of one unfolding, so the number of threads is the only thing
        // that differs between them.
        prefix.copy_from(unfolded);
        ASSERT_TRUE(reunfold_after_concurrency_reduction(reduction(prefix, {"a+"}, "b+", false),
                                                         prefix, unfold_test::options(threads[k])));
        texts[k] = prefix_text(prefix);
    }
    EXPECT_EQ(texts[0], texts[1]);
}

// Two sources that both fire before the target put two tokens on the new
// place: the unfolder's error ends the program.
TEST(ReunfoldDeathTest, UnsafeResultEndsWithTheUnfoldersError)
{
    // The threadsafe style runs the test program afresh for the child process instead of
    // continuing from a bare fork, which matters when other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    StgPrefix prefix = behaviour::unfold_text_stg(kParallel);
    ConcurrencyReduction r = reduction(prefix, {"a-", "c+"}, "b-", false);
    // The call must end the process with code 2, and the message must name the new place, CR, as
    // the unsafe one.
    EXPECT_EXIT(reunfold_after_concurrency_reduction(r, prefix, unfold_test::options(1)),
                testing::ExitedWithCode(2), "the net is not safe, place CR; trace:");
}

}  // namespace
