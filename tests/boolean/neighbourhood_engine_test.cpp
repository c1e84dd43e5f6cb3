// The radius-by-radius growth of neighbourhoods, the fixed variables and
// the clauses of the parts' solver, on small formulas whose neighbourhoods
// and parts are worked out by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "boolean/neighbourhood_engine.h"
#include "solver_test_support.h"

namespace neighbourhood_engine_tests {

using test_support::make_solver;
using test_support::solver_name;

constexpr int kSolverKinds[] = {0, 1};
using Growth = NeighbourhoodEngine::Growth;
using PartClauses = NeighbourhoodEngine::PartClauses;

// A chain of binary clauses from the seed: the neighbourhood at radius r
// holds r + 1 variables until the chain ends.
TEST(NeighbourhoodEngine, GrowsByTheRadiiUntilTheHookDecidesOrNothingIsAdded)
{
    constexpr uint32_t kChain = 20;
    struct Case {
        NeighbourhoodEngine::Radii radii;
        // The hook's answer once the neighbourhood holds this many
        // variables (0: always satisfiable).
        size_t decided_at;
        NearAnswer hook_answer;
        std::vector<size_t> sizes;
        NearAnswer answer;
    };
    const Case cases[] = {
        {{2, 10, Growth::kHalfAgain},
         0,
         NearAnswer::kSatisfiable,
         {3, 4, 5, 7, 10},
         NearAnswer::kUndecided},
        // Past the chain's end nothing is added.
        {{2, UINT32_MAX, Growth::kHalfAgain},
         0,
         NearAnswer::kSatisfiable,
         {3, 4, 5, 7, 10, 14, 20},
         NearAnswer::kUndecided},
        {{0, UINT32_MAX, Growth::kDouble},
         0,
         NearAnswer::kSatisfiable,
         {1, 2, 3, 5, 9, 17, 20},
         NearAnswer::kUndecided},
        {{0, UINT32_MAX, Growth::kDouble},
         5,
         NearAnswer::kUnsatisfiable,
         {1, 2, 3, 5},
         NearAnswer::kUnsatisfiable},
        {{3, UINT32_MAX, Growth::kDouble}, 7, NearAnswer::kStopped, {4, 7}, NearAnswer::kStopped},
        {{1, 1, Growth::kDouble}, 0, NearAnswer::kSatisfiable, {2}, NearAnswer::kUndecided},
    };
    for (int kind : kSolverKinds) {
        std::unique_ptr<SatSolver> solver = make_solver(kind);
        std::vector<uint32_t> chain(kChain);
        for (uint32_t& v : chain)
            v = solver->new_variable(false);
        for (uint32_t k = 0; k + 1 < kChain; ++k)
            solver->add_clause(
                LiteralVector{make_literal(chain[k], true), make_literal(chain[k + 1])},
                GROUP_PERMANENT);
        NeighbourhoodEngine engine(*solver, solver->num_variables(), {}, PartClauses::kTaken);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << solver_name(kind) << ", first radius "
                                            << c.radii.first << ", last " << c.radii.last);
            std::vector<size_t> sizes;
            const NearAnswer answer =
                engine.grow({chain[0]}, c.radii, [&](const std::vector<uint32_t>& near) {
                    EXPECT_EQ(near.front(), chain[0]);
                    sizes.push_back(near.size());
                    return near.size() == c.decided_at ? c.hook_answer : NearAnswer::kSatisfiable;
                });
            EXPECT_EQ(sizes, c.sizes);
            EXPECT_EQ(answer, c.answer);
        }
    }
}

// a - b - s - c, s fixed: the clause that holds s joins no neighbourhood.
TEST(NeighbourhoodEngine, NeighbourhoodsLeaveOutTheClausesOfFixedVariables)
{
    for (int kind : kSolverKinds) {
        for (bool s_fixed : {false, true}) {
            std::unique_ptr<SatSolver> solver = make_solver(kind);
            const uint32_t a = solver->new_variable(false);
            const uint32_t b = solver->new_variable(false);
            const uint32_t s = solver->new_variable(false);
            const uint32_t c = solver->new_variable(false);
            solver->add_clause(LiteralVector{make_literal(a), make_literal(b)}, GROUP_PERMANENT);
            solver->add_clause(LiteralVector{make_literal(b), make_literal(s), make_literal(c)},
                               GROUP_PERMANENT);
            NeighbourhoodEngine engine(*solver, solver->num_variables(),
                                       s_fixed ? std::vector<uint32_t>{s} : std::vector<uint32_t>{},
                                       PartClauses::kTaken);
            size_t largest = 0;
            engine.grow({a}, {1, UINT32_MAX, Growth::kDouble},
                        [&](const std::vector<uint32_t>& near) {
                            largest = near.size();
                            return NearAnswer::kSatisfiable;
                        });
            EXPECT_EQ(largest, s_fixed ? 2u : 4u) << solver_name(kind) << ", s fixed " << s_fixed;
        }
    }
}

// (¬s ∨ a ∨ b), (¬s ∨ a ∨ ¬b) give a under s; (¬a ∨ c), (¬a ∨ ¬c), added
// after the engine is made, give ¬a. Only parts made at their first solve
// see the later clauses, and a value fixed before the part is made holds
// in it.
TEST(NeighbourhoodEngine, PartsTakeTheClausesOfTheirFirstSolveWhenAsked)
{
    struct Case {
        PartClauses part_clauses;
        SatValue s;
        bool unsatisfiable;
    };
    const Case cases[] = {
        {PartClauses::kTaken, SAT_VALUE_TRUE, false},
        {PartClauses::kTaken, SAT_VALUE_FALSE, false},
        {PartClauses::kAtFirstSolve, SAT_VALUE_TRUE, true},
        {PartClauses::kAtFirstSolve, SAT_VALUE_FALSE, false},
    };
    for (int kind : kSolverKinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << solver_name(kind) << ", at first solve "
                         << (c.part_clauses == PartClauses::kAtFirstSolve) << ", s " << int(c.s));
            std::unique_ptr<SatSolver> solver = make_solver(kind);
            const uint32_t a = solver->new_variable(false);
            const uint32_t b = solver->new_variable(false);
            const uint32_t cv = solver->new_variable(false);
            const uint32_t s = solver->new_variable(false);
            solver->add_clause(
                LiteralVector{make_literal(s, true), make_literal(a), make_literal(b)},
                GROUP_PERMANENT);
            solver->add_clause(
                LiteralVector{make_literal(s, true), make_literal(a), make_literal(b, true)},
                GROUP_PERMANENT);
            NeighbourhoodEngine engine(*solver, solver->num_variables(), {s}, c.part_clauses);
            engine.fix(s, c.s);
            solver->add_clause(LiteralVector{make_literal(a, true), make_literal(cv)},
                               GROUP_PERMANENT);
            solver->add_clause(LiteralVector{make_literal(a, true), make_literal(cv, true)},
                               GROUP_PERMANENT);
            EXPECT_EQ(engine.part_unsatisfiable({a, b, cv}), c.unsatisfiable);
            // Left free, s is outside the part, and so are its clauses.
            engine.fix(s, SAT_VALUE_UNDEFINED);
            EXPECT_FALSE(engine.part_unsatisfiable({a, b, cv}));
            // The part keeps the clauses it was made with.
            engine.fix(s, c.s);
            EXPECT_EQ(engine.part_unsatisfiable({a, b, cv}), c.unsatisfiable);
        }
    }
}

}  // namespace neighbourhood_engine_tests
