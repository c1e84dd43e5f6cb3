// The merged-process deadlock checkers against independent answers: on
// random merged processes (cycles, several producers, conflicts) the
// enumerated deadlocks are exactly those of an explicit search over safe
// runs, with eager and incremental acyclicity, both methods and both
// solvers; every solution passes validate_solution and its trace holds
// every event of its configuration. A cyclic model that comes back ends
// every search regime with an error.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <variant>

#include "check/merged_deadlock_checker.h"
#include "check_options.h"
#include "deadlock_solutions.h"
#include "runtime/exit_status.h"
#include "merged_deadlocks.h"

namespace {

// Gives the checkers of these tests one shared set of options, with backward conflict constraints
// switched on. By default a run looks for a single deadlock. The tests pass all_solutions = -1 for
// the whole set and min_cost = 1 for the minimum-cost search.
Options merged_options(int solver, int method, int incremental, int all_solutions = 0,
                       int min_cost = 0)
{
    Options options = check_options(solver, method, all_solutions);
    options.backward_conflict_constraints = true;
    options.incremental_acyclic_constraint = incremental;
    options.min_cost = min_cost;
    return options;
}

TEST(MergedDeadlockChecker, RandomProcessesMatchExplicitSearch)
{
    for (uint32_t seed = 1; seed <= 80; ++seed) {
        PnMergedProcess process;
        make_random_merged_process(process, seed);
        // Computed once per seed, since the reference answer depends on the process alone. The
        // eight combinations of solver, method and acyclicity mode below are all held to this one
        // set.
        std::set<std::vector<uint32_t>> expected = explicit_merged_deadlocks(process);
        for (int solver : {0, 1})
            for (int method : {1, 2})
                for (int incremental : {0, 1}) {
                    SCOPED_TRACE("seed " + std::to_string(seed) + " solver " +
                                 std::to_string(solver) + " method " + std::to_string(method) +
                                 " incremental " + std::to_string(incremental));
                    g_exit_status = STATUS_OK;
                    // One capture spans the three checkers of this combination and has to be
                    // closed before the next begins, as gtest allows one stderr capture at a time.
                    testing::internal::CaptureStderr();
                    PnMergedDeadlockChecker one(process,
                                                merged_options(solver, method, incremental));
                    std::set<std::vector<uint32_t>> first = run_and_validate(one);
                    // An empty expected set means the process has no deadlock, and then the run
                    // must find nothing. Otherwise it stops at one solution, whichever deadlock
                    // that is.
                    EXPECT_EQ(first.size(), expected.empty() ? 0u : 1u);
                    for (const auto& events : first) {
                        EXPECT_EQ(expected.count(events), 1u);
                        // The trace holds every event of the model's configuration.
                        EXPECT_EQ(events, one.configuration_event_indices(
                                              std::as_const(one).configurations()[0]));
                    }

                    PnMergedDeadlockChecker all(process,
                                                merged_options(solver, method, incremental, -1));
                    EXPECT_EQ(run_and_validate(all), expected);
                    // The set compared above would hide a deadlock reported twice, so the number
                    // of solutions is compared as well.
                    EXPECT_EQ(all.solutions().size(), expected.size());

                    PnMergedDeadlockChecker cheapest(
                        process, merged_options(solver, method, incremental, 0, 1));
                    // Membership and count are checked here, not that the deadlock found has the
                    // lowest cost.
                    for (const auto& events : run_and_validate(cheapest))
                        EXPECT_EQ(expected.count(events), 1u);
                    EXPECT_EQ(cheapest.solutions().size(), expected.empty() ? 0u : 1u);
                    std::string err = testing::internal::GetCapturedStderr();
                    // Stderr need not be empty: these processes have no cut-off events, so
                    // constructing a checker prints a warning. Just the word "Error" is ruled out.
                    EXPECT_EQ(err.find("Error"), std::string::npos) << err;
                }
    }
    g_exit_status = STATUS_OK;
}

TEST(MergedDeadlockChecker, ConstructorDefaultsAndWarning)
{
    PnMergedProcess process;
    // Condition 0 carries the token and event 0 moves it to condition 1. The only deadlock is
    // therefore the configuration {0}.
    build_merged_process(process, 2, {{0, 1, 1}, {1, 1, 0}}, {{{0}, {1}}});
    g_exit_status = STATUS_OK;
    testing::internal::CaptureStderr();
    // Method 0 leaves the choice to the constructor, which is expected to settle on 2. The checker
    // is never run, so the captured warning comes from construction alone.
    PnMergedDeadlockChecker checker(process, merged_options(1, 0, 0));
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "\nWarning: the prefix has no cut-off events; if they were discarded by the unfolder then false "
        "deadlocks could have been introduced\n");
    EXPECT_EQ(checker.options().method, 2);
    EXPECT_EQ(checker.options().no_max_dummies, 0);
    EXPECT_EQ(checker.options().enable_via_dummies, 0);
    // A single cut-off event is enough to silence the warning. The second checker also shows that
    // an explicit method 1 is kept.
    process.events[0]->cutoff = true;
    testing::internal::CaptureStderr();
    PnMergedDeadlockChecker with_cutoff(process, merged_options(1, 1, 0));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(with_cutoff.options().method, 1);
    g_exit_status = STATUS_OK;
}

