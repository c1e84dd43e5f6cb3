#pragma once
// The base of every checking, resolution and synthesis task: one search
// (the formula and the recorded solutions) over the configurations of one
// loaded model, the configuration blocks and the task's own options; the
// three search regimes (one solution, all solutions, minimum cost) as the
// task's steps over the search.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "boolean/core_guided_search.h"
#include "boolean/literal_vector.h"
#include "boolean/sat_formula.h"
#include "encode/configuration_variables.h"
#include "check/sat_search.h"
#include "check/solution.h"
#include "runtime/options.h"
#include "formats/xml_stream.h"
#include "model/bit_vector.h"

class SatProblem : private SatSearchHooks {
public:
    // Builds the search from `store_cnf_formula`, `restrict_branching`,
    // `solver` and `all_solutions` and copies the options. Never solves.
    explicit SatProblem(const Options& options);
    SatProblem(const SatProblem&) = delete;
    SatProblem& operator=(const SatProblem&) = delete;

    // The fifteen operations, in this order.
    ~SatProblem() override;
    virtual XmlNode* make_xml_result(XmlDocument& document) = 0;
    virtual bool run();
    // "\n" and the formula's statistics.
    virtual void print_solver_statistics(FILE* stream);
    virtual void encode_code_relation(uint32_t first_block, uint32_t second_block, int32_t group);
    // One trace per block, decoded from the last model.
    virtual void list_solution_traces(Solution& solution) = 0;
    // Replays every trace as a safe run; false after a reported error.
    virtual bool validate_solution(Solution& solution) = 0;
    void record_solution() override;
    // The cost of the configurations as binary literals (bit i weighs 2^i).
    LiteralVector encode_cost(int32_t polarity) override;
    void emit_constraints(int32_t group) override = 0;
    virtual bool solve_once();
    // The event literals of every block (non-cut-off events, allocated,
    // not constant), block by block.
    void solution_literals(LiteralVector& out) override = 0;
    virtual bool enumerate_all_solutions();
    virtual void min_cost_step(LiteralVector& cost_bits, BitVector& cost_value);
    virtual bool min_cost_search();

    // Appends a block initialised for the model; returns its index.
    virtual uint32_t add_configuration_variables() = 0;

    // The solver call of the minimum-cost search: true when a model was
    // found that the task accepts. Tasks whose models need a further check
    // (cycles of a merged process) loop here until one passes.
    bool solve_for_search() override;

    // One solve; on a model replaces the last solution and reads the cost.
    bool solve_and_record(const LiteralVector& cost_bits, BitVector& cost_value)
    {
        return search_.solve_and_record(cost_bits, cost_value);
    }
    // The bit-by-bit minimisation of the cost, most significant bit first.
    void minimise_cost_bits(const LiteralVector& cost_bits, BitVector& cost_value)
    {
        search_.minimise_bits(cost_bits, cost_value);
    }
    // minimise_cost_bits, then the choice among the optima with the cost bits at
    // the value found; the descent's fixing clauses are still in the
    // fixing group.
    void minimise_cost_descending(const LiteralVector& cost_bits, BitVector& cost_value)
    {
        search_.minimise_descending(cost_bits, cost_value);
    }
    // The core-guided minimisation below the cost value (the recorded
    // solution's or a bound's): each cheaper model replaces the last
    // solution. Ends with the search's optimal assumptions, for the
    // choice among the optima.
    void minimise_cost_core_guided(const WeightedLiterals& costs, BitVector& cost_value)
    {
        search_.minimise_core_guided(costs, cost_value);
    }

    const Options& options() const { return options_; }
    const SolutionList& solutions() const { return search_.solutions(); }
    // The recorded solutions, handed over to another task; none are left.
    SolutionList take_solutions() { return search_.take_solutions(); }
    const SatFormula& formula() const { return search_.formula(); }
    const std::vector<ConfigurationVariables>& configurations() const { return configurations_; }

protected:
    // The task's own: it hands them to the encoders it calls.
    SatFormula& formula() { return search_.formula(); }
    std::vector<ConfigurationVariables>& configurations() { return configurations_; }
    SolutionList& solution_list() { return search_.solutions(); }
    // The task's part in the minimum-cost search; none unless given.
    void set_min_cost_callbacks(MinCostCallbacks callbacks)
    {
        search_.set_min_cost_callbacks(std::move(callbacks));
    }

private:
    std::vector<ConfigurationVariables> configurations_;
    SatSearch search_;
    const Options options_;
};
