// The resolution loop stops when a step changes nothing and at its step
// limit, with a warning and without writing the final files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/stg_check.h"
#include "cycle_stgs.h"
#include "net_behaviour.h"
#include "resolve/core_progress.h"
#include "resolve/encoding_resolution_task.h"
#include "resolve_options.h"
#include "runtime/exit_status.h"
#include "unfold/stg_builder.h"
#include "written_stgs.h"

namespace {

namespace fs = std::filesystem;

// Four outputs in a ring: two insertions resolve it.
const char* kRing = R"(
x1+: p0 -> p1
x1-: p1 -> p2
x2+: p2 -> p3
x2-: p3 -> p4
x3+: p4 -> p5
x3-: p5 -> p6
x4+: p6 -> p7
x4-: p7 -> p0
marking: p0
)";

// Applies nothing.
class StandStillTask : public EncodingResolutionTask {
public:
    using EncodingResolutionTask::EncodingResolutionTask;
    void apply_transformation(const ResolutionSolution&) override { ++applied; }
    int applied = 0;
};

// Runs in a scratch directory, which must stay empty.
struct InScratchDirectory {
    fs::path dir;
    fs::path saved = fs::current_path();
    InScratchDirectory()
    {
        std::string pattern = (fs::temp_directory_path() / "kx_loop_XXXXXX").string();
        dir = mkdtemp(pattern.data());
        fs::current_path(dir);
    }
    ~InScratchDirectory()
    {
        fs::current_path(saved);
        expect_written_stgs_readable(dir);
        fs::remove_all(dir);
    }
    bool empty() const { return fs::is_empty(dir); }
};

struct LoopRun {
    bool result = false;
    std::string out, err;
};

template <class Task>
LoopRun run_loop(Task& task)
{
    LoopRun run;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    run.result = task.run();
    run.err = testing::internal::GetCapturedStderr();
    run.out = testing::internal::GetCapturedStdout();
    return run;
}

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

Options loop_options()
{
    Options options = resolve_options();
    options.min_cost = true;
    return options;
}

