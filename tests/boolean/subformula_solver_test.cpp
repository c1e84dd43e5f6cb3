// The part of a formula within a set of variables against the same part
// picked out of the clause list and solved by brute force, and its
// unsatisfiable answers against the whole formula.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "boolean/subformula_solver.h"
#include "solver_test_support.h"

namespace {

using test_support::brute_force_sat;
using test_support::Clause;

ClauseRecords as_records(const std::vector<Clause>& clauses)
{
    std::vector<int32_t> records;
    for (const Clause& clause : clauses) {
        records.push_back(static_cast<int32_t>(clause.size()));
        for (Literal l : clause)
            records.push_back(static_cast<int32_t>(l.code));
    }
    return ClauseRecords(std::move(records));
}

// The part as documented, taken clause by clause.
std::vector<Clause> part_within(const std::vector<Clause>& clauses,
                                const std::vector<SatValue>& fixed,
                                const std::vector<uint8_t>& fixable, const std::set<uint32_t>& set)
{
    std::vector<Clause> part;
    for (const Clause& clause : clauses) {
        Clause kept;
        bool satisfied = false, outside = false, only_fixable = true;
        for (Literal l : clause) {
            only_fixable = only_fixable && fixable[l.variable()];
            if (fixed[l.variable()] != SAT_VALUE_UNDEFINED)
                satisfied = satisfied || literal_value(l, fixed[l.variable()]) == SAT_VALUE_TRUE;
            else if (set.count(l.variable()) == 0)
                outside = true;
            else
                kept.push_back(l);
        }
        if (!satisfied && !outside && !kept.empty() && !only_fixable)
            part.push_back(kept);
    }
    return part;
}

// The whole formula with the fixed values as unit clauses.
std::vector<Clause> with_fixed_units(std::vector<Clause> clauses,
                                     const std::vector<SatValue>& fixed)
{
    for (uint32_t v = 0; v < fixed.size(); ++v)
        if (fixed[v] != SAT_VALUE_UNDEFINED)
            clauses.push_back({make_literal(v, fixed[v] == SAT_VALUE_FALSE)});
    return clauses;
}

TEST(SubformulaSolver, SettlesWhatLiesWithinTheSet)
{
    auto pos = [](uint32_t v) { return make_literal(v); };
    auto neg = [](uint32_t v) { return make_literal(v, true); };
    // a = 0, b = 1, c = 2, d = 3; s = 4 guards "not d".
    const std::vector<Clause> clauses = {{pos(0), pos(1)}, {pos(0), neg(1)},
                                         {neg(0), pos(2)}, {neg(0), neg(2), pos(3)},
                                         {neg(4), neg(3)}, {pos(4), pos(0), pos(3)}};
    struct Case {
        std::vector<uint32_t> set;
        SatValue s;
        bool unsatisfiable;
    };
    const Case cases[] = {
        {{0, 1, 2, 3}, SAT_VALUE_TRUE, true},
        // Without c the clauses that force d are outside.
        {{0, 1, 3}, SAT_VALUE_TRUE, false},
        // s false satisfies its clauses' guard, and d is free to be true.
        {{0, 1, 2, 3}, SAT_VALUE_FALSE, false},
        {{0, 1, 2, 3}, SAT_VALUE_UNDEFINED, false},
        // Listed twice, and with the fixed s among them.
        {{3, 2, 1, 0, 0, 4}, SAT_VALUE_TRUE, true},
        {{}, SAT_VALUE_TRUE, false},
    };
    SubformulaSolver solver(5, as_records(clauses), {0, 0, 0, 0, 1});
    for (const Case& c : cases) {
        solver.fix(4, c.s);
        EXPECT_EQ(solver.unsatisfiable_within(c.set), c.unsatisfiable)
            << "set of " << c.set.size() << ", s " << int(c.s);
    }
}

TEST(SubformulaSolver, AgreesWithTheBruteForcePartOnRandomFormulas)
{
    int answers[2] = {0, 0};
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 random(seed);
        const uint32_t variables = 6 + seed % 7;
        std::vector<Clause> clauses(variables * 2 + seed % 9);
        for (Clause& clause : clauses) {
            // Lengths 1 to 3, a variable now and then twice.
            const uint32_t length = 1 + random() % 3;
            for (uint32_t k = 0; k < length; ++k)
                clause.push_back(make_literal(random() % variables, random() % 2));
        }
        // The first few variables may be fixed.
        const uint32_t fixable = 1 + seed % 3;
        std::vector<uint8_t> fixable_marks(variables, 0);
        std::fill(fixable_marks.begin(), fixable_marks.begin() + fixable, 1);
        SubformulaSolver solver(variables, as_records(clauses), fixable_marks);
        std::vector<SatValue> fixed(variables, SAT_VALUE_UNDEFINED);
        // Several solves on one solver, the fixed values changing between.
        for (int round = 0; round < 4; ++round) {
            const uint32_t v = random() % fixable;
            fixed[v] = static_cast<SatValue>(random() % 3);
            solver.fix(v, fixed[v]);
            std::set<uint32_t> set;
            std::vector<uint32_t> list;
            for (uint32_t u = 0; u < variables; ++u)
                if (random() % 4 != 0) {
                    set.insert(u);
                    list.push_back(u);
                }
            SCOPED_TRACE(testing::Message() << "seed " << seed << " round " << round);
            const bool unsatisfiable = solver.unsatisfiable_within(list);
            EXPECT_EQ(unsatisfiable,
                      !brute_force_sat(part_within(clauses, fixed, fixable_marks, set)));
            if (unsatisfiable) {
                EXPECT_FALSE(brute_force_sat(with_fixed_units(clauses, fixed)));
            }
            ++answers[unsatisfiable];
        }
    }
    // Both answers occur.
    EXPECT_GT(answers[0], 50);
    EXPECT_GT(answers[1], 50);
}

