// The minimum-cost search of SatProblem, bit by bit and core-guided (with
// the cost literals given as callbacks), on a task whose cost bits are
// three free variables restricted to a set of allowed costs: the result is
// the least allowed cost, found with one solver call per set bit that is
// tried; the calls are counted by a solver stand-in.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "check/sat_problem.h"
#include "check_options.h"
#include "runtime/exit_status.h"

namespace {

// Forwards to the real solver and counts the solves.
class CountingSolver : public SatSolver {
public:
    explicit CountingSolver(std::unique_ptr<SatSolver> inner) : inner(std::move(inner)) {}

    uint32_t new_variable(bool no_branch) override { return inner->new_variable(no_branch); }
    void set_frozen(uint32_t variable, bool frozen) override
    {
        inner->set_frozen(variable, frozen);
    }
    void thaw_all() override { inner->thaw_all(); }
    int32_t new_clause_group() override { return inner->new_clause_group(); }
    void delete_clause_group(int32_t group) override { inner->delete_clause_group(group); }
    void add_clause(uint32_t count, const Literal* literals, int32_t group) override
    {
        inner->add_clause(count, literals, group);
    }
    void simplify(bool turn_off) override { inner->simplify(turn_off); }
    std::unique_ptr<SatVariableIterator> new_variable_iterator() override
    {
        return inner->new_variable_iterator();
    }
    std::unique_ptr<SatClauseIterator> new_clause_iterator() override
    {
        return inner->new_clause_iterator();
    }
    void group_unit_literals(LiteralVector& out) override { inner->group_unit_literals(out); }
    void export_clauses(std::vector<int32_t>& out) override { inner->export_clauses(out); }
    void reset() override { inner->reset(); }
    SatResult solve(bool do_simp, bool turn_off_simp) override
    {
        ++solves;
        return inner->solve(do_simp, turn_off_simp);
    }
    bool solve_assuming(const LiteralVector& assumptions, int64_t propagations,
                        SatResult& result) override
    {
        ++solves;
        return inner->solve_assuming(assumptions, propagations, result);
    }
    bool final_conflict(LiteralVector& out) override { return inner->final_conflict(out); }
    bool solve_within(int64_t propagations, SatResult& result) override
    {
        ++solves;
        return inner->solve_within(propagations, result);
    }
    void set_decision_variable(uint32_t variable, bool decision) override
    {
        inner->set_decision_variable(variable, decision);
    }
    uint64_t propagation_count() override { return inner->propagation_count(); }
    SatValue model_value(uint32_t variable) override { return inner->model_value(variable); }
    const SatValue* model_values() override { return inner->model_values(); }
    uint32_t num_variables() override { return inner->num_variables(); }
    uint32_t num_clauses() override { return inner->num_clauses(); }
    uint32_t num_literals() override { return inner->num_literals(); }

    std::unique_ptr<SatSolver> inner;
    uint32_t solves = 0;
};

// The three cost bits are the task's only "events"; every cost outside
// `allowed` is excluded by a clause, and the first solve is steered to
// `first`. With `with_bits` false the task has no cost literals at all.
class CostTask : public SatProblem {
public:
    CostTask(int solver, std::set<uint32_t> allowed, uint32_t first, bool with_bits = true)
        : SatProblem(check_options(solver, 0)),
          allowed(std::move(allowed)),
          first(first),
          with_bits(with_bits)
    {
        counter = &formula().wrap_solver<CountingSolver>();
    }

    XmlNode* make_xml_result(XmlDocument&) override { return nullptr; }
    void list_solution_traces(Solution& solution) override { solution.traces.clear(); }
    bool validate_solution(Solution&) override { return true; }
    uint32_t add_configuration_variables() override { return 0; }

    void emit_constraints(int32_t group) override
    {
        if (!with_bits || !bits.empty())
            return;
        for (int i = 0; i < 3; ++i)
            bits.push_back(formula().new_frozen_literal(false));
        for (uint32_t value = 0; value < 8; ++value) {
            if (allowed.count(value))
                continue;
            LiteralVector clause;
            for (uint32_t i = 0; i < 3; ++i)
                clause.push_back((value >> i & 1) ? bits[i].negated() : bits[i]);
            formula().add_normalised_clause(clause, group);
        }
    }

    bool solve_once() override
    {
        emit_constraints(GROUP_PERMANENT);
        int32_t steer = formula().push_clause_group();
        for (uint32_t i = 0; i < bits.size(); ++i)
            formula().add_unit_clauses(1, &bits[i], steer, (first >> i & 1) == 0);
        bool satisfiable = formula().solve();
        formula().delete_clause_group(steer);
        if (!satisfiable)
            return false;
        record_solution();
        return true;
    }

    void solution_literals(LiteralVector& out) override { out = bits; }
    LiteralVector encode_cost(int32_t) override { return bits; }

    // The cost bits' weights as the task's cost literals: min_cost_search
    // then takes the core-guided minimisation. Counts the callbacks' calls;
    // each choice among the optima checks that the assumptions' model has
    // the cost it is given.
    void use_core_guided_search()
    {
        MinCostCallbacks callbacks;
        callbacks.cost_literals = [this](WeightedLiterals& out) {
            for (uint32_t i = 0; i < bits.size(); ++i)
                out.push_back({uint64_t{1} << i, bits[i]});
            return true;
        };
        callbacks.count_solve = [this](uint64_t, bool) { ++core_solves; };
        callbacks.ended = [this](const CoreGuidedSearch&, CoreSearchOutcome outcome) {
            outcomes.push_back(outcome);
        };
        callbacks.choose_among_optima = [this](const LiteralVector& optimal_assumptions) {
            LiteralVector assumptions = optimal_assumptions;
            optimal_costs.push_back(
                formula().solve_under(assumptions) == SAT_RESULT_SAT ? model_value() : UINT32_MAX);
        };
        set_min_cost_callbacks(std::move(callbacks));
    }

