// Refutations by the clauses near some variables, against brute force over
// the whole formula, on both solvers.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "boolean/neighbourhood_refuter.h"
#include "solver_test_support.h"

namespace {

using test_support::brute_force_sat;
using test_support::Clause;
using test_support::make_solver;
using test_support::solver_name;

constexpr int kSolverKinds[] = {0, 1};

LiteralVector as_literals(const Clause& clause)
{
    LiteralVector literals;
    for (Literal l : clause)
        literals.push_back(l);
    return literals;
}

// Variable 0 is true, and implies 1, 1 implies 2, and so on; the extra clause
// makes variable `far` false, so the whole is unsatisfiable, and only the
// clauses from 0 to `far` show it.
TEST(NeighbourhoodRefuter, FindsANearContradictionAndGivesUpOnAFarOne)
{
    constexpr uint32_t kChain = 2000;
    struct Case {
        uint32_t far;
        bool refuted;
    };
    // Past a quarter of the variables the neighbourhood is not solved.
    const Case cases[] = {{1, true}, {12, true}, {200, true}, {1500, false}};
    for (int kind : kSolverKinds) {
        std::unique_ptr<SatSolver> solver = make_solver(kind);
        // The solver's own numbers: the stand-in's start at 1.
        std::vector<uint32_t> chain(kChain);
        for (uint32_t& v : chain)
            v = solver->new_variable(false);
        // Variable 0 true by two clauses, not by a unit the solver would
        // take out of its clauses.
        const uint32_t z = solver->new_variable(false);
        solver->add_clause(LiteralVector{make_literal(chain[0]), make_literal(z)}, GROUP_PERMANENT);
        solver->add_clause(LiteralVector{make_literal(chain[0]), make_literal(z, true)},
                           GROUP_PERMANENT);
        for (uint32_t k = 0; k + 1 < kChain; ++k)
            solver->add_clause(
                LiteralVector{make_literal(chain[k], true), make_literal(chain[k + 1])},
                GROUP_PERMANENT);
        NeighbourhoodRefuter refuter(*solver);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << solver_name(kind) << ", far " << c.far);
            const std::vector<uint32_t> seeds = {chain[c.far]};
            const std::vector<LiteralVector> extra = {
                LiteralVector{make_literal(chain[c.far], true)}};
            EXPECT_EQ(refuter.refutes(seeds, extra), c.refuted);
            // Without the extra clause the formula has a model.
            EXPECT_FALSE(refuter.refutes(seeds, {}));
            // A radius cap below the distance stops the growth.
            EXPECT_EQ(refuter.refutes(seeds, extra, NeighbourhoodRefuter::kFirstRadius),
                      c.far <= NeighbourhoodRefuter::kFirstRadius);
        }
    }
}

// A contradiction among units, which MiniSat has found while adding them
// and exports as the empty clause.
TEST(NeighbourhoodRefuter, RefutesAFormulaHoldingAContradiction)
{
    for (int kind : kSolverKinds) {
        std::unique_ptr<SatSolver> solver = make_solver(kind);
        const uint32_t a = solver->new_variable(false);
        const uint32_t b = solver->new_variable(false);
        solver->add_clause(LiteralVector{make_literal(a), make_literal(b)}, GROUP_PERMANENT);
        solver->add_clause(LiteralVector{make_literal(a, true)}, GROUP_PERMANENT);
        solver->add_clause(LiteralVector{make_literal(b, true)}, GROUP_PERMANENT);
        NeighbourhoodRefuter refuter(*solver);
        EXPECT_TRUE(refuter.refutes({a}, {})) << solver_name(kind);
    }
}

TEST(NeighbourhoodRefuter, RefutesOnlyUnsatisfiableFormulasOnRandomOnes)
{
    for (int kind : kSolverKinds) {
        int refuted = 0;
        for (unsigned seed = 1; seed <= 150; ++seed) {
            std::mt19937 random(seed);
            const uint32_t variables = 8 + seed % 8;
            std::vector<uint32_t> number;
            // The solver's clauses without units, which MiniSat would take
            // out; the extra ones of one to three literals.
            auto random_clause = [&](uint32_t shortest) {
                Clause clause;
                const uint32_t length = shortest + random() % (4 - shortest);
                for (uint32_t k = 0; k < length; ++k)
                    clause.push_back(make_literal(number[random() % variables], random() % 2));
                return clause;
            };
            std::unique_ptr<SatSolver> solver = make_solver(kind);
            // Clauses over the solver's own variable numbers.
            number.resize(variables);
            for (uint32_t& v : number)
                v = solver->new_variable(false);
            std::vector<Clause> whole;
            for (uint32_t c = 0; c < 3 * variables + seed % 7; ++c) {
                whole.push_back(random_clause(2));
                solver->add_clause(as_literals(whole.back()), GROUP_PERMANENT);
            }
            NeighbourhoodRefuter refuter(*solver);
            std::vector<LiteralVector> extra;
            for (uint32_t c = 0; c < 2 + seed % 3; ++c) {
                whole.push_back(random_clause(1));
                extra.push_back(as_literals(whole.back()));
            }
            const std::vector<uint32_t> seeds = {number[random() % variables]};
            SCOPED_TRACE(testing::Message() << solver_name(kind) << ", seed " << seed);
            if (refuter.refutes(seeds, extra)) {
                ++refuted;
                EXPECT_FALSE(brute_force_sat(whole));
            }
        }
        // Some formulas are refuted at all.
        EXPECT_GT(refuted, 10) << solver_name(kind);
    }
}

}  // namespace
