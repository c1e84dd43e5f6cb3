#pragma once
// The search regimes of a task over its one formula: one solution, all
// solutions, and the minimum cost (bit by bit or core-guided). The search
// owns the formula and the recorded solutions; what a model means, and how
// the task constrains and costs it, it asks of the task through its hooks.
#include <cstdint>
#include <functional>
#include <memory>

#include "boolean/core_guided_search.h"
#include "boolean/literal_vector.h"
#include "boolean/sat_formula.h"
#include "check/solution.h"
#include "model/bit_vector.h"

struct Options;

// What the search asks of its task.
class SatSearchHooks {
public:
    virtual ~SatSearchHooks() = default;

    // The task's constraints, in the group.
    virtual void emit_constraints(int32_t group) = 0;
    // Adds the last model's solution to the search's solutions.
    virtual void record_solution() = 0;
    // The literals that tell two solutions apart: the enumeration's
    // projection, and what the minimum-cost step fixes at the first model.
    virtual void solution_literals(LiteralVector& out) = 0;
    // The cost of the task's solutions as binary literals (bit i weighs 2^i).
    virtual LiteralVector encode_cost(int32_t polarity) = 0;
    // The solver call of the minimum-cost search: true when a model was
    // found that the task accepts.
    virtual bool solve_for_search() = 0;
};

// The task's part in the minimum-cost search beyond its hooks. An empty
// callback does nothing; without cost literals the search keeps the
// bit-by-bit descent.
struct MinCostCallbacks {
    // The cost as (weight, literal) pairs for the core-guided search; false
    // keeps the bit-by-bit minimisation.
    std::function<bool(WeightedLiterals& out)> cost_literals;
    // Each solve of the core-guided search, with its time in ticks.
    std::function<void(uint64_t ticks, bool satisfiable)> count_solve;
    // After either minimisation found a model: may pick another one of the
    // same cost under the assumptions, whose models are exactly the optimal
    // ones once the fixing group is emptied.
    std::function<void(const LiteralVector& optimal_assumptions)> choose_among_optima;
    // Before each core-guided minimisation: its settings and hooks.
    std::function<void(CoreGuidedSearch& search)> configure;
    // After each core-guided minimisation, with its outcome; after
    // CORE_SEARCH_BOUNDED the recorded solution is the best found and the
    // search's lower bound what was proved.
    std::function<void(const CoreGuidedSearch& search, CoreSearchOutcome outcome)> ended;
};

class SatSearch {
public:
    // Builds the formula from `store_cnf_formula`, `restrict_branching` and
    // `solver`, and the solution list with `all_solutions`. Never solves.
    SatSearch(const Options& options, SatSearchHooks& hooks);
    SatSearch(const SatSearch&) = delete;
    SatSearch& operator=(const SatSearch&) = delete;
    ~SatSearch();

    SatFormula& formula() { return *formula_; }
    const SatFormula& formula() const { return *formula_; }
    SolutionList& solutions() { return solutions_; }
    const SolutionList& solutions() const { return solutions_; }
    // The recorded solutions, handed over; none are left.
    SolutionList take_solutions();
    void set_min_cost_callbacks(MinCostCallbacks callbacks) { callbacks_ = std::move(callbacks); }

    // The task's constraints, one solve, and on a model its solution.
    bool one();
    // The task's constraints and every model up to the `all_solutions`
    // limit, told apart by the task's solution literals; true when one was
    // recorded.
    bool all();
    // After a first model, recorded as the last solution: fixes the solution
    // literals at their values in it, encodes the cost and solves for a
    // first cost value (replacing that solution). The fixing group is
    // renewed after.
    void step_from_model(LiteralVector& cost_bits, BitVector& cost_value);
    // Below the first step's cost value: the core-guided minimisation when
    // the task gives fitting cost literals, else the bit-by-bit descent.
    // True when a solution is recorded and the run was not stopped.
    bool min_cost(const LiteralVector& cost_bits, BitVector& cost_value);

    // One solve; on a model replaces the last solution and reads the cost.
    bool solve_and_record(const LiteralVector& cost_bits, BitVector& cost_value);
    // The bit-by-bit minimisation of the cost, most significant bit first.
    void minimise_bits(const LiteralVector& cost_bits, BitVector& cost_value);
    // minimise_bits, then the choice among the optima with the cost
    // bits at the value found; the descent's fixing clauses are still in
    // the fixing group.
    void minimise_descending(const LiteralVector& cost_bits, BitVector& cost_value);
    // The core-guided minimisation below the cost value (the recorded
    // solution's or a bound's): each cheaper model replaces the last
    // solution. Ends with the search's optimal assumptions, for the task's
    // choice among the optima.
    void minimise_core_guided(const WeightedLiterals& costs, BitVector& cost_value);

private:
    // Drops the last solution, if any, and records the model's.
    void replace_last_solution();
    void choose_among_optima(const LiteralVector& optimal_assumptions);

    SatSearchHooks& hooks_;
    MinCostCallbacks callbacks_;
    std::unique_ptr<SatFormula> formula_;
    SolutionList solutions_;
};
