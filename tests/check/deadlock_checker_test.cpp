// The deadlock checkers against independent answers: every solution passes
// validate_solution, the methods and solvers agree, and on random occurrence
// nets the enumerated deadlocks are exactly those of an explicit search.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <variant>

#include "check/deadlock_checker.h"
#include "check_options.h"
#include "deadlock_solutions.h"
#include "runtime/exit_status.h"
#include "formats/pnml_input.h"
#include "occurrence_nets.h"

namespace {

struct Setting {
    int solver;
    int method;
};
const Setting kSettings[] = {{1, 1}, {1, 2}, {0, 1}, {0, 2}};

TEST(DeadlockChecker, RandomOccurrenceNetsMatchExplicitSearch)
{
    g_exit_status = STATUS_OK;
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        PnPrefix prefix;
        make_random_occurrence_net(prefix, seed);
        std::set<std::vector<uint32_t>> expected = explicit_deadlocks(prefix);
        for (const Setting& s : kSettings) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " solver " + std::to_string(s.solver) +
                         " method " + std::to_string(s.method));
            PnPrefixDeadlockChecker one(prefix, check_options(s.solver, s.method));
            EXPECT_EQ(!run_and_validate(one).empty(), !expected.empty());

            PnPrefixDeadlockChecker all(prefix, check_options(s.solver, s.method, -1));
            EXPECT_EQ(run_and_validate(all), expected);
            EXPECT_EQ(all.solutions().size(), expected.size());
        }
    }
}

TEST(DeadlockChecker, ValidationRejectsWrongTraces)
{
    g_exit_status = STATUS_OK;
    PnPrefix prefix;
    add_identity_condition(prefix, true);
    add_identity_event(prefix, {prefix.conditions[0]}, 1);
    add_identity_event(prefix, {prefix.conditions[1]}, 0);
    PnPrefixDeadlockChecker checker(prefix, check_options(1, 2));
    struct Case {
        std::vector<uint32_t> events;
        bool valid;
    };
    // Firing e1 first finds its preset empty; stopping after e0 leaves e1
    // enabled; e0 then e1 is a real deadlock.
    const Case cases[] = {{{1}, false}, {{0}, false}, {{0, 1}, true}, {{0, 0}, false}};
    for (const Case& c : cases) {
        Solution solution(false);
        solution.traces.emplace_back();
        for (uint32_t e : c.events)
            solution.traces[0].push_back(trace_step(prefix.events[e]));
        testing::internal::CaptureStderr();
        EXPECT_EQ(checker.validate_solution(solution), c.valid);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.empty(), c.valid) << err;
    }
    g_exit_status = STATUS_OK;
}

struct FixtureCase {
    const char* file;
    bool deadlock;
    const char* trace;  // transition names of the first solution
};

template <class Prefix, class Checker>
void check_fixture(const FixtureCase& c, LoadedInput& input)
{
    for (const Setting& s : kSettings) {
        SCOPED_TRACE(std::string(c.file) + " solver " + std::to_string(s.solver) + " method " +
                     std::to_string(s.method));
        testing::internal::CaptureStderr();
        Checker checker(std::get<Prefix>(input), check_options(s.solver, s.method));
        bool found = !run_and_validate(checker).empty();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(found, c.deadlock);
        if (!found)
            continue;
        std::string names;
        for (const TraceStep& step : checker.solutions().items[0]->traces[0])
            names += (names.empty() ? "" : ", ") + *step.transition;
        EXPECT_EQ(names, c.trace);
    }
}

TEST(DeadlockChecker, Fixtures)
{
    const FixtureCase cases[] = {
        {"deadlock/chain.pnml", true, "t1"},
        {"deadlock/selfloop.pnml", false, ""},
        {"pnml/cycle4.pnml", false, ""},
        // No no-maximal-dummy rule under -D: the run may end with the dummy.
        {"deadlock/dummy_tail.pnml", true, "a+, d"},
        // Nothing is enabled initially: the empty configuration is a deadlock.
        {"deadlock/no_events.pnml", true, ""},
        // An event with a cut-off producer gets no method-1 clause; a clause
        // over its other producers would hide this deadlock.
        {"deadlock/cutoff_producer.pnml", true, "g"},
    };
    g_exit_status = STATUS_OK;
    for (const FixtureCase& c : cases) {
        testing::internal::CaptureStdout();
        LoadedInputPtr input = read_pnml_for_deadlock(std::string(KX_TEST_DATA_DIR) + "/" + c.file);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(input) << c.file;
        if (std::holds_alternative<PnPrefix>(*input))
            check_fixture<PnPrefix, PnPrefixDeadlockChecker>(c, *input);
        else
            check_fixture<StgPrefix, StgDeadlockChecker>(c, *input);
    }
}

}  // namespace