// Clauses given with a solve join the part when, the fixed values taken
// in, they hold no variable outside the set: also clauses of fixable
// variables only, and a clause that the fixed values leave empty.
TEST(SubformulaSolver, ExtraClausesJoinByTheSameRule)
{
    int answers[2] = {0, 0};
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::mt19937 random(seed);
        const uint32_t variables = 6 + seed % 6;
        auto random_clause = [&] {
            Clause clause;
            const uint32_t length = 1 + random() % 3;
            for (uint32_t k = 0; k < length; ++k)
                clause.push_back(make_literal(random() % variables, random() % 2));
            return clause;
        };
        std::vector<Clause> clauses(variables + seed % 5);
        std::vector<Clause> extra(variables / 2 + seed % 4);
        std::generate(clauses.begin(), clauses.end(), random_clause);
        std::generate(extra.begin(), extra.end(), random_clause);
        std::vector<uint8_t> fixable(variables, 0);
        fixable[0] = fixable[1] = 1;
        std::vector<SatValue> fixed(variables, SAT_VALUE_UNDEFINED);
        fixed[0] = static_cast<SatValue>(random() % 3);
        fixed[1] = static_cast<SatValue>(random() % 3);
        SubformulaSolver solver(variables, as_records(clauses), fixable);
        solver.fix(0, fixed[0]);
        solver.fix(1, fixed[1]);
        std::set<uint32_t> set;
        std::vector<uint32_t> list;
        for (uint32_t u = 0; u < variables; ++u)
            if (random() % 5 != 0) {
                set.insert(u);
                list.push_back(u);
            }
        std::vector<Clause> expected = part_within(clauses, fixed, fixable, set);
        for (const Clause& clause : extra) {
            Clause kept;
            bool satisfied = false, outside = false;
            for (Literal l : clause) {
                if (fixed[l.variable()] != SAT_VALUE_UNDEFINED)
                    satisfied =
                        satisfied || literal_value(l, fixed[l.variable()]) == SAT_VALUE_TRUE;
                else if (set.count(l.variable()) == 0)
                    outside = true;
                else
                    kept.push_back(l);
            }
            if (!satisfied && !outside)
                expected.push_back(kept);
        }
        std::vector<LiteralVector> extra_literals;
        for (const Clause& clause : extra) {
            LiteralVector literals;
            for (Literal l : clause)
                literals.push_back(l);
            extra_literals.push_back(literals);
        }
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        const bool unsatisfiable = solver.unsatisfiable_within(list, extra_literals);
        EXPECT_EQ(unsatisfiable, !brute_force_sat(expected));
        if (unsatisfiable) {
            std::vector<Clause> whole = with_fixed_units(clauses, fixed);
            whole.insert(whole.end(), extra.begin(), extra.end());
            EXPECT_FALSE(brute_force_sat(whole));
        }
        ++answers[unsatisfiable];
    }
    EXPECT_GT(answers[0], 30);
    EXPECT_GT(answers[1], 30);
}

}  // namespace