// Claims to have added constraints from its `claim_from`-th call on, but
// adds none: the same cyclic model comes back.
class NoProgressGenerator : public CycleConstraintGenerator {
public:
    NoProgressGenerator(const PnMergedProcess& process, int claim_from)
        : CycleConstraintGenerator(process), claim_from(claim_from)
    {
    }
    // Replaces the inherited graph construction: the target block and clause group are recorded,
    // but no graph is built.
    void build_graph(ConfigurationVariables& target, int32_t clause_group) override
    {
        block = &target;
        group = clause_group;
    }
    bool add_constraints_for_solution(const std::vector<uint32_t>&) override
    {
        // Counts every call, whatever it returns. With claim_from 1 the first call already claims
        // progress; with 2 the first returns false, so that model passes as acyclic, and the
        // second call claims.
        return ++calls >= claim_from;
    }
    void add_constraints_for_scc(SccVertexList&) override {}
    int claim_from;
    int calls = 0;
};

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    // Resumes one character after each match, so overlapping matches count too: "aa" occurs twice
    // in "aaa".
    for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1))
        ++n;
    return n;
}

TEST(MergedDeadlockChecker, RepeatedCyclicModelIsAnErrorInEveryRegime)
{
    PnMergedProcess process;
    // This net has no cycle. The cyclic verdict comes entirely from the stub generator's return
    // value, which makes the repeated model predictable.
    build_merged_process(process, 2, {{0, 1, 1}, {1, 1, 0}}, {{{0}, {1}}});
    struct Case {
        const char* name;
        int all_solutions;
        int min_cost;
        int claim_from;
    } cases[] = {
        {"one solution", 0, 0, 1},
        {"all solutions", -1, 0, 1},
        {"minimum cost, first solve", 0, 1, 1},
        {"minimum cost, later solve", 0, 1, 2},
    };
    for (const Case& c : cases) {
        g_exit_status = STATUS_OK;
        testing::internal::CaptureStderr();
        PnMergedDeadlockChecker checker(process,
                                        merged_options(1, 2, 1, c.all_solutions, c.min_cost));
        // The stub has to be in place before run(). The checker takes ownership of it, while the
        // process it was built from is declared outside the loop and outlives both.
        checker.set_cycle_generator_for_test(
            std::make_unique<NoProgressGenerator>(process, c.claim_from));
        EXPECT_FALSE(checker.run()) << c.name;
        std::string err = testing::internal::GetCapturedStderr();
        // Raising to STATUS_OK serves as a way to read the status: the error recorded during the
        // run must still be there.
        EXPECT_EQ(raise_exit_status(STATUS_OK), static_cast<uint32_t>(STATUS_ERROR)) << c.name;
        EXPECT_EQ(
            occurrences(
                err,
                "\nError: a cyclic configuration came back after its acyclicity constraints were "
                "added\n"),
            1u)
            << c.name << err;
        // Exactly one such line shows that the run gave up when the model returned, instead of
        // claiming new constraints again and looping.
        EXPECT_EQ(occurrences(
                      err, "\nThe configuration contains a CYCLE, new constraints have been added"),
                  1u)
            << c.name << err;
    }
    // The status is global to the test program, so the error provoked here must not reach later
    // tests.
    g_exit_status = STATUS_OK;
}

}  // namespace
