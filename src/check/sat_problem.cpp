#include "check/sat_problem.h"

#include "runtime/exit_status.h"
#include "runtime/options.h"

namespace {

// True, false or undefined in the last model, constants included.
SatValue value_in_model(SatFormula& formula, Literal l)
{
    if (l == LIT_TRUE)
        return SAT_VALUE_TRUE;
    if (l == LIT_FALSE)
        return SAT_VALUE_FALSE;
    return formula.model_literal_value(l);
}

}  // namespace

SatProblem::SatProblem(const Options& options_in)
    : formula_(std::make_unique<SatFormula>(options_in.solver, options_in.restrict_branching,
                                            options_in.store_cnf_formula)),
      solutions_(options_in.all_solutions),
      options_(options_in)
{
}

SatProblem::~SatProblem() = default;

bool SatProblem::run()
{
    if (options_.all_solutions != 0)
        return enumerate_all_solutions();
    if (options_.min_cost)
        return min_cost_search();
    return solve_once();
}

void SatProblem::print_solver_statistics(FILE* stream)
{
    fputs("\n", stream);
    formula_->print_statistics(stream);
}

void SatProblem::encode_code_relation(uint32_t, uint32_t, int32_t) {}

void SatProblem::record_solution()
{
    auto solution = std::make_unique<Solution>(options_.output_configurations);
    list_solution_traces(*solution);
    solutions_.add(std::move(solution));
}

LiteralVector SatProblem::encode_cost(int32_t)
{
    return LiteralVector();
}

bool SatProblem::solve_once()
{
    emit_constraints(GROUP_PERMANENT);
    bool satisfiable = formula_->solve();
    if (run_stopped() || !satisfiable)
        return false;
    record_solution();
    return true;
}

SolutionList SatProblem::take_solutions()
{
    SolutionList taken = std::move(solutions_);
    solutions_.items.clear();
    return taken;
}

void record_enumerated_model(const TernaryVector&, void* context)
{
    static_cast<SatProblem*>(context)->record_solution();
}

bool SatProblem::enumerate_all_solutions()
{
    emit_constraints(GROUP_PERMANENT);
    LiteralVector projection;
    solution_literals(projection);
    if (run_stopped())
        return false;
    formula_->enumerate_models(projection, formula_->groups[0], record_enumerated_model, this,
                               static_cast<uint32_t>(solutions_.all_solutions));
    return !solutions_.empty();
}

void SatProblem::min_cost_step(LiteralVector& cost_bits, BitVector& cost_value)
{
    if (!solve_once() || run_stopped())
        return;
    solutions_.items.pop_back();
    LiteralVector pinned;
    solution_literals(pinned);
    LiteralVector units;
    for (Literal l : pinned) {
        SatValue v = value_in_model(*formula_, l);
        if (v == SAT_VALUE_TRUE)
            units.push_back(l);
        else if (v == SAT_VALUE_FALSE)
            units.push_back(l.negated());
    }
    int32_t fixing = formula_->groups[2];
    formula_->add_unit_clauses(units.size(), units.data(), fixing, false);
    cost_bits = encode_cost(POLARITY_BOTH);
    if (!run_stopped()) {
        cost_value = BitVector(cost_bits.size());
        solve_and_record(cost_bits, cost_value);
    }
    formula_->groups[2] = formula_->renew_clause_group(fixing);
}

bool SatProblem::solve_for_search()
{
    return formula_->solve();
}

bool SatProblem::solve_and_record(const LiteralVector& cost_bits, BitVector& cost_value)
{
    if (run_stopped())
        return false;
    bool satisfiable = solve_for_search();
    if (run_stopped() || !satisfiable)
        return false;
    if (!solutions_.empty())
        solutions_.items.pop_back();
    record_solution();
    cost_value.clear_all();
    for (uint32_t i = 0; i < cost_bits.size(); ++i)
        if (value_in_model(*formula_, cost_bits[i]) == SAT_VALUE_TRUE)
            cost_value.set(i);
    return true;
}

