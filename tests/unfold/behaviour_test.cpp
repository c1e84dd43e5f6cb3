// Messages, fatal reports, numbering of the finished prefix and the pool.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "runtime/exit_status.h"
#include "runtime/verbosity.h"
#include "generated_nets.h"
#include "nets.h"
#include "stg_builder.h"

using namespace unfold_test;

namespace {

// p0 -> t1 -> a, b; t2 and t3 both put a token on q; t6 joins them, t4
// would consume q.
const char kUnsafe[] =
    "t1: p0 -> a b\n t2: a -> q c\n t3: b -> q d\n t6: c d -> z\n t4: q z -> r\n marking: p0";
// Two concurrent producers of q and nothing that consumes it.
const char kDoubleProducer[] = "t1: p0 -> a b\n t2: a -> q\n t3: b -> q\n marking: p0";

// Body of the death tests, run in the child process. The unfolder is expected to end the process
// with status 2 itself; if it misses the unsafe place, run() returns and the exit with 0 makes the
// status check fail.
void unfold_and_exit(const char* text, uint32_t threads)
{
    auto net = build_stg(text);
    PrefixUnfolder u(*net, options(threads));
    u.run();
    std::exit(0);
}

TEST(UnfolderDeathTest, UnsafeNetIsReportedOnceWithTrace)
{
    // The threadsafe style starts the test binary afresh for the child instead of only forking,
    // which matters for code that starts worker threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (uint32_t threads : {1u, 8u}) {
        // The anchors span the whole of stderr, so a second report from another of the 8 threads
        // would fail the match. In the trace t1 marks a and b, then t2 and t3 each add a token to
        // q; t6 only turns c and d into z.
        EXPECT_EXIT(unfold_and_exit(kUnsafe, threads), testing::ExitedWithCode(2),
                    "^\nError: the net is not safe, place q; trace:\nt1, t2, t3, t6\n$")
            << threads;
        EXPECT_EXIT(unfold_and_exit(kDoubleProducer, threads), testing::ExitedWithCode(2),
                    "^\nError: the net is not safe, place q; trace:\nt1, t2, t3\n$")
            << threads;
    }
}

TEST(Unfolder, EmptyInitialMarkingWarnsTwice)
{
    // The status is global to the process, so it is cleared before the run and again at the end
    // for the tests that follow.
    g_exit_status.store(0);
    auto net = build_stg("a+: p0 -> p1\n a-: p1 -> p0\n marking:");
    PrefixUnfolder u(*net, options(2));
    // Capturing starts after the unfolder is built, so both warnings have to come from run_all().
    testing::internal::CaptureStderr();
    StgPrefix prefix = u.run_all();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "\nWarning: the initial marking is empty\n"
              "\nWarning: the prefix contains no non-cut-off events\n");
    EXPECT_EQ(g_exit_status.load(), 1u);
    EXPECT_TRUE(prefix.events.empty());
    EXPECT_TRUE(prefix.conditions.empty());
    g_exit_status.store(0);
}

