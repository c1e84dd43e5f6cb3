/*
 * Tests the SatSolver interface on the zChaff and MiniSat adapters, first with shared tests that
 * run on both, then with tests for behaviour particular to one adapter. Small hand-made problems
 * check fixed rules such as empty clauses, group deletion and failed assumptions. Random problems
 * are mirrored in plain clause lists and compared with a brute-force answer. The mirror has to
 * change in step with the solver, and a model or conflict is read straight after the solve that
 * produced it, before the problem changes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "boolean/minisat_solver_adapter.h"
#include "boolean/sat_solver.h"
#include "boolean/zchaff_solver_adapter.h"
#include "runtime/exit_status.h"
#include "runtime/verbosity.h"
#include "solver_test_support.h"

using namespace test_support;

namespace {

// googletest builds a new fixture for each test, so each one starts with an empty solver of the
// kind given by the parameter. Tests that loop over seeds keep this one solver and call reset
// between rounds, which puts reset under test as well.
class SolverTest : public ::testing::TestWithParam<int> {
protected:
    std::unique_ptr<SatSolver> solver = make_solver(GetParam());
};

Literal pos(uint32_t v)
{
    return make_literal(v);
}
Literal neg(uint32_t v)
{
    return make_literal(v, true);
}

TEST_P(SolverTest, EmptyClauseInGroupUntilDeleted)
{
    uint32_t a = solver->new_frozen_variable(false);
    uint32_t b = solver->new_frozen_variable(false);
    Literal ab[2] = {pos(a), pos(b)};
    solver->add_clause(2, ab, GROUP_PERMANENT);
    int32_t g = solver->new_clause_group();
    solver->add_clause(0, nullptr, g);
    EXPECT_EQ(solver->solve(true, true), SAT_RESULT_UNSAT);
    // The second solve starts from the state an unsatisfiable answer leaves behind, and must
    // neither forget the empty clause nor make the answer permanent: once the group is deleted,
    // the formula is satisfiable again.
    EXPECT_EQ(solver->solve(true, true), SAT_RESULT_UNSAT);
    solver->delete_clause_group(g);
    ASSERT_EQ(solver->solve(true, true), SAT_RESULT_SAT);
    EXPECT_TRUE(solver->model_literal_value(pos(a)) == SAT_VALUE_TRUE ||
                solver->model_literal_value(pos(b)) == SAT_VALUE_TRUE);
}

TEST_P(SolverTest, PermanentEmptyClauseUntilReset)
{
    solver->new_frozen_variable(false);
    solver->add_clause(0, nullptr, GROUP_PERMANENT);
    int32_t g = solver->new_clause_group();
    EXPECT_EQ(solver->solve(true, true), SAT_RESULT_UNSAT);
    // Deleting an unrelated group must not lift a permanent contradiction. Of the calls made here,
    // only the reset does, and it removes the variables too, so a new one has to be created before
    // the next clause.
    solver->delete_clause_group(g);
    EXPECT_EQ(solver->solve(true, true), SAT_RESULT_UNSAT);
    solver->reset();
    EXPECT_EQ(solver->num_variables(), 0u);
    uint32_t v = solver->new_frozen_variable(false);
    Literal unit = pos(v);
    solver->add_clause(1, &unit, GROUP_PERMANENT);
    ASSERT_EQ(solver->solve(true, true), SAT_RESULT_SAT);
    EXPECT_EQ(solver->model_value(v), SAT_VALUE_TRUE);
}

TEST_P(SolverTest, EmptyCursors)
{
    auto variables = solver->new_variable_iterator();
    // A cursor made on an empty solver is already at its end, so callers must test current before
    // using it.
    EXPECT_EQ(variables->current, SatVariableIterator::kExhausted);
    EXPECT_EQ(solver->new_clause_iterator()->literals, nullptr);

    uint32_t first = solver->new_frozen_variable(false);
    uint32_t second = solver->new_frozen_variable(true);
    auto cursor = solver->new_variable_iterator();
    EXPECT_EQ(cursor->count, 2u);
    // A new cursor already stands on the first variable, and next moves on before it returns. A
    // loop therefore reads current first; starting with next would skip a variable. The variable
    // created with true, which bars it from decisions, is still listed.
    EXPECT_EQ(static_cast<uint32_t>(cursor->current), first);
    EXPECT_EQ(static_cast<uint32_t>(cursor->next()), second);
    EXPECT_EQ(cursor->next(), SatVariableIterator::kExhausted);
}

// A variable that is never a decision still gets its value by propagation.
TEST_P(SolverTest, NoBranchVariableIsPropagated)
{
    for (SatValue wanted : {SAT_VALUE_TRUE, SAT_VALUE_FALSE}) {
        solver->reset();
        uint32_t x = solver->new_frozen_variable(false);
        uint32_t y = solver->new_frozen_variable(true);
        // The two clauses together say x equals y. Once the unit fixes x, one of them forces y, so
        // y gets its value although the search may not pick it.
        Literal forward[2] = {neg(x), pos(y)}, backward[2] = {pos(x), neg(y)};
        solver->add_clause(2, forward, GROUP_PERMANENT);
        solver->add_clause(2, backward, GROUP_PERMANENT);
        // The second argument negates, so wanting TRUE gives the unit x and wanting FALSE gives
        // NOT x.
        Literal unit = make_literal(x, wanted == SAT_VALUE_FALSE);
        solver->add_clause(1, &unit, solver->new_clause_group());
        ASSERT_EQ(solver->solve(true, true), SAT_RESULT_SAT);
        EXPECT_EQ(solver->model_value(y), wanted);
    }
}

TEST_P(SolverTest, GroupIdOfMinusOneIsRejected)
{
    g_exit_status.store(0);
    uint32_t v = solver->new_frozen_variable(false);
    Literal unit = neg(v);
    ::testing::internal::CaptureStderr();
    // Both calls have to be refused with an error and leave the problem unchanged. Had NOT v been
    // stored, the permanent unit v added below would contradict it and the last solve would be
    // unsatisfiable.
    solver->add_clause(1, &unit, GROUP_NONE);
    solver->delete_clause_group(GROUP_NONE);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\nError: no free clause group for the SAT solver\n"), std::string::npos)
        << err;
    EXPECT_EQ(g_exit_status.load(), STATUS_ERROR);
    g_exit_status.store(0);
    Literal other = pos(v);
    solver->add_clause(1, &other, GROUP_PERMANENT);
    EXPECT_EQ(solver->solve(true, true), SAT_RESULT_SAT);
}

// Random 3-CNF over 12 variables spread over groups that are created,
// solved, deleted and renewed in random order: every answer agrees with brute
// force, every model satisfies the live clauses, and the exported clauses
// and the clause cursor are satisfiable exactly when the solver's problem is.
TEST_P(SolverTest, DifferentialAgainstBruteForce)
{
    const bool zchaff = GetParam() == 0;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        // The seed decides the whole sequence of operations, so the seed and step in a failure
        // message are enough to find the failing case again.
        std::mt19937 rng(seed);
        solver->reset();
        std::vector<uint32_t> variables;
        // The mirror of the solver's content: live holds the clauses of each existing group,
        // permanent those that no deletion removes, and groups the ids in a form that can be
        // picked from at random.
        std::map<int32_t, std::vector<Clause>> live;  // group -> clauses
        std::vector<Clause> permanent;
        std::vector<int32_t> groups;
        // Captures by reference, so variables added during the run are drawn too. Draws are
        // independent, so a clause can repeat a literal or contain both signs of a variable, and
        // the solver has to cope with either.
        auto random_literal = [&] {
            uint32_t v = variables[rng() % variables.size()];
            return make_literal(v, rng() % 2);
        };
        for (int i = 0; i < 6; ++i)
            variables.push_back(solver->new_frozen_variable(false));
        for (int step = 0; step < 100; ++step) {
            // Half of the twenty values add a clause. A branch whose guard fails falls to a later
            // one: action 0 with twelve variables creates a group instead, and with eight groups
            // in place as well it ends up as a solve. Action 3 without groups also becomes a
            // solve.
            uint32_t action = rng() % 20;
            if (action == 0 && variables.size() < 12) {
                variables.push_back(solver->new_frozen_variable(false));
            } else if (action <= 2 && groups.size() < 8) {
                int32_t g = solver->new_clause_group();
                ASSERT_GE(g, 0);
                groups.push_back(g);
                live[g];
            } else if ((action == 3 || action == 4) && !groups.empty()) {
                size_t i = rng() % groups.size();
                solver->delete_clause_group(groups[i]);
                live.erase(groups[i]);
                groups.erase(groups.begin() + static_cast<long>(i));
            } else if (action == 5 && !groups.empty()) {
                size_t i = rng() % groups.size();
                solver->delete_clause_group(groups[i]);
                // The old entry must go before the new group is requested, because the solver may
                // hand out the same id again. Erasing afterwards would then drop the entry of the
                // new group.
                live.erase(groups[i]);
                groups[i] = solver->new_clause_group();
                live[groups[i]];
            } else if (action <= 9) {
                bool sat = solver->solve(true, true) == SAT_RESULT_SAT;
                // The formula in force is the permanent clauses plus those of each live group.
                // Clauses of deleted groups are gone from the mirror, so a solver that still
                // honours them gives a different answer.
                std::vector<Clause> all = permanent;
                for (auto& [g, cs] : live)
                    all.insert(all.end(), cs.begin(), cs.end());
                bool expected = brute_force_sat(all);
                ASSERT_EQ(sat, expected) << "seed " << seed << " step " << step;
                if (sat) {
                    for (const Clause& c : all) {
                        bool satisfied = false;
                        for (Literal l : c)
                            satisfied |= solver->model_literal_value(l) == SAT_VALUE_TRUE;
                        ASSERT_TRUE(satisfied) << "seed " << seed << " step " << step;
                    }
                }
                if (rng() % 3 == 0) {
                    std::vector<int32_t> records;
                    // The comparison is by satisfiability and not clause by clause, since an
                    // export may leave out satisfied clauses and shorten others.
                    solver->export_clauses(records);
                    EXPECT_EQ(brute_force_sat(export_records(records)), expected)
                        << "seed " << seed;
                    std::vector<Clause> listed = cursor_clauses(*solver);
                    // For this adapter the clause cursor is not the whole problem: the units held
                    // by groups are read separately and added as one-literal clauses. Without them
                    // the list could be satisfiable while the problem is not.
                    if (zchaff) {
                        LiteralVector units;
                        solver->group_unit_literals(units);
                        for (Literal u : units)
                            listed.push_back({u});
                    }
                    EXPECT_EQ(brute_force_sat(listed), expected) << "seed " << seed;
                }
            } else {
                // Mostly 3-literal clauses, some units and binaries, rarely empty.
                uint32_t shape = rng() % 40;
                uint32_t n = shape == 0 ? 0 : shape < 5 ? 1 : shape < 10 ? 2 : 3;
                Clause c;
                for (uint32_t i = 0; i < n; ++i)
                    c.push_back(random_literal());
                int32_t g = GROUP_PERMANENT;
                // About one clause in eight becomes permanent, but an empty one goes to a group
                // whenever a group exists. A permanent empty clause would make the rest of the
                // seed unsatisfiable, so without groups it is skipped below.
                if (!groups.empty() && (rng() % 8 != 0 || n == 0))
                    g = groups[rng() % groups.size()];
                if (n == 0 && g == GROUP_PERMANENT)
                    continue;
                // The same clause goes to the solver and to the mirror under the same group;
                // changing one without the other would invalidate the later comparisons.
                solver->add_clause(n, c.data(), g);
                (g == GROUP_PERMANENT ? permanent : live[g]).push_back(c);
            }
        }
    }
}

TEST_P(SolverTest, FinalConflictNamesFailedAssumptionsOnly)
{
    uint32_t a = solver->new_frozen_variable(false);
    uint32_t b = solver->new_frozen_variable(false);
    uint32_t c = solver->new_frozen_variable(false);
    Literal ab[2] = {neg(a), neg(b)};
    solver->add_clause(2, ab, GROUP_PERMANENT);
    LiteralVector conflict;
    // Starts as an error so that a call which returns true without setting the result fails the
    // next check.
    SatResult result = SAT_RESULT_ERROR;
    ASSERT_TRUE(solver->solve_assuming(LiteralVector{pos(c), pos(a), pos(b)}, -1, result));
    EXPECT_EQ(result, SAT_RESULT_UNSAT);
    ASSERT_TRUE(solver->final_conflict(conflict));
    std::vector<uint32_t> codes;
    for (Literal l : conflict)
        codes.push_back(l.code);
    // The order of a conflict is not part of the contract, so the codes are sorted first. The
    // conflict lists the assumptions as they were passed, not their negations, and leaves out c,
    // which plays no part in the contradiction.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<uint32_t>{pos(a).code, pos(b).code}));
    // A satisfiable answer, or a plain solve after it, keeps no conflict.
    ASSERT_TRUE(solver->solve_assuming(LiteralVector{pos(c), pos(a)}, -1, result));
    EXPECT_EQ(result, SAT_RESULT_SAT);
    // A return of false means there is no conflict to report. That differs from the last case of
    // this test, where the call succeeds and the conflict is empty.
    EXPECT_FALSE(solver->final_conflict(conflict));
    // A group clause counts as part of the formula, not as an assumption.
    int32_t g = solver->new_clause_group();
    Literal na = neg(a);
    solver->add_clause(1, &na, g);
    ASSERT_TRUE(solver->solve_assuming(LiteralVector{pos(a), pos(c)}, -1, result));
    EXPECT_EQ(result, SAT_RESULT_UNSAT);
    ASSERT_TRUE(solver->final_conflict(conflict));
    // The group clause NOT a refutes the assumption a by itself, so the conflict is a alone.
    // Neither c nor anything standing for the group may appear in it.
    ASSERT_EQ(conflict.size(), 1u);
    EXPECT_EQ(conflict[0].code, pos(a).code);
    solver->delete_clause_group(g);
    // Unsatisfiable without the assumptions: an empty conflict.
    solver->add_clause(0, nullptr, GROUP_PERMANENT);
    ASSERT_TRUE(solver->solve_assuming(LiteralVector{pos(c)}, -1, result));
    EXPECT_EQ(result, SAT_RESULT_UNSAT);
    ASSERT_TRUE(solver->final_conflict(conflict));
    EXPECT_TRUE(conflict.empty());
}

TEST_P(SolverTest, FinalConflictAgainstBruteForce)
{
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        std::mt19937 rng(seed);
        solver->reset();
        std::vector<uint32_t> variables;
        for (int i = 0; i < 8; ++i)
            variables.push_back(solver->new_frozen_variable(false));
        auto random_literal = [&] {
            return make_literal(variables[rng() % variables.size()], rng() % 2);
        };
        std::vector<Clause> clauses;
        int32_t g = solver->new_clause_group();
        for (int i = 0; i < 12; ++i) {
            Clause c;
            for (uint32_t k = 0, n = 2 + rng() % 2; k < n; ++k)
                c.push_back(random_literal());
            // About a third of the clauses go into the group and the rest are permanent. The group
            // is never deleted within a seed, so one list can mirror both kinds.
            solver->add_clause(c.size(), c.data(), rng() % 3 == 0 ? g : GROUP_PERMANENT);
            clauses.push_back(c);
        }
        for (int round = 0; round < 6; ++round) {
            LiteralVector assumptions;
            // One to six literals are drawn independently, so an assumption can be repeated or
            // appear with both signs. In the latter case the assumptions contradict each other
            // without any help from the clauses.
            for (uint32_t k = 0, n = 1 + rng() % 6; k < n; ++k)
                assumptions.push_back(random_literal());
            std::vector<Clause> with_units = clauses;
            // Assuming a literal has the same effect on the answer as adding it as a unit clause,
            // which is how brute force is given the assumptions.
            for (Literal l : assumptions)
                with_units.push_back({l});
            SatResult result = SAT_RESULT_ERROR;
            ASSERT_TRUE(solver->solve_assuming(assumptions, -1, result));
            const bool expected = brute_force_sat(with_units);
            ASSERT_EQ(result == SAT_RESULT_SAT, expected) << "seed " << seed;
            if (expected)
                continue;
            LiteralVector conflict;
            ASSERT_TRUE(solver->final_conflict(conflict));
            // A conflict must meet two conditions: each of its literals is one of the assumptions,
            // and those literals alone make the clauses unsatisfiable. It need not be the smallest
            // such set, so its size is not checked.
            std::vector<Clause> with_core = clauses;
            for (Literal l : conflict) {
                EXPECT_NE(std::find(assumptions.begin(), assumptions.end(), l), assumptions.end())
                    << "seed " << seed;
                with_core.push_back({l});
            }
            EXPECT_FALSE(brute_force_sat(with_core)) << "seed " << seed;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothSolvers, SolverTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return solver_name(info.param);
                         });

TEST(MinisatSolverAdapter, UnitGroupsNeedNoActivationVariable)
{
    MinisatSolverAdapter solver;
    uint32_t a = solver.new_frozen_variable(false);
    uint32_t b = solver.new_frozen_variable(false);
    int32_t units = solver.new_clause_group();
    Literal na = neg(a), nb = neg(b);
    solver.add_clause(1, &na, units);
    solver.add_clause(1, &nb, units);
    // Units alone do not give a group an activation variable, reported as -1, and they raise
    // neither the variable count nor the clause count. They still take part in solving: NOT a and
    // NOT b contradict a + b until the group is deleted.
    EXPECT_EQ(solver.activation_variable(units), -1);
    EXPECT_EQ(solver.num_variables(), 2u);
    EXPECT_EQ(solver.num_clauses(), 0u);
    Literal ab[2] = {pos(a), pos(b)};
    solver.add_clause(2, ab, GROUP_PERMANENT);
    EXPECT_EQ(solver.solve(true, true), SAT_RESULT_UNSAT);
    solver.delete_clause_group(units);
    EXPECT_EQ(solver.solve(true, true), SAT_RESULT_SAT);

    int32_t wide = solver.new_clause_group();
    solver.add_clause(2, ab, wide);
    int32_t activation = solver.activation_variable(wide);
    // The first clause with two literals makes the group take an activation variable. It gets the
    // next free index, 2 after a and b, and is included in num_variables, so that count can exceed
    // what the caller created.
    EXPECT_EQ(activation, 2);
    EXPECT_EQ(solver.num_variables(), 3u);
    // The activation variable is assumed false and never a decision.
    ASSERT_EQ(solver.solve(true, true), SAT_RESULT_SAT);
    EXPECT_EQ(solver.model_value(static_cast<uint32_t>(activation)), SAT_VALUE_FALSE);
}

TEST(MinisatSolverAdapter, EmptyClausesAreCountedOnceAndExportAsOneRecord)
{
    MinisatSolverAdapter solver;
    uint32_t a = solver.new_frozen_variable(false);
    uint32_t b = solver.new_frozen_variable(false);
    Literal ab[2] = {pos(a), neg(b)};
    solver.add_clause(2, ab, GROUP_PERMANENT);
    EXPECT_EQ(solver.num_clauses(), 1u);
    int32_t g1 = solver.new_clause_group();
    int32_t g2 = solver.new_clause_group();
    solver.add_clause(0, nullptr, g1);
    solver.add_clause(0, nullptr, g1);
    solver.add_clause(2, ab, g1);  // ignored: the group is already false
    solver.add_clause(0, nullptr, g2);
    // One permanent clause plus one empty clause for each of the two groups makes 3. The second
    // empty clause in g1 and the clause added after it are not counted.
    EXPECT_EQ(solver.num_clauses(), 3u);
    std::vector<int32_t> records;
    solver.export_clauses(records);
    // A record is a literal count followed by that many literal codes, so the empty clause is the
    // single number 0. Once the problem is false this one record replaces everything else, even
    // with two false groups.
    EXPECT_EQ(records, std::vector<int32_t>{0});
    EXPECT_EQ(cursor_clauses(solver), std::vector<Clause>{Clause{}});
    // The problem stays false because g2 still holds an empty clause. Only after g2 is deleted too
    // does the permanent clause show up again in the export.
    solver.delete_clause_group(g1);
    EXPECT_EQ(solver.num_clauses(), 2u);
    solver.delete_clause_group(g2);
    // The vector is reused on purpose: export_clauses replaces its content, so the earlier 0 must
    // not remain in front of the new record.
    solver.export_clauses(records);
    EXPECT_EQ(records, (std::vector<int32_t>{2, static_cast<int32_t>(pos(a).code),
                                             static_cast<int32_t>(neg(b).code)}));
}

TEST(MinisatSolverAdapter, ExportDropsWhatTheUnitsDecide)
{
    MinisatSolverAdapter solver;
    uint32_t v[4];
    for (uint32_t& x : v)
        x = solver.new_frozen_variable(false);
    int32_t g = solver.new_clause_group();
    Literal unit = pos(v[0]);
    solver.add_clause(1, &unit, g);
    Literal satisfied[2] = {pos(v[0]), pos(v[1])};  // true under the unit
    Literal shortened[3] = {neg(v[0]), pos(v[2]), pos(v[3])};
    solver.add_clause(2, satisfied, GROUP_PERMANENT);
    solver.add_clause(3, shortened, g);
    std::vector<int32_t> records;
    solver.export_clauses(records);
    // The unit makes v[0] true. The first clause is then satisfied and left out, and the second
    // loses NOT v[0], which leaves one record of two literals.
    EXPECT_EQ(records, (std::vector<int32_t>{2, static_cast<int32_t>(pos(v[2]).code),
                                             static_cast<int32_t>(pos(v[3]).code)}));
    // The simplification affects the exported copy alone: the solver still holds both clauses, and
    // the unit is not counted among them.
    EXPECT_EQ(solver.num_clauses(), 2u);
    // Conflicting units: the export is the empty clause.
    Literal contra = neg(v[0]);
    // The opposite unit sits in a group of its own, so the contradiction has to be found across
    // groups.
    solver.add_clause(1, &contra, solver.new_clause_group());
    solver.export_clauses(records);
    EXPECT_EQ(records, std::vector<int32_t>{0});
}

// A reset after a solve or a simplification of the empty problem still gives
// an engine that eliminates as a new one does: (a + b)(!a + c) loses its
// clauses to variable elimination.
TEST(MinisatSolverAdapter, ResetAfterEmptySolveEliminatesAsNew)
{
    // Uses new_variable and not new_frozen_variable, because a frozen variable may not be
    // eliminated and the clause count would then stay at 2. Resolving the two clauses on a leaves
    // b + c at most.
    auto clauses_after_elimination = [](MinisatSolverAdapter& solver) {
        uint32_t a = solver.new_variable(false);
        uint32_t b = solver.new_variable(false);
        uint32_t c = solver.new_variable(false);
        Literal first[2] = {pos(a), pos(b)}, second[2] = {neg(a), pos(c)};
        solver.add_clause(2, first, GROUP_PERMANENT);
        solver.add_clause(2, second, GROUP_PERMANENT);
        EXPECT_EQ(solver.solve(true, true), SAT_RESULT_SAT);
        return solver.num_clauses();
    };
    MinisatSolverAdapter fresh;
    const uint32_t expected = clauses_after_elimination(fresh);
    // Makes sure that elimination takes place at all. If the new solver kept both clauses, the
    // comparisons below would pass without showing anything about reset.
    EXPECT_LT(expected, 2u);
    // Runs once with a solve and once with a simplification of the empty problem, since either
    // could leave the engine in a state that the second reset has to undo.
    for (bool solve : {true, false}) {
        MinisatSolverAdapter solver;
        solver.reset();
        if (solve)
            EXPECT_EQ(solver.solve(true, true), SAT_RESULT_SAT);
        else
            solver.simplify(true);
        solver.reset();
        EXPECT_EQ(clauses_after_elimination(solver), expected) << solve;
    }
}

TEST(ZchaffSolverAdapter, ThirtyThirdGroupFails)
{
    ZchaffSolverAdapter solver;
    std::vector<int32_t> ids;
    for (int i = 0; i < 32; ++i)
        ids.push_back(solver.new_clause_group());
    std::vector<int32_t> expected;
    for (int i = 1; i <= 32; ++i)
        expected.push_back(i);
    // Ids run from 1 to 32 and then the supply ends: the next request returns -1 and prints a
    // message. Callers have to check for -1 before adding clauses to the group.
    EXPECT_EQ(ids, expected);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(solver.new_clause_group(), -1);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Not enough GID"), std::string::npos);
    // The lowest free id is handed out again.
    solver.delete_clause_group(7);
    solver.delete_clause_group(3);
    // Group 7 was freed first and 3 last, yet 3 and then 7 come back in two calls, which could
    // also be last-freed first; it is the ids' order that callers may see here, so a new group can
    // carry the id of a deleted one.
    EXPECT_EQ(solver.new_clause_group(), 3);
    EXPECT_EQ(solver.new_clause_group(), 7);
}

TEST(ZchaffSolverAdapter, StatesAndResolveMessage)
{
    ZchaffSolverAdapter solver;
    // The verbosity is global. It is saved here and put back after the two message checks so that
    // other tests print as before.
    uint32_t saved_verbosity = g_verbosity;
    uint32_t a = solver.new_frozen_variable(false);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(solver.state(), ZCHAFF_FRESH);
    Literal unit = pos(a);
    solver.add_clause(1, &unit, GROUP_PERMANENT);
    EXPECT_EQ(solver.solve(true, true), SAT_RESULT_SAT);
    EXPECT_EQ(solver.state(), ZCHAFF_SOLVED);
    g_verbosity = 1;
    ::testing::internal::CaptureStderr();
    // Nothing changed since the last solve, so this one is recognised as a repeat. It still gives
    // the answer, and the notice appears at verbosity 1 but not at 0.
    EXPECT_EQ(solver.solve(true, true), SAT_RESULT_SAT);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "\nSolving the same SAT instance");
    g_verbosity = 0;
    ::testing::internal::CaptureStderr();
    solver.solve(true, true);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    g_verbosity = saved_verbosity;
    solver.new_frozen_variable(true);
    // A new variable alone is enough to leave the solved state, even though no clause mentions it.
    EXPECT_EQ(solver.state(), ZCHAFF_MODIFIED);
    int32_t g = solver.new_clause_group();
    solver.delete_clause_group(g);
    // Deleting a group has a state of its own, and it is entered even when the group held no
    // clauses. Solving from it must still honour the permanent unit.
    EXPECT_EQ(solver.state(), ZCHAFF_GROUP_DELETED);
    EXPECT_EQ(solver.solve(true, true), SAT_RESULT_SAT);
    EXPECT_EQ(solver.model_value(a), SAT_VALUE_TRUE);
    solver.reset();
    EXPECT_EQ(solver.state(), ZCHAFF_FRESH);
}

TEST(ZchaffSolverAdapter, UnitsPerGroup)
{
    ZchaffSolverAdapter solver;
    uint32_t a = solver.new_frozen_variable(false);
    uint32_t b = solver.new_frozen_variable(false);
    int32_t g = solver.new_clause_group();
    int32_t h = solver.new_clause_group();
    Literal la = neg(a), lb = pos(b);
    solver.add_clause(1, &la, g);
    solver.add_clause(1, &la, h);
    solver.add_clause(1, &lb, g);
    LiteralVector units;
    solver.group_unit_literals(units);
    // NOT a is in both groups but is listed once. After g is deleted it must remain, because h
    // still holds it, while b disappears with its only group. The second call also shows that the
    // vector is replaced and not extended.
    EXPECT_EQ(std::vector<Literal>(units.begin(), units.end()), (std::vector<Literal>{la, lb}));
    solver.delete_clause_group(g);
    solver.group_unit_literals(units);
    EXPECT_EQ(std::vector<Literal>(units.begin(), units.end()), std::vector<Literal>{la});
    // The kit retracts the units of the deleted group too.
    Literal na = pos(a), nb = neg(b);
    solver.add_clause(1, &nb, GROUP_PERMANENT);
    // NOT b is satisfiable only if the unit b really left the solver together with g. The
    // permanent a added next contradicts NOT a, which h still holds, so the last answer is
    // unsatisfiable.
    EXPECT_EQ(solver.solve(true, true), SAT_RESULT_SAT);
    solver.add_clause(1, &na, GROUP_PERMANENT);
    EXPECT_EQ(solver.solve(true, true), SAT_RESULT_UNSAT);
}

// Pigeonhole 5 into 4: enough conflicts for learned clauses.
TEST(ZchaffSolverAdapter, CursorNeverYieldsLearnedClauses)
{
    ZchaffSolverAdapter solver;
    uint32_t p[5][4];
    for (auto& row : p)
        for (uint32_t& v : row)
            v = solver.new_frozen_variable(false);
    int32_t g = solver.new_clause_group();
    for (auto& row : p) {
        Literal some[4] = {pos(row[0]), pos(row[1]), pos(row[2]), pos(row[3])};
        solver.add_clause(4, some, g);
    }
    for (int hole = 0; hole < 4; ++hole)
        for (int i = 0; i < 5; ++i)
            for (int j = i + 1; j < 5; ++j) {
                Literal pair[2] = {neg(p[i][hole]), neg(p[j][hole])};
                solver.add_clause(2, pair, GROUP_PERMANENT);
            }
    std::vector<Clause> before = cursor_clauses(solver);
    // Five clauses give each row a hole, and each of the 4 holes has 10 pairs of rows that may not
    // share it: 5 + 40 = 45.
    EXPECT_EQ(before.size(), 45u);
    EXPECT_EQ(solver.solve(true, true), SAT_RESULT_UNSAT);
    EXPECT_EQ(cursor_clauses(solver), before);
    // The solver's own count may include learned clauses, so it gets only a lower bound, whereas
    // the cursor must list the same 45 clauses in the same order as before.
    EXPECT_GE(solver.num_clauses(), 45u);
    solver.delete_clause_group(g);
    // The 5 row clauses leave with the group. The 40 pair clauses contain only negative literals,
    // so setting every variable to false satisfies them. Clauses learned from the deleted group
    // must not prevent that answer.
    EXPECT_EQ(cursor_clauses(solver).size(), 40u);
    EXPECT_EQ(solver.solve(true, true), SAT_RESULT_SAT);
}

}  // namespace

// Random formulas solved under random assumptions while the search branches
// on a random part of the variables, in one solver across the solves: an
// unsatisfiable answer always agrees with brute force, and with every
// variable branched on both answers do, the model satisfying every clause.
TEST(MinisatSolverAdapter, SolveAssumingWithFewerBranchingVariables)
{
    uint32_t unsat_with_few = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        MinisatSolverAdapter solver;
        // Gives 6 to 10 variables: seed 4 gives 10 and seed 5 gives 6. MiniSat numbers variables
        // from 0, so a draw below n is a valid index.
        const uint32_t n = 6 + seed % 5;
        for (uint32_t v = 0; v < n; ++v)
            solver.new_variable(false);
        std::vector<Clause> clauses;
        for (uint32_t c = 0; c < 3 * n; ++c) {
            Clause clause;
            for (uint32_t k = 0, length = 2 + rng() % 2; k < length; ++k)
                clause.push_back(make_literal(rng() % n, rng() % 2));
            solver.add_clause(static_cast<uint32_t>(clause.size()), clause.data(), GROUP_PERMANENT);
            clauses.push_back(clause);
        }
        for (int round = 0; round < 8; ++round) {
            LiteralVector assumptions{make_literal(rng() % n, rng() % 2),
                                      make_literal(rng() % n, rng() % 2)};
            std::vector<Clause> assumed = clauses;
            for (Literal a : assumptions)
                assumed.push_back({a});
            const bool expected = brute_force_sat(assumed);
            const bool all = round % 2 == 1;
            // The decision setting stays in the solver between rounds, so every variable is set
            // again each time. Odd rounds allow all of them; in even rounds each is allowed with a
            // chance of about one in three.
            for (uint32_t v = 0; v < n; ++v)
                solver.set_decision_variable(v, all || rng() % 3 == 0);
            SatResult result = SAT_RESULT_ERROR;
            ASSERT_TRUE(solver.solve_assuming(assumptions, -1, result));
            SCOPED_TRACE(testing::Message() << "seed " << seed << " round " << round);
            // An unsatisfiable answer follows from the clauses and assumptions whatever the search
            // branches on, so it is checked in every round. A satisfiable answer is compared only
            // when all variables were open to branching, since otherwise some may be left
            // undecided.
            if (result == SAT_RESULT_UNSAT) {
                EXPECT_FALSE(expected);
                unsat_with_few += !all;
            }
            if (all) {
                ASSERT_EQ(result == SAT_RESULT_SAT, expected);
                if (expected)
                    for (const Clause& c : assumed) {
                        bool satisfied = false;
                        for (Literal l : c)
                            satisfied |= solver.model_literal_value(l) == SAT_VALUE_TRUE;
                        EXPECT_TRUE(satisfied);
                    }
            }
        }
    }
    // Guards against an empty test: without enough unsatisfiable answers in the restricted rounds,
    // the one-sided check above would have had little to compare.
    EXPECT_GT(unsat_with_few, 10u);
}

// A budgeted solve that ends within its budget is the plain solve: the
// same answer and the same model from twin solvers; a budget far below the
// search's need gives up.
TEST(MinisatSolverAdapter, SolveWithinEndsAsSolveOrGivesUp)
{
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        std::mt19937 rng(seed);
        MinisatSolverAdapter plain, budgeted;
        const uint32_t n = 8 + seed % 7;
        for (uint32_t v = 0; v < n; ++v) {
            // Both solvers get the same variables and clauses in the same order. The later
            // comparison of models relies on this, as a formula can have many models and a
            // different order could lead the search to another one.
            plain.new_variable(false);
            budgeted.new_variable(false);
        }
        std::vector<Clause> clauses;
        for (uint32_t c = 0; c < 4 * n; ++c) {
            Clause clause;
            for (uint32_t k = 0; k < 3; ++k)
                clause.push_back(make_literal(rng() % n, rng() % 2));
            plain.add_clause(3, clause.data(), GROUP_PERMANENT);
            budgeted.add_clause(3, clause.data(), GROUP_PERMANENT);
            clauses.push_back(clause);
        }
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        SatResult expected = plain.solve(true, true);
        SatResult result = SAT_RESULT_ERROR;
        // The return value says whether the search finished within the budget, and the result is
        // read only after it did.
        ASSERT_TRUE(budgeted.solve_within(1000000, result));
        ASSERT_EQ(result, expected);
        EXPECT_EQ(expected == SAT_RESULT_SAT, brute_force_sat(clauses));
        if (expected == SAT_RESULT_SAT) {
            for (uint32_t v = 0; v < n; ++v)
                EXPECT_EQ(budgeted.model_value(v), plain.model_value(v)) << "variable " << v;
        }
    }
    // Nine pigeons in eight holes.
    MinisatSolverAdapter solver;
    // Numbers the pairs row by row: pigeon 2 in hole 3 is variable 8 * 2 + 3 = 19, and the last
    // one, pigeon 8 in hole 7, is 71. This relies on the 72 variables below being the first ones
    // created.
    auto hole = [](uint32_t pigeon, uint32_t h) { return 8 * pigeon + h; };
    for (uint32_t v = 0; v < 72; ++v)
        solver.new_variable(false);
    for (uint32_t p = 0; p < 9; ++p) {
        Clause some;
        for (uint32_t h = 0; h < 8; ++h)
            some.push_back(make_literal(hole(p, h)));
        solver.add_clause(8, some.data(), GROUP_PERMANENT);
    }
    for (uint32_t h = 0; h < 8; ++h)
        for (uint32_t p = 0; p < 9; ++p)
            for (uint32_t q = p + 1; q < 9; ++q) {
                Clause apart{make_literal(hole(p, h), true), make_literal(hole(q, h), true)};
                solver.add_clause(2, apart.data(), GROUP_PERMANENT);
            }
    SatResult result = SAT_RESULT_ERROR;
    // Nine pigeons do not fit into eight holes, so a full search would end as unsatisfiable. Here
    // the budget runs out first: the call returns false, and the result is not looked at.
    EXPECT_FALSE(solver.solve_within(100, result));
}
