/*
 * Checks the weighted minimisation of CoreGuidedSearch against hand-made optima and brute force. A
 * Problem holds clauses and weighted literals over small variable numbers. encode_problem moves it
 * into a SatFormula, run_search searches it and fills a SearchRun, and the tests compare that with
 * the least cost of a satisfying assignment. An assignment is an integer whose bit v is the value
 * of variable v. Settings are put in place before the search runs, and its bounds and optimal
 * assumptions are read afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "boolean/core_guided_search.h"
#include "boolean/sat_formula.h"
#include "solver_test_support.h"

using namespace test_support;

namespace core_search_tests {

class CoreSearchTest : public ::testing::TestWithParam<int> {};

// Clauses use the problem's own variable numbers, counted from 0. A cost is paid when its literal
// is true, so (5, 0, true) costs 5 when variable 0 is false. A literal may be listed more than
// once and then costs the sum.
struct Problem {
    uint32_t variables = 0;
    std::vector<Clause> clauses;
    // (weight, variable, negated)
    std::vector<std::tuple<uint64_t, uint32_t, bool>> costs;
};

struct SearchRun {
    uint64_t reported = UINT64_MAX;  // cost of the last model reported
    uint32_t reports = 0;
    uint64_t lower = 0;
    // Both flags turn false only through a failed check, so they also read true when no model was
    // reported or when the check of every assignment was not asked for.
    bool optimal_assumptions_hold = true;
    // With every assignment checked: the optimal assumptions admit exactly
    // the assignments of least cost.
    bool optimal_assumptions_exact = true;
};

bool satisfies(const Problem& p, uint64_t a)
{
    for (const Clause& c : p.clauses)
        if (!clause_true(c, a))
            return false;
    return true;
}

uint64_t assignment_cost(const Problem& p, uint64_t a)
{
    uint64_t cost = 0;
    for (auto [w, v, negated] : p.costs)
        if ((((a >> v) & 1u) != 0) != negated)
            cost += w;
    return cost;
}

// Least cost over the satisfying assignments by brute force; UINT64_MAX when none.
uint64_t brute_force_minimum(const Problem& p)
{
    uint64_t best = UINT64_MAX;
    for (uint64_t a = 0; a < (uint64_t{1} << p.variables); ++a)
        if (satisfies(p, a))
            best = std::min(best, assignment_cost(p, a));
    return best;
}

// The refinements, each alone and all together: every one keeps the optimum.
std::vector<CoreSearchSettings> all_settings()
{
    // Failure messages give the index into this list: 0 has the five refinements off, 1 to 5 turn
    // on one each, 6 turns on all five, 7 is the default and 8 the default without refine_cores.
    std::vector<CoreSearchSettings> out;
    CoreSearchSettings none;
    none.delay_relaxation = false;
    none.harden = false;
    none.trim_rounds = 0;
    none.shrink_propagations = 0;
    none.exhaust_propagations = 0;
    out.push_back(none);
    for (int k = 0; k < 5; ++k) {
        CoreSearchSettings one = none;
        if (k == 0)
            one.delay_relaxation = true;
        if (k == 1)
            one.harden = true;
        if (k == 2)
            one.trim_rounds = 3;
        if (k == 3)
            one.shrink_propagations = 1000;
        if (k == 4)
            one.exhaust_propagations = 1000;
        out.push_back(one);
    }
    CoreSearchSettings all;
    all.delay_relaxation = true;
    all.harden = true;
    all.trim_rounds = 3;
    all.shrink_propagations = 1000;
    all.exhaust_propagations = 1000;
    out.push_back(all);
    out.push_back(CoreSearchSettings());
    // The resolution's: no refinement but of the cores that hold a marked
    // assumption (see run_search).
    CoreSearchSettings plain;
    plain.refine_cores = false;
    out.push_back(plain);
    return out;
}

// The problem's clauses into the formula over fresh variables (vars), and
// its costs appended to costs.
void encode_problem(const Problem& p, SatFormula& formula, std::vector<uint32_t>& vars,
                    WeightedLiterals& costs)
{
    // Problem variable i becomes vars[i], so vars has to be empty on entry. The variables are
    // frozen because later solves assume literals over them.
    for (uint32_t i = 0; i < p.variables; ++i)
        vars.push_back(formula.new_frozen_variable(false));
    for (const Clause& c : p.clauses) {
        Clause mapped;
        for (Literal l : c)
            mapped.push_back(make_literal(vars[l.variable()], l.is_negated()));
        formula.add_clause(mapped.size(), mapped.data(), GROUP_PERMANENT);
    }
    for (auto [w, v, negated] : p.costs)
        costs.push_back({w, make_literal(vars[v], negated)});
}

// Runs one search and checks that it ends as done, which also holds when no model is cheaper than
// the bound. The bound is exclusive. The costs in extra stand in front of the problem's own, so
// with refine_cores off and extra not empty, its first literal is the one marked for refining.
// What gets marked is the negated literal, because the search assumes costs away by making their
// literals false.
SearchRun run_search(int kind, const Problem& p, uint64_t bound, WeightedLiterals extra = {},
                     const CoreSearchSettings& settings = CoreSearchSettings(),
                     bool check_every_assignment = false)
{
    SatFormula formula(kind, false, false);
    std::vector<uint32_t> vars;
    WeightedLiterals costs = extra;
    encode_problem(p, formula, vars, costs);
    CoreGuidedSearch search(formula, costs);
    search.settings = settings;
    // Without refine_cores, the cores of the first soft literal's
    // assumption are refined.
    if (!settings.refine_cores && !costs.empty())
        search.refine_cores_holding(costs.front().literal.negated());
    SearchRun run;
    EXPECT_EQ(search.run(bound,
                         [&](uint64_t cost) {
                             // Reports must improve strictly; the start value UINT64_MAX lets the
                             // first one pass. The formula must still hold the reported model
                             // while the callback runs, since model_cost reads it there.
                             EXPECT_LT(cost, run.reported);
                             EXPECT_EQ(cost, model_cost(formula, costs));
                             run.reported = cost;
                             ++run.reports;
                         }),
              CORE_SEARCH_DONE);
    run.lower = search.lower_bound();
    if (run.reports > 0) {
        // The optimal assumptions admit exactly the optimal models.
        SatResult r = formula.solve_under(search.optimal_assumptions());
        run.optimal_assumptions_hold =
            r == SAT_RESULT_SAT && model_cost(formula, costs) == run.reported;
        // Fixes the problem variables to each satisfying assignment on top of the optimal
        // assumptions and expects a model just for those of least cost. assignment_cost does not
        // know extra, so ask for this check only when extra adds no cost.
        for (uint64_t a = 0; check_every_assignment && a < (uint64_t{1} << p.variables); ++a) {
            if (!satisfies(p, a))
                continue;
            LiteralVector fixed = search.optimal_assumptions();
            for (uint32_t v = 0; v < p.variables; ++v)
                fixed.push_back(make_literal(vars[v], ((a >> v) & 1u) == 0));
            const bool admitted = formula.solve_under(fixed) == SAT_RESULT_SAT;
            if (admitted != (assignment_cost(p, a) == run.reported))
                run.optimal_assumptions_exact = false;
        }
    }
    return run;
}

Literal pos(uint32_t v)
{
    return make_literal(v);
}
Literal neg(uint32_t v)
{
    return make_literal(v, true);
}

TEST_P(CoreSearchTest, Table)
{
    struct Case {
        const char* name;
        Problem problem;
        WeightedLiterals constants;
        uint64_t expected;
    };
    // How some of the optima arise: "weights decide" makes variables 0 and 2 true for 1 + 1 = 2
    // instead of variable 1 for 10. "both signs" pays the cheaper side, 2, since one of the two
    // literals is true in any model. "at least two of three" pays 4 + 4 = 8. "constants" pays 7
    // for the true literal and nothing for the false one.
    const std::vector<Case> cases = {
        {"no clauses", {2, {}, {{3, 0, false}, {4, 1, true}}}, {}, 0},
        {"one of two", {2, {{pos(0), pos(1)}}, {{3, 0, false}, {5, 1, false}}}, {}, 3},
        {"constants", {1, {}, {{2, 0, false}}}, {{7, LIT_TRUE}, {9, LIT_FALSE}}, 7},
        {"both signs", {1, {}, {{2, 0, false}, {5, 0, true}}}, {}, 2},
        {"repeated literal", {1, {{pos(0)}}, {{2, 0, false}, {3, 0, false}}}, {}, 5},
        {"at least two of three",
         {3,
          {{pos(0), pos(1)}, {pos(0), pos(2)}, {pos(1), pos(2)}},
          {{4, 0, false}, {4, 1, false}, {4, 2, false}}},
         {},
         8},
        {"weights decide",
         {3, {{pos(0), pos(1)}, {neg(0), pos(2)}}, {{1, 0, false}, {10, 1, false}, {1, 2, false}}},
         {},
         2},
    };
    for (const CoreSearchSettings& settings : all_settings())
        for (const Case& c : cases) {
            SearchRun run = run_search(GetParam(), c.problem, UINT64_MAX, c.constants, settings);
            EXPECT_EQ(run.reported, c.expected) << c.name;
            // A finished search closes the gap, so its lower bound must meet the reported cost.
            EXPECT_EQ(run.lower, c.expected) << c.name;
            EXPECT_TRUE(run.optimal_assumptions_hold) << c.name;
            // A bound equal to the optimum admits no model; one above it does.
            EXPECT_EQ(run_search(GetParam(), c.problem, c.expected, c.constants, settings).reports,
                      0u)
                << c.name;
            EXPECT_EQ(
                run_search(GetParam(), c.problem, c.expected + 1, c.constants, settings).reported,
                c.expected)
                << c.name;
        }
}

// Opposite unit clauses leave no model. The search must still end as done, which run_search
// checks, but without calling the report function.
TEST_P(CoreSearchTest, UnsatisfiableReportsNothing)
{
    Problem p{1, {{pos(0)}, {neg(0)}}, {{1, 0, false}}};
    EXPECT_EQ(run_search(GetParam(), p, UINT64_MAX).reports, 0u);
}

// Draws problems of 4 to 9 variables with clauses of 1 to 3 literals; they may turn out to have no
// model. Costs can repeat a literal or name both its signs, so their weights have to be combined
// correctly.
TEST_P(CoreSearchTest, RandomAgainstBruteForce)
{
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        std::mt19937 rng(seed);
        Problem p;
        p.variables = 4 + rng() % 6;
        const uint32_t clauses = rng() % (3 * p.variables);
        for (uint32_t i = 0; i < clauses; ++i) {
            Clause c;
            for (uint32_t k = 0, n = 1 + rng() % 3; k < n; ++k)
                c.push_back(make_literal(rng() % p.variables, rng() % 2));
            p.clauses.push_back(c);
        }
        // Few distinct weights some seeds, many others (strata).
        const uint32_t spread = seed % 3 == 0 ? 2 : seed % 3 == 1 ? 9 : 1000;
        for (uint32_t i = 0, n = 1 + rng() % (2 * p.variables); i < n; ++i)
            p.costs.emplace_back(1 + rng() % spread, rng() % p.variables, rng() % 2 != 0);
        const uint64_t expected = brute_force_minimum(p);
        const std::vector<CoreSearchSettings> settings = all_settings();
        for (size_t k = 0; k < settings.size(); ++k) {
            SearchRun run = run_search(GetParam(), p, UINT64_MAX, {}, settings[k], true);
            if (expected == UINT64_MAX) {
                EXPECT_EQ(run.reports, 0u) << "seed " << seed << " settings " << k;
                continue;
            }
            EXPECT_EQ(run.reported, expected) << "seed " << seed << " settings " << k;
            EXPECT_TRUE(run.optimal_assumptions_hold) << "seed " << seed << " settings " << k;
            EXPECT_TRUE(run.optimal_assumptions_exact) << "seed " << seed << " settings " << k;
            // A bound equal to the optimum leaves no cheaper model to report. An optimum of 0 is
            // tried this way in the table test.
            if (expected > 0) {
                EXPECT_EQ(run_search(GetParam(), p, expected, {}, settings[k]).reports, 0u)
                    << "seed " << seed << " settings " << k;
            }
        }
    }
}

// With an effort too small to prove, the search stops with the best model
// found and a lower bound: bound <= the optimum <= the model's cost. Every
// effort ends; a large one proves.
TEST_P(CoreSearchTest, EffortBoundsTheOptimumFromBothSides)
{
    uint32_t bounded = 0;
    uint32_t switched = 0;
    for (uint32_t seed = 1; seed <= 120; ++seed) {
        std::mt19937 rng(seed);
        Problem p;
        p.variables = 6 + rng() % 5;
        const uint32_t clauses = 2 * p.variables + rng() % (2 * p.variables);
        for (uint32_t i = 0; i < clauses; ++i) {
            Clause c;
            for (uint32_t k = 0, n = 2 + rng() % 2; k < n; ++k)
                c.push_back(make_literal(rng() % p.variables, rng() % 2));
            p.clauses.push_back(c);
        }
        for (uint32_t i = 0, n = p.variables + rng() % p.variables; i < n; ++i)
            p.costs.emplace_back(1 + rng() % 20, rng() % p.variables, rng() % 2 != 0);
        const uint64_t optimum = brute_force_minimum(p);
        for (int64_t effort : {0, 5, 40, 300, 100000000}) {
            for (bool plain : {false, true}) {
                SatFormula formula(GetParam(), false, false);
                std::vector<uint32_t> vars;
                WeightedLiterals costs;
                encode_problem(p, formula, vars, costs);
                CoreGuidedSearch search(formula, costs);
                search.settings.effort = effort;
                search.settings.refine_cores = !plain;
                // Stays at UINT64_MAX if the search stops before it finds a model, which keeps the
                // check optimum <= reported valid.
                uint64_t reported = UINT64_MAX;
                const CoreSearchOutcome outcome =
                    search.run(UINT64_MAX, [&](uint64_t cost) { reported = cost; });
                const std::string where =
                    "seed " + std::to_string(seed) + " effort " + std::to_string(effort);
                ASSERT_NE(outcome, CORE_SEARCH_FAILED) << where;
                if (optimum == UINT64_MAX) {
                    EXPECT_EQ(reported, UINT64_MAX) << where;
                    continue;
                }
                // The smaller of the two bounds is compared, so a lower bound above the optimum is
                // accepted once the upper bound has come down to the optimum.
                EXPECT_LE(std::min(search.lower_bound(), search.upper_bound()), optimum) << where;
                EXPECT_LE(optimum, reported) << where;
                // A stratum that took half the effort gave way to all the
                // assumptions left (weight 1 and up).
                const std::vector<CoreSearchStratum>& strata = search.strata();
                // Writing k + 1 < size() leaves out the last stratum and does not wrap on an empty
                // list, as size() - 1 would. With effort 300, a stratum of threshold above 1
                // qualifies from 150 propagations on. The break counts a search once.
                for (size_t k = 0; k + 1 < strata.size(); ++k)
                    if (strata[k].threshold > 1 && 2 * strata[k].propagations >= effort &&
                        strata.back().threshold == 1) {
                        ++switched;
                        break;
                    }
                if (outcome == CORE_SEARCH_DONE) {
                    EXPECT_EQ(reported, optimum) << where;
                } else {
                    ++bounded;
                    // For kind 1 the effort may be overshot by at most 10000, so an effort of 300
                    // allows 10300.
                    if (GetParam() == 1) {
                        EXPECT_LE(search.effort_spent(), effort + 10000) << where;
                    }
                }
                if (effort == 100000000 && GetParam() == 1) {
                    EXPECT_EQ(outcome, CORE_SEARCH_DONE) << where;
                }
            }
        }
    }
    // The small efforts do stop searches short, some (where the solver
    // counts its propagations) after the switch to every assumption.
    EXPECT_GT(bounded, 20u);
    if (GetParam() == 1) {
        EXPECT_GT(switched, 5u);
    }
}

// Runs the suite once per solver kind. The strings from solver_name become part of the test names,
// so gtest needs them to be distinct and valid there.
INSTANTIATE_TEST_SUITE_P(BothSolvers, CoreSearchTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return solver_name(info.param);
                         });

}  // namespace core_search_tests