TEST(ResolutionLoop, AStepThatChangesNothingStops)
{
    InScratchDirectory scratch;
    g_exit_status = STATUS_OK;
    StgPrefix prefix = behaviour::unfold_checked_stg(kRing);
    StandStillTask task(prefix, loop_options(), resolve_coefficients());
    const LoopRun run = run_loop(task);
    EXPECT_FALSE(run.result);
    EXPECT_EQ(task.applied, 1);
    EXPECT_EQ(occurrences(run.out, "\nSOLUTION 0:\n"), 1u) << run.out;
    EXPECT_NE(run.err.find(
                  "\nWarning: a transformation left the STG unchanged; the resolution stopped\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("\nWarning: failed to resolve some of the encoding conflicts\n"),
              std::string::npos);
    EXPECT_TRUE(task.solutions().empty());
    EXPECT_EQ(task.negative_message().rfind("cannot make further progress", 0), 0u);
    EXPECT_EQ(g_exit_status, STATUS_WARNING);
    EXPECT_TRUE(scratch.empty());
}

TEST(ResolutionLoop, TheStepLimitStopsAndTheFullRunWritesTheResult)
{
    for (uint32_t limit : {1u, kResolutionStepLimit}) {
        InScratchDirectory scratch;
        g_exit_status = STATUS_OK;
        StgPrefix prefix = behaviour::unfold_checked_stg(kRing);
        EncodingResolutionTask task(prefix, loop_options(), resolve_coefficients());
        task.set_step_limit(limit);
        const LoopRun run = run_loop(task);
        const bool stopped = limit == 1;
        EXPECT_EQ(run.result, !stopped) << limit;
        EXPECT_EQ(occurrences(run.out, "\nSOLUTION 0:\n"), stopped ? 1u : 2u) << run.out;
        EXPECT_EQ(task.inserted_signal_names().size(), stopped ? 1u : 2u);
        EXPECT_EQ(run.err.find("\nWarning: the resolution stopped at its limit of 1 steps\n") !=
                      std::string::npos,
                  stopped)
            << run.err;
        EXPECT_EQ(run.err.find("\nWarning: failed to resolve some of the encoding conflicts\n") !=
                      std::string::npos,
                  stopped);
        EXPECT_EQ(fs::exists("kelvix.g"), !stopped);
        EXPECT_EQ(fs::exists("kelvix.mci"), !stopped);
        EXPECT_TRUE(task.solutions().empty());
    }
}

StgTransition* transition_named(const StgNet& net, const char* name)
{
    for (StgTransition* t : net.transitions)
        if (t->name == name)
            return t;
    return nullptr;
}

StgPlace* place_named(const StgNet& net, const char* name)
{
    for (StgPlace* p : net.places)
        if (p->name == name)
            return p;
    return nullptr;
}

// After b+ on B1 and after b- on B0, the new event behind b- is pending
// after the cut-off a-: the prefix is unfolded afresh, so the cores, whose
// events are gone, are dropped and computed anew from the new prefix.
TEST(ResolutionLoop, CoresAreDroppedWhenAnInsertionReplacesThePrefix)
{
    g_exit_status = STATUS_OK;
    StgPrefix prefix = behaviour::unfold_checked_stg(cycle_stgs::kTwoRounds);
    EncodingResolutionTask task(prefix, loop_options(), resolve_coefficients());
    testing::internal::CaptureStdout();
    task.compute_cores();
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(task.cores().empty());
    ResolutionSolution solution(task.coefficients());
    solution.add_insertion(
        SignalInsertion::after(transition_named(prefix, "b+"), {place_named(prefix, "B1")}));
    solution.add_insertion(
        SignalInsertion::after(transition_named(prefix, "b-"), {place_named(prefix, "B0")}));
    task.apply_transformation(solution);
    EXPECT_EQ(task.prefix_replacement_count(), 1u);
    EXPECT_TRUE(task.cores().empty());
    testing::internal::CaptureStdout();
    task.compute_cores();
    testing::internal::GetCapturedStdout();
    for (const ConflictCore& core : task.cores())
        for (const StgEvent* e : core.difference)
            EXPECT_EQ(task.model().events[e->index], e);
}

TEST(ResolutionLoop, ThreeStepsWithoutFewerCoresStop)
{
    const struct {
        std::vector<size_t> counts;
        size_t stop;  // the step that stops (counts.size(): none)
        size_t least;
    } cases[] = {
        {{16, 22, 28, 34}, 3, 16},
        {{10, 11, 9, 7, 7, 7, 7}, 6, 7},
        // A new least starts the count again.
        {{5, 5, 5, 4, 6, 6, 3}, 7, 3},
        {{5, 6, 7, 4, 4, 4, 4}, 6, 4},
        // A count at the search's limit says nothing.
        {{50, 100, 100, 100, 100, 60}, 6, 50},
        {{50, 100, 100, 60, 70}, 5, 50},
        {{50, 100, 60, 70, 80}, 4, 50},
        {{3, 2, 1}, 3, 1},
    };
    for (const auto& c : cases) {
        CoreProgress progress;
        size_t stop = c.counts.size();
        for (size_t i = 0; i < c.counts.size() && stop == c.counts.size(); ++i)
            if (progress.stalled_at(c.counts[i], 100))
                stop = i;
        EXPECT_EQ(stop, c.stop) << c.counts.size() << " " << c.counts[0];
        EXPECT_EQ(progress.least(), c.least) << c.counts.size() << " " << c.counts[0];
    }
}

// At the core search's limit the conflicts that each step's choice left
// (its csc term) show the progress: a new least, or none left, is progress.
TEST(ResolutionLoop, AtTheLimitTheChoicesConflictsLeftDecide)
{
    const struct {
        std::vector<size_t> counts;
        std::vector<size_t> left;  // what each step's choice left
        size_t stop;               // the step that stops (counts.size(): none)
    } cases[] = {
        // 22 down to 0 while the cores stay at the limit: never stalled.
        {{100, 100, 100, 100, 100, 100, 100}, {22, 15, 9, 4, 0, 0, 0}, 7},
        {{100, 100, 100, 100, 100}, {22, 22, 23, 22, 22}, 4},
        {{100, 100, 100, 100, 100, 100}, {22, 22, 21, 22, 23, 24}, 6},
        // Below the limit the cores decide as before, whatever the choices left.
        {{100, 100, 100, 90, 90, 90}, {5, 6, 7, 1, 1, 1}, 6},
        {{100, 90, 90, 90, 90}, {5, 4, 3, 2, 1}, 4},
        {{100, 100, 100, 90, 80, 70}, {5, 6, 7, 9, 9, 9}, 6},
    };
    for (const auto& c : cases) {
        CoreProgress progress;
        size_t stop = c.counts.size();
        for (size_t i = 0; i < c.counts.size() && stop == c.counts.size(); ++i) {
            if (progress.stalled_at(c.counts[i], 100))
                stop = i;
            progress.chosen(c.left[i]);
        }
        EXPECT_EQ(stop, c.stop) << c.counts.size() << " " << c.left[1];
    }
}

}  // namespace
