/*
 * Tests SatFormula on two solvers: kind 0 is the zChaff adapter and kind 1 the MiniSat adapter.
 * The tests follow one path: create variables, put clauses in the permanent group or in a numbered
 * one, solve, then read back the model, the statistics line, the CNF dump or the enumerated
 * patterns. Numbered groups are the means of taking clauses back, so the enumeration tests add
 * blocking clauses to one group and renew it before starting again. The exit status and the tick
 * counter are process-wide, so tests that touch the status put it back to zero.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "boolean/minisat_solver_adapter.h"
#include "boolean/sat_formula.h"
#include "boolean/sat_time.h"
#include "boolean/zchaff_solver_adapter.h"
#include "runtime/exit_status.h"
#include "solver_test_support.h"

using namespace test_support;

namespace {

Literal pos(uint32_t v)
{
    return make_literal(v);
}
Literal neg(uint32_t v)
{
    return make_literal(v, true);
}

// Prints through a temporary FILE because print_statistics writes to a stream. The rewind is
// needed between writing and reading on the same stream. At most 255 bytes come back, so a longer
// report would be cut off.
std::string statistics_text(SatFormula& formula)
{
    FILE* f = tmpfile();
    formula.print_statistics(f);
    rewind(f);
    char buffer[256] = {};
    size_t n = fread(buffer, 1, sizeof buffer - 1, f);
    fclose(f);
    return std::string(buffer, n);
}

// The parameter is the solver kind that each test passes to the SatFormula constructor.
class FormulaTest : public ::testing::TestWithParam<int> {};

TEST(SatFormula, UnknownSolverKindWarnsAndUsesMinisat)
{
    // The status is shared by the whole process. Clearing it here ties the later STATUS_WARNING
    // check to this constructor call, and clearing it again afterwards keeps the warning out of
    // the tests that follow.
    g_exit_status.store(0);
    ::testing::internal::CaptureStderr();
    SatFormula formula(7, false, false);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "\nWarning: there is no SAT solver 7; the default SAT solver is used\n");
    EXPECT_EQ(g_exit_status.load(), STATUS_WARNING);
    EXPECT_EQ(formula.solver_kind, 1);
    EXPECT_FALSE(formula.solver_is_zchaff);
    EXPECT_NE(dynamic_cast<const MinisatSolverAdapter*>(&formula.solver()), nullptr);
    g_exit_status.store(0);

    SatFormula zchaff(0, true, false);
    EXPECT_TRUE(zchaff.solver_is_zchaff);
    EXPECT_NE(dynamic_cast<const ZchaffSolverAdapter*>(&zchaff.solver()), nullptr);
    // A new formula opens three groups. zChaff numbers them from 1 and MiniSat from 0, so callers
    // must go through the groups vector and not assume an id.
    EXPECT_EQ(zchaff.groups, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(formula.groups, (std::vector<int32_t>{0, 1, 2}));
}

TEST_P(FormulaTest, StatisticsLine)
{
    SatFormula formula(GetParam(), false, false);
    uint32_t a = formula.new_frozen_variable(false);
    uint32_t b = formula.new_frozen_variable(false);
    Literal ab[2] = {pos(a), neg(b)};
    formula.add_clause(2, ab, GROUP_PERMANENT);
    std::string expected =
        "Original Num Var/Cl/Lit\t\t\t" + std::to_string(formula.num_variables()) + "/" +
        std::to_string(formula.num_clauses()) + "/" + std::to_string(formula.num_literals());
    EXPECT_EQ(statistics_text(formula), expected);
    // The first check takes its numbers from the formula's own counters, so it would pass even if
    // these were wrong. This one fixes them: two variables, one clause, two literals. It also
    // shows that printing does not change the counts.
    EXPECT_EQ(statistics_text(formula), "Original Num Var/Cl/Lit\t\t\t2/1/2");
}

TEST_P(FormulaTest, GroupsRenewAndUnits)
{
    SatFormula formula(GetParam(), false, false);
    // Gate logging is off until a log is installed. From here on the formula reports the variables
    // of its unit clauses to it.
    formula.gate_log = std::make_unique<GateDefinitionLog>();
    uint32_t x = formula.new_frozen_variable(false);
    int32_t g = formula.push_clause_group();
    ASSERT_EQ(formula.groups.size(), 4u);
    // One array serves three calls by offset: a count of 2 from the start takes LIT_TRUE and x,
    // units + 1 takes x alone, and units + 2 takes LIT_FALSE. LIT_TRUE is already satisfied, so it
    // puts no constraint on the formula.
    Literal units[3] = {LIT_TRUE, pos(x), LIT_FALSE};
    formula.add_unit_clauses(2, units, g, false);
    EXPECT_TRUE(formula.gate_log->variables().count(x));
    ASSERT_TRUE(formula.solve());
    EXPECT_EQ(formula.model_literal_value(pos(x)), SAT_VALUE_TRUE);
    // Negated: NOT x in another group contradicts.
    formula.add_unit_clauses(1, units + 1, formula.groups[1], true);
    EXPECT_FALSE(formula.solve());
    // Renewing drops the clauses of the group and stores the new id in the same slot. NOT x
    // disappears while x stays in g, so the formula is satisfiable again.
    int32_t renewed = formula.renew_clause_group(formula.groups[1]);
    EXPECT_EQ(formula.groups[1], renewed);
    EXPECT_TRUE(formula.solve());
    // LIT_FALSE adds the empty clause to its group.
    formula.add_unit_clauses(1, units + 2, g, false);
    EXPECT_FALSE(formula.solve());
    formula.delete_clause_group(g);
    // A deleted group leaves -1 in its slot and the vector keeps its length, so the indices of the
    // other groups stay valid. Only the reset below brings the length back to three.
    EXPECT_EQ(formula.groups[3], -1);
    EXPECT_TRUE(formula.solve());
    formula.reset();
    EXPECT_EQ(formula.groups.size(), 3u);
    EXPECT_EQ(formula.num_variables(), 0u);
    EXPECT_TRUE(formula.gate_log->variables().empty());
}

TEST(SatFormula, GateLogKeepsFirstDefinitionAndForgetsDeletedGroups)
{
    SatFormula formula(1, false, false);
    formula.gate_log = std::make_unique<GateDefinitionLog>();
    GateDefinitionLog& log = *formula.gate_log;
    int32_t g = formula.push_clause_group();
    // Five calls leave two entries. Variable 5 keeps its OR because the later XOR does not replace
    // it, 6 is stored under another group, and 7 and 8 are skipped because a plain literal and a
    // default gate are not recorded. Deleting g then removes 5 and leaves 6.
    log.record_definition(5, g, Gate(GATE_OR, {pos(1), pos(2)}));
    log.record_definition(5, g, Gate(GATE_XOR, {pos(1), pos(2)}));
    log.record_definition(6, formula.groups[0], Gate(GATE_OR, {pos(1), pos(2)}));
    log.record_definition(7, g, Gate(GATE_LITERAL, {pos(1)}));
    log.record_definition(8, g, Gate());
    ASSERT_EQ(log.definitions().size(), 2u);
    EXPECT_EQ(log.definitions().at(5).gate.op(), GATE_OR);
    formula.delete_clause_group(g);
    ASSERT_EQ(log.definitions().size(), 1u);
    EXPECT_EQ(log.definitions().count(6), 1u);
}

// A solver stub whose solve answers a fixed result.
class FixedResultSolver : public MinisatSolverAdapter {
public:
    explicit FixedResultSolver(SatResult r) : result(r) {}
    // Only the solve call is replaced; variables, groups and clauses still go through the real
    // MiniSat adapter. The formula must therefore reach solve by virtual dispatch for the stub to
    // take effect.
    SatResult solve(bool, bool) override { return result; }
    SatResult result;
};

TEST(SatFormula, SolveFailuresAreReported)
{
    struct Case {
        SatResult result;
        bool answer;
        const char* message;
    };
    const Case cases[] = {
        {SAT_RESULT_SAT, true, ""},
        {SAT_RESULT_UNSAT, false, ""},
        {SAT_RESULT_TIMEOUT, false, "\nError: SAT solver timeout\n"},
        {SAT_RESULT_MEMOUT, false, "\nError: memory overflow\n"},
        {SAT_RESULT_ERROR, false, "\nError: error while solving a SAT instance\n"},
    };
    for (const Case& c : cases) {
        SatFormula formula(1, false, false);
        // The formula takes ownership of the stub, and each case gets a new formula, so no result
        // carries over to the next one.
        formula.replace_solver(std::make_unique<FixedResultSolver>(c.result));
        uint64_t ticks = g_sat_ticks;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(formula.solve(), c.answer);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message);
        // The tick counter grows across solves and is never reset here. A stubbed solve can take
        // less than one tick, so equality has to be accepted.
        EXPECT_GE(g_sat_ticks.load(), ticks);
    }
    g_exit_status.store(0);
}

TEST_P(FormulaTest, CnfDump)
{
    // The third constructor argument turns the dump on. Each solve writes formula.cnf into the
    // working directory under that fixed name, hence the temporary directory.
    in_temp_directory([&] {
        SatFormula formula(GetParam(), false, true);
        uint32_t a = formula.new_frozen_variable(false);
        uint32_t b = formula.new_frozen_variable(false);
        Literal ab[2] = {pos(a), neg(b)};
        formula.add_clause(2, ab, GROUP_PERMANENT);
        EXPECT_TRUE(formula.solve());
        // DIMACS numbers are the variable index plus one, since 0 ends a clause. With zChaff the
        // two variables are 1 and 2, the line reads "2 -3 0" and the header must say 3, one more
        // than the variable count. With MiniSat they are 0 and 1, giving "1 -2 0" and a header of
        // 2.
        uint32_t header_variables = formula.num_variables() + (GetParam() == 0 ? 1 : 0);
        std::string line = std::to_string(a + 1) + " -" + std::to_string(b + 1) + " 0\n";
        EXPECT_EQ(read_file("formula.cnf"),
                  "p cnf " + std::to_string(header_variables) + " 1\n" + line);
        // The dump after a solve holds the same clause (MiniSat may reorder
        // its literals).
        EXPECT_TRUE(formula.solve());
        std::string swapped = "-" + std::to_string(b + 1) + " " + std::to_string(a + 1) + " 0\n";
        std::string again = read_file("formula.cnf");
        std::string head = "p cnf " + std::to_string(header_variables) + " 1\n";
        EXPECT_TRUE(again == head + line || (GetParam() == 1 && again == head + swapped)) << again;
    });
}

TEST(SatFormula, CnfDumpOfPermanentEmptyClause)
{
    in_temp_directory([] {
        SatFormula formula(1, false, true);
        formula.add_clause(0, nullptr, GROUP_PERMANENT);
        EXPECT_FALSE(formula.solve());
        // An empty clause has no literals to print, so its line holds just a space and the
        // terminating 0. It still counts as one clause in the header.
        EXPECT_EQ(read_file("formula.cnf"), "p cnf 0 1\n 0\n");
    });
    in_temp_directory([] {
        SatFormula formula(1, false, true);
        uint32_t a = formula.new_frozen_variable(false);
        EXPECT_EQ(a, 0u);
        Literal clause[2] = {pos(0), neg(formula.new_frozen_variable(false))};
        formula.add_clause(2, clause, GROUP_PERMANENT);
        EXPECT_TRUE(formula.solve());
        EXPECT_EQ(read_file("formula.cnf"), "p cnf 2 1\n1 -2 0\n");
    });
}

struct Collected {
    std::vector<std::vector<uint32_t>> models;
};

// Enumeration callback; context must point to a Collected. The values are copied out one by one,
// so nothing refers to the model after the callback returns. A value is 0, 1 or 2, where 2 stands
// for an unset position.
void collect(const TernaryVector& model, void* context)
{
    auto* c = static_cast<Collected*>(context);
    std::vector<uint32_t> values;
    for (uint32_t i = 0; i < model.variable_count(); ++i)
        values.push_back(model.get(i));
    c->models.push_back(values);
}

TEST_P(FormulaTest, EnumerateModels)
{
    SatFormula formula(GetParam(), false, false);
    uint32_t v[3];
    for (uint32_t& x : v)
        x = formula.new_frozen_variable(false);
    Literal clause[2] = {pos(v[0]), pos(v[1])};
    formula.add_clause(2, clause, GROUP_PERMANENT);
    // A third variable that occurs in no clause still gets a value through
    // the unit in the base group.
    Literal unit = neg(v[2]);
    // The unit goes into groups[0] while the enumerations below block in groups[1]. Renewing
    // groups[1] can then forget the blocking clauses without losing this unit.
    formula.add_clause(1, &unit, formula.groups[0]);

    Collected none;
    // A limit of 0 must end the enumeration before the callback runs, even though the formula has
    // models.
    formula.enumerate_models(LiteralVector{pos(v[0])}, formula.groups[1], collect, &none, 0);
    EXPECT_TRUE(none.models.empty());

    Collected once;
    // With nothing to project on, all models share the one empty pattern. Blocking it yields the
    // empty clause, so the run ends after one model although the limit is 10.
    formula.enumerate_models(LiteralVector{}, formula.groups[1], collect, &once, 10);
    EXPECT_EQ(once.models.size(), 1u);
    EXPECT_FALSE(formula.solve());  // the empty blocking clause
    formula.renew_clause_group(formula.groups[1]);

    // The projection (x0, NOT x1, LIT_TRUE, LIT_UNSET, x2) has exactly the
    // three patterns of x0 OR x1, each once.
    LiteralVector projection{pos(v[0]), neg(v[1]), LIT_TRUE, LIT_UNSET, pos(v[2])};
    Collected all;
    formula.enumerate_models(projection, formula.groups[1], collect, &all, 10);
    std::set<std::vector<uint32_t>> seen(all.models.begin(), all.models.end());
    // Traced by model: x0=1, x1=0 gives 1,1; x0=1, x1=1 gives 1,0; x0=0, x1=1 gives 0,0, because
    // the second position holds NOT x1. The rest is constant: LIT_TRUE reads 1, LIT_UNSET reads 2
    // and x2 is forced to 0.
    std::set<std::vector<uint32_t>> expected = {{1, 1, 1, 2, 0}, {1, 0, 1, 2, 0}, {0, 0, 1, 2, 0}};
    // The count is taken from the vector because the set would hide a pattern reported twice.
    EXPECT_EQ(all.models.size(), 3u);
    EXPECT_EQ(seen, expected);

    Collected limited;
    // Without this renewal the three patterns would still be blocked and the limited run would
    // find none.
    formula.renew_clause_group(formula.groups[1]);
    formula.enumerate_models(projection, formula.groups[1], collect, &limited, 2);
    EXPECT_EQ(limited.models.size(), 2u);
}

// Brute-force check of the cube enumeration over a small formula: every
// model's pattern is covered by some cube, every cube is realised by a model,
// and no cube covers another.
TEST_P(FormulaTest, EnumerateCubes)
{
    for (bool ones : {false, true}) {
        SatFormula formula(GetParam(), false, false);
        uint32_t v[4];
        for (uint32_t& x : v)
            x = formula.new_frozen_variable(false);
        std::vector<Clause> clauses = {{pos(v[0]), pos(v[1]), neg(v[2])},
                                       {neg(v[0]), pos(v[3])},
                                       {neg(v[1]), neg(v[3]), pos(v[2])}};
        for (const Clause& c : clauses)
            formula.add_clause(static_cast<uint32_t>(c.size()), c.data(), GROUP_PERMANENT);
        LiteralVector projection{pos(v[0]), neg(v[1]), pos(v[2]), pos(v[3])};
        CubeList cubes = ones ? formula.enumerate_one_cubes(projection, formula.groups[2])
                              : formula.enumerate_zero_cubes(projection, formula.groups[2]);
        EXPECT_EQ(cubes.variable_count, 4u);
        ASSERT_FALSE(cubes.cubes.empty());
        // The value a cube keeps: 0 for zero cubes, 1 for one cubes. Positions without it become
        // 2, don't care, so the opposite value may not appear in a cube, as the last loop checks.
        uint32_t kept = ones ? 1 : 0;
        std::vector<bool> realised(cubes.size(), false);
        // Variables are numbered from 0 or from 1: five bits cover both.
        for (uint64_t a = 0; a < 32; ++a) {
            bool model = true;
            for (const Clause& c : clauses)
                model = model && clause_true(c, a);
            if (!model)
                continue;
            TernaryVector pattern(4);
            for (uint32_t i = 0; i < 4; ++i)
                pattern.set(i, clause_true({projection[i]}, a) ? 1 : 0);
            bool covered = false;
            for (uint32_t c = 0; c < cubes.size(); ++c) {
                if (!cubes.cubes[c].covers(pattern))
                    continue;
                covered = true;
                // Realised when the model also keeps no further position.
                bool exact = true;
                // Covering alone is too weak here. For zero cubes, 0222 covers the pattern 0011,
                // but that pattern has a second zero; only 0111 has its zeros exactly where the
                // cube has them and so realises it.
                for (uint32_t i = 0; i < 4; ++i)
                    exact = exact && ((pattern.get(i) == kept) == (cubes.cubes[c].get(i) == kept));
                if (exact)
                    realised[c] = true;
            }
            EXPECT_TRUE(covered) << "model " << a << (ones ? " ones" : " zeros");
        }
        for (uint32_t c = 0; c < cubes.size(); ++c) {
            std::string text;
            for (uint32_t i = 0; i < 4; ++i)
                text += std::to_string(cubes.cubes[c].get(i));
            EXPECT_TRUE(realised[c]) << text << (ones ? " ones" : " zeros");
            // Covering has a direction, so both orders of each pair are tested. This also catches
            // a cube listed twice.
            for (uint32_t d = 0; d < cubes.size(); ++d) {
                if (c != d) {
                    EXPECT_FALSE(cubes.cubes[c].covers(cubes.cubes[d])) << c << " " << d;
                }
            }
            for (uint32_t i = 0; i < 4; ++i)
                EXPECT_NE(cubes.cubes[c].get(i), 1 - kept);
        }
    }
}

TEST_P(FormulaTest, ZeroCubesStopAtAllDontCare)
{
    SatFormula formula(GetParam(), false, false);
    uint32_t x = formula.new_frozen_variable(false);
    Literal unit = pos(x);
    formula.add_clause(1, &unit, GROUP_PERMANENT);
    // x is forced to 1, LIT_TRUE is 1 and LIT_UNSET has no value, so there is no zero to keep and
    // the cube is 222. It covers every pattern, which ends the enumeration.
    CubeList cubes =
        formula.enumerate_zero_cubes(LiteralVector{pos(x), LIT_TRUE, LIT_UNSET}, formula.groups[0]);
    ASSERT_EQ(cubes.size(), 1u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(cubes.cubes[0].get(i), 2u);
    // Nothing was blocked: the group is still satisfiable.
    EXPECT_TRUE(formula.solve());
}

INSTANTIATE_TEST_SUITE_P(BothSolvers, FormulaTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // The returned text becomes part of the test name, so googletest
                             // needs it to be unique for each parameter and made of letters,
                             // digits and underscores.
                             return solver_name(info.param);
                         });

}  // namespace