    uint32_t model_value()
    {
        uint32_t value = 0;
        for (uint32_t i = 0; i < bits.size(); ++i)
            if (formula().model_literal_value(bits[i]) == SAT_VALUE_TRUE)
                value |= 1u << i;
        return value;
    }

    std::set<uint32_t> allowed;
    uint32_t first;
    bool with_bits;
    LiteralVector bits;
    CountingSolver* counter = nullptr;
    uint32_t core_solves = 0;
    std::vector<CoreSearchOutcome> outcomes;
    std::vector<uint32_t> optimal_costs;
};

uint64_t value_of(const BitVector& cost)
{
    uint64_t value = 0;
    for (uint32_t i = 0; i < cost.bit_count; ++i)
        value |= uint64_t{cost.test(i)} << i;
    return value;
}

TEST(MinCostSearch, FirstCostFiveBestFourTakesTwoSolves)
{
    for (int solver : {0, 1}) {
        g_exit_status = STATUS_OK;
        CostTask task(solver, {4, 5}, 5);
        LiteralVector bits;
        BitVector cost;
        task.min_cost_step(bits, cost);
        ASSERT_EQ(task.solutions().size(), 1u);
        EXPECT_EQ(value_of(cost), 5u);
        uint32_t after_step = task.counter->solves;
        task.minimise_cost_bits(bits, cost);
        EXPECT_EQ(task.counter->solves - after_step, 2u) << "solver " << solver;
        EXPECT_EQ(value_of(cost), 4u);
        EXPECT_EQ(task.solutions().size(), 1u);
    }
}

TEST(MinCostSearch, NoCostLiteralsOrCostZeroNeedNoFurtherSolve)
{
    struct Case {
        bool with_bits;
        std::set<uint32_t> allowed;
        uint32_t first;
    } cases[] = {{false, {}, 0}, {true, {0, 3, 7}, 0}};
    for (const Case& c : cases) {
        g_exit_status = STATUS_OK;
        CostTask task(1, c.allowed, c.first, c.with_bits);
        LiteralVector bits;
        BitVector cost;
        task.min_cost_step(bits, cost);
        uint32_t after_step = task.counter->solves;
        task.minimise_cost_bits(bits, cost);
        EXPECT_EQ(task.counter->solves, after_step);
        EXPECT_EQ(value_of(cost), 0u);
        EXPECT_EQ(task.solutions().size(), 1u);
    }
}

// The costs 0..7 whose bits are set in the mask.
std::set<uint32_t> costs_in_mask(uint32_t mask)
{
    std::set<uint32_t> allowed;
    for (uint32_t v = 0; v < 8; ++v)
        if (mask >> v & 1)
            allowed.insert(v);
    return allowed;
}

// Every set of allowed costs and every allowed first cost: the least
// allowed cost, in at most one solve per cost bit, and min_cost_search
// answers true.
TEST(MinCostSearch, BruteForceOverAllCostSets)
{
    for (uint32_t mask = 1; mask < 256; ++mask) {
        std::set<uint32_t> allowed = costs_in_mask(mask);
        for (uint32_t first : allowed) {
            g_exit_status = STATUS_OK;
            CostTask task(1, allowed, first);
            LiteralVector bits;
            BitVector cost;
            task.min_cost_step(bits, cost);
            uint32_t after_step = task.counter->solves;
            task.minimise_cost_bits(bits, cost);
            SCOPED_TRACE("mask " + std::to_string(mask) + " first " + std::to_string(first));
            EXPECT_EQ(value_of(cost), *allowed.begin());
            EXPECT_LE(task.counter->solves - after_step, 3u);

            CostTask whole(1, allowed, first);
            EXPECT_TRUE(whole.min_cost_search());
            EXPECT_EQ(whole.solutions().size(), 1u);
        }
    }
}

// With the task's cost literals given as callbacks: the core-guided
// minimisation ends proved at the least allowed cost, reports its solves,
// and hands the choice among the optima assumptions whose model is optimal.
TEST(MinCostSearch, CoreGuidedCallbacksOverAllCostSets)
{
    uint32_t core_solves = 0;
    for (uint32_t mask = 1; mask < 256; ++mask) {
        std::set<uint32_t> allowed = costs_in_mask(mask);
        for (uint32_t first : allowed) {
            g_exit_status = STATUS_OK;
            SCOPED_TRACE("mask " + std::to_string(mask) + " first " + std::to_string(first));
            CostTask task(1, allowed, first);
            task.use_core_guided_search();
            EXPECT_TRUE(task.min_cost_search());
            EXPECT_EQ(task.solutions().size(), 1u);
            ASSERT_EQ(task.outcomes.size(), 1u);
            EXPECT_EQ(task.outcomes[0], CORE_SEARCH_DONE);
            core_solves += task.core_solves;
            ASSERT_EQ(task.optimal_costs.size(), 1u);
            EXPECT_EQ(task.optimal_costs[0], *allowed.begin());
        }
    }
    EXPECT_GT(core_solves, 0u);
}

}  // namespace