TEST(Unfolder, AbandonedRelationIsAnnouncedOnceAtVerbosityTwo)
{
    auto net = build_stg(counters(2, 2, true));
    uint32_t saved = g_verbosity;
    const std::string marker = "\n The concurrency relation is abandoned\n";
    for (uint32_t limit : {3u, 40000u}) {
        g_verbosity = 2;
        testing::internal::CaptureStderr();
        {
            // The inner scope destroys the unfolder before the capture is read; with the limit
            // 40000 the message comes only from the destructor.
            PrefixUnfolder u(*net, options(3, limit));
            u.run();
        }
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, marker) << limit;  // at the limit, or when destroyed
        g_verbosity = 1;
        testing::internal::CaptureStderr();
        {
            PrefixUnfolder u(*net, options(3, limit));
            u.run();
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    g_verbosity = saved;
}

// Batches by local-configuration size, cut-offs last, initial conditions
// first in place order, sorted arcs, and every event after the producers of its preset.
TEST(Unfolder, NumberingOfTheFinishedPrefix)
{
    auto net = build_stg(counters(2, 2, true));
    PrefixUnfolder u(*net, options(4));
    StgPrefix p = u.run_all();
    // The loop below reads u.events() by the index of p.events, so a size mismatch has to stop the
    // test here.
    ASSERT_EQ(p.events.size(), u.events().size());
    bool cutoffs_started = false;
    uint32_t last_size = 0;
    for (size_t i = 0; i < p.events.size(); ++i) {
        const StgEvent* e = p.events[i];
        EXPECT_EQ(e->index, i);
        EXPECT_EQ(e->sign, SIGN_TOGGLE);
        if (e->cutoff.is_cutoff()) {
            cutoffs_started = true;
        } else {
            // Sizes are compared among the events that are not cut-offs; the cut-offs after them
            // may have any size.
            EXPECT_FALSE(cutoffs_started) << "event " << i << " after a cut-off";
            EXPECT_GE(u.events()[i]->local_size, last_size);
            last_size = u.events()[i]->local_size;
        }
        // Writing k + 1 < size keeps an empty preset from wrapping the unsigned size below zero.
        // The strict comparison also rules out duplicates.
        for (uint32_t k = 0; k + 1 < e->preset.size; ++k)
            EXPECT_LT(e->preset[k]->index, e->preset[k + 1]->index);
        for (uint32_t k = 0; k + 1 < e->postset.size; ++k)
            EXPECT_LT(e->postset[k]->index, e->postset[k + 1]->index);
        for (const StgCondition* c : e->preset) {
            EXPECT_TRUE(c->producer == nullptr || c->producer->index < e->index);
        }
        EXPECT_FALSE(e->cutoff.state() == CUTOFF_SINGLE && e->cutoff.single()->cutoff.is_cutoff());
    }
    // Without any cut-off in this net, the check that they come last would have passed without
    // testing anything.
    EXPECT_TRUE(cutoffs_started);
    uint32_t last_initial_place = 0;
    bool initial = true;
    for (size_t i = 0; i < p.conditions.size(); ++i) {
        const StgCondition* c = p.conditions[i];
        EXPECT_EQ(c->index, i);
        if (c->producer == nullptr) {
            EXPECT_TRUE(initial) << "initial condition " << i << " after a produced one";
            // The first condition is exempt because its place may have index 0, which is not
            // greater than the starting value 0.
            EXPECT_TRUE(i == 0 || c->place->index > last_initial_place);
            last_initial_place = c->place->index;
        } else {
            initial = false;
        }
        for (uint32_t k = 0; k + 1 < c->consumers.size; ++k)
            EXPECT_LT(c->consumers[k]->index, c->consumers[k + 1]->index);
    }
    // The prefix must hold transition objects of its own, not pointers into the net it was
    // unfolded from.
    for (size_t i = 0; i < p.transitions.size(); ++i)
        EXPECT_NE(p.transitions[i], net->transitions[i]);
}

TEST(Unfolder, NoCutoffsLeavesThemOut)
{
    auto net = build_stg(small_nets()[11].text);
    UnfolderOptions o = options(2);
    o.no_cutoffs = 1;
    PrefixUnfolder u(*net, o);
    u.run();
    // An empty prefix would let the loop below pass without checking an event.
    ASSERT_FALSE(u.events().empty());
    for (const UnfoldEvent* e : u.events())
        EXPECT_FALSE(e->is_cutoff());
}

TEST(UnfolderPool, LifecycleAndSize)
{
    EXPECT_EQ(clamp_thread_count(0), 1u);
    EXPECT_EQ(clamp_thread_count(6), 6u);
    EXPECT_LT(sizeof(PrefixUnfolder), 1u << 20);
    auto net = build_stg(small_nets()[0].text);
    {
        PrefixUnfolder never_run(*net, options(8));  // destruction joins idle workers
    }
    PrefixUnfolder u(*net, options(0));
    EXPECT_EQ(u.number_of_threads(), 1u);
    PrefixUnfolder v(*net, options(5));
    // Phases called on their own before run() must return and leave the pool fit for the full run
    // that follows.
    v.run_phase(PHASE_EXTENSIONS, 0);
    v.run_phase(PHASE_CONCURRENCY_ROWS, 0);
    v.run();
    EXPECT_FALSE(v.events().empty());
}

}  // namespace
