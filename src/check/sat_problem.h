#pragma once
// The base of every checking, resolution and synthesis task: one formula
// over the configurations of one loaded model, the configuration blocks,
// the recorded solutions and the task's own options; the three search
// regimes (one solution, all solutions, minimum cost).
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "boolean/core_guided_search.h"
#include "boolean/literal_vector.h"
#include "boolean/sat_formula.h"
#include "encode/configuration_variables.h"
#include "check/solution.h"
#include "runtime/options.h"
#include "formats/xml_stream.h"
#include "model/bit_vector.h"

class SatProblem {
public:
    // Builds the formula from `store_cnf_formula`, `restrict_branching` and
    // `solver`, takes `all_solutions` and copies the options. Never solves.
    explicit SatProblem(const Options& options);
    SatProblem(const SatProblem&) = delete;
    SatProblem& operator=(const SatProblem&) = delete;

    // The fifteen operations, in this order.
    virtual ~SatProblem();
    virtual XmlNode* make_xml_result(XmlDocument& document) = 0;
    virtual bool run();
    // "\n" and the formula's statistics.
    virtual void print_solver_statistics(FILE* stream);
    virtual void encode_code_relation(uint32_t first_block, uint32_t second_block, int32_t group);
    // One trace per block, decoded from the last model.
    virtual void list_solution_traces(Solution& solution) = 0;
    // Replays every trace as a safe run; false after a reported error.
    virtual bool validate_solution(Solution& solution) = 0;
    virtual void record_solution();
    // The cost of the configurations as binary literals (bit i weighs 2^i).
    virtual LiteralVector encode_cost(int32_t polarity);
    virtual void emit_constraints(int32_t group) = 0;
    virtual bool solve_once();
    // The event literals of every block (non-cut-off events, allocated,
    // not constant), block by block.
    virtual void solution_literals(LiteralVector& out) = 0;
    virtual bool enumerate_all_solutions();
    virtual void min_cost_step(LiteralVector& cost_bits, BitVector& cost_value);
    virtual bool min_cost_search();

    // Appends a block initialised for the model; returns its index.
    virtual uint32_t add_configuration_variables() = 0;

    // The solver call of the minimum-cost search: true when a model was
    // found that the task accepts. Tasks whose models need a further check
    // (cycles of a merged process) loop here until one passes.
    virtual bool solve_for_search();

    // One solve; on a model replaces the last solution and reads the cost.
    bool solve_and_record(const LiteralVector& cost_bits, BitVector& cost_value);
    // The bit-by-bit minimisation of the cost, most significant bit first.
    void minimise_cost_bits(const LiteralVector& cost_bits, BitVector& cost_value);
    // minimise_cost_bits, then choose_among_optima with the cost bits at
    // the value found; the descent's fixing clauses are still in the
    // fixing group.
    void minimise_cost_descending(const LiteralVector& cost_bits, BitVector& cost_value);
    // The cost of the last encode_cost as (weight, literal) pairs, for the
    // core-guided search; false (here) keeps the bit-by-bit minimisation.
    virtual bool cost_literals(WeightedLiterals& out);
    // The core-guided minimisation below the cost value (the recorded
    // solution's or a bound's): each cheaper model replaces the last
    // solution. Ends with the search's optimal assumptions, for
    // choose_among_optima.
    void minimise_cost_core_guided(const WeightedLiterals& costs, BitVector& cost_value);
    // Each solve of the core-guided search, with its time in ticks. Does
    // nothing here.
    virtual void count_search_solve(uint64_t ticks, bool satisfiable);
    // After either search found a model: may pick another one of the same
    // cost under the assumptions, whose models are exactly the optimal
    // ones once the fixing group is emptied. Does nothing here.
    virtual void choose_among_optima(const LiteralVector& optimal_assumptions);
    // Before each core-guided minimisation: its settings and hooks. Does
    // nothing here.
    virtual void configure_core_search(CoreGuidedSearch& search);
    // After each core-guided minimisation, with its outcome; after
    // CORE_SEARCH_BOUNDED the recorded solution is the best found and the
    // search's lower bound what was proved. Does nothing here.
    virtual void core_search_ended(const CoreGuidedSearch& search, CoreSearchOutcome outcome);

    const Options& options() const { return options_; }
    const SolutionList& solutions() const { return solutions_; }
    // The recorded solutions, handed over to another task; none are left.
    SolutionList take_solutions();
    const SatFormula& formula() const { return *formula_; }
    const std::vector<ConfigurationVariables>& configurations() const { return configurations_; }

protected:
    // The task's own: it hands them to the encoders it calls.
    SatFormula& formula() { return *formula_; }
    std::vector<ConfigurationVariables>& configurations() { return configurations_; }
    SolutionList& solution_list() { return solutions_; }

private:
    std::vector<ConfigurationVariables> configurations_;
    std::unique_ptr<SatFormula> formula_;
    SolutionList solutions_;
    const Options options_;
};

// The enumeration callback: records a solution of the task in `context`.
void record_enumerated_model(const TernaryVector& projection, void* context);