void SatProblem::minimise_cost_bits(const LiteralVector& cost_bits, BitVector& cost_value)
{
    LiteralVector fixed;
    LiteralVector pending;
    bool last_solve_succeeded = false;
    if (solutions_.empty()) {
        last_solve_succeeded = solve_and_record(cost_bits, cost_value);
        if (run_stopped() || !last_solve_succeeded)
            return;
    }
    for (uint32_t i = cost_bits.size(); i-- > 0;) {
        Literal l = cost_bits[i];
        if (cost_value.test(i)) {
            if (l == LIT_TRUE)
                continue;
            fixed.append(pending);
            if (last_solve_succeeded) {
                formula_->add_unit_clauses(pending.size(), pending.data(), formula_->groups[2],
                                           false);
            } else {
                formula_->groups[2] = formula_->renew_clause_group(formula_->groups[2]);
                formula_->add_unit_clauses(fixed.size(), fixed.data(), formula_->groups[2], false);
            }
            pending.clear();
            if (l == LIT_FALSE) {
                last_solve_succeeded = solve_and_record(cost_bits, cost_value);
                if (!last_solve_succeeded)
                    return;
                continue;
            }
            Literal cleared = l.negated();
            formula_->add_unit_clauses(1, &cleared, formula_->groups[2], false);
            last_solve_succeeded = solve_and_record(cost_bits, cost_value);
            fixed.push_back(last_solve_succeeded ? cleared : l);
            if (run_stopped())
                return;
        } else {
            if (l == LIT_FALSE)
                continue;
            if (l == LIT_TRUE)
                return;
            pending.push_back(l.negated());
        }
    }
}

bool SatProblem::min_cost_search()
{
    LiteralVector cost_bits;
    BitVector cost_value;
    min_cost_step(cost_bits, cost_value);
    if (!run_stopped() && !solutions_.empty()) {
        WeightedLiterals costs;
        if (cost_literals(costs) && costs_fit(costs))
            minimise_cost_core_guided(costs, cost_value);
        else
            minimise_cost_descending(cost_bits, cost_value);
    }
    return !run_stopped() && !solutions_.empty();
}

void SatProblem::minimise_cost_descending(const LiteralVector& cost_bits, BitVector& cost_value)
{
    minimise_cost_bits(cost_bits, cost_value);
    if (run_stopped() || solutions_.empty())
        return;
    // The optimum's models: every cost bit at its value.
    LiteralVector optimum;
    for (uint32_t i = 0; i < cost_bits.size(); ++i) {
        const Literal l = cost_bits[i];
        if (l != LIT_TRUE && l != LIT_FALSE)
            optimum.push_back(cost_value.test(i) ? l : l.negated());
    }
    choose_among_optima(optimum);
}

bool SatProblem::cost_literals(WeightedLiterals&)
{
    return false;
}

void SatProblem::choose_among_optima(const LiteralVector&) {}

void SatProblem::count_search_solve(uint64_t, bool) {}

void SatProblem::configure_core_search(CoreGuidedSearch&) {}

void SatProblem::core_search_ended(const CoreGuidedSearch&, CoreSearchOutcome) {}

void SatProblem::minimise_cost_core_guided(const WeightedLiterals& costs, BitVector& cost_value)
{
    uint64_t bound = 0;
    for (uint32_t i = 0; i < cost_value.bit_count; ++i)
        if (cost_value.test(i))
            bound = i < 64 ? bound | (uint64_t{1} << i) : UINT64_MAX;
    CoreGuidedSearch search(*formula_, costs);
    configure_core_search(search);
    search.on_solve = [this](uint64_t ticks, bool satisfiable) {
        count_search_solve(ticks, satisfiable);
    };
    const CoreSearchOutcome outcome = search.run(bound, [&](uint64_t cost) {
        if (!solutions_.empty())
            solutions_.items.pop_back();
        record_solution();
        cost_value.clear_all();
        for (uint32_t i = 0; i < 64 && i < cost_value.bit_count; ++i)
            if ((cost >> i) & 1)
                cost_value.set(i);
    });
    if (run_stopped())
        return;
    core_search_ended(search, outcome);
    if (outcome != CORE_SEARCH_DONE)
        return;
    choose_among_optima(search.optimal_assumptions());
}
