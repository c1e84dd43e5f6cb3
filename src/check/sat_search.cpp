/*
 * Runs the search regimes over one formula and keeps the recorded solutions matched to the models
 * found. The one-solution and all-solutions regimes emit the task's constraints themselves; the
 * minimum-cost steps rely on an earlier solve having done so. From that first model,
 * step_from_model obtains cost literals and a starting value, which min_cost then lowers by
 * core-guided search or bit by bit. The bitwise descent puts its trial clauses in the fixing
 * group, so they can be dropped while the permanent constraints stay.
 */
#include "check/sat_search.h"

#include "runtime/exit_status.h"
#include "runtime/options.h"

namespace {

// The enumeration callback: records a solution of the task in `context`.
void record_enumerated_model(const TernaryVector&, void* context)
{
    // The context must be passed as a SatSearchHooks pointer, as all() does, since a void pointer
    // cast back to another base would be wrong.
    static_cast<SatSearchHooks*>(context)->record_solution();
}

}  // namespace

SatSearch::SatSearch(const Options& options, SatSearchHooks& hooks)
    : hooks_(hooks),
      formula_(std::make_unique<SatFormula>(options.solver, options.restrict_branching,
                                            options.store_cnf_formula)),
      solutions_(options.all_solutions)
{
}

SatSearch::~SatSearch() = default;

SolutionList SatSearch::take_solutions()
{
    SolutionList taken = std::move(solutions_);
    // A moved-from list has no guaranteed contents, so it is cleared explicitly.
    solutions_.items.clear();
    return taken;
}

bool SatSearch::one()
{
    hooks_.emit_constraints(GROUP_PERMANENT);
    bool satisfiable = formula_->solve();
    // A stopped run records nothing, whatever the solver returned.
    if (run_stopped() || !satisfiable)
        return false;
    hooks_.record_solution();
    return true;
}

bool SatSearch::all()
{
    hooks_.emit_constraints(GROUP_PERMANENT);
    LiteralVector projection;
    hooks_.solution_literals(projection);
    if (run_stopped())
        return false;
    formula_->enumerate_models(projection, formula_->blocking_group(), record_enumerated_model,
                               &hooks_, static_cast<uint32_t>(solutions_.all_solutions));
    return !solutions_.empty();
}

void SatSearch::step_from_model(LiteralVector& cost_bits, BitVector& cost_value)
{
    // Needs a non-empty list. The solve below records a solution again; if it fails, the list
    // stays one shorter and min_cost may find nothing to improve.
    solutions_.items.pop_back();
    LiteralVector pinned;
    hooks_.solution_literals(pinned);
    LiteralVector units;
    for (Literal l : pinned) {
        // Values come from the first model, so they are read before clauses are added or another
        // solve runs. A literal that is neither true nor false there stays free.
        SatValue v = formula_->model_literal_value(l);
        if (v == SAT_VALUE_TRUE)
            units.push_back(l);
        else if (v == SAT_VALUE_FALSE)
            units.push_back(l.negated());
    }
    int32_t fixing = formula_->fixing_group();
    formula_->add_unit_clauses(units.size(), units.data(), fixing, false);
    // Both polarities are needed because the descent asserts cost bits as true as well as false.
    cost_bits = hooks_.encode_cost(POLARITY_BOTH);
    if (!run_stopped()) {
        // Sized before the solve, which only clears and sets bits in place.
        cost_value = BitVector(cost_bits.size());
        solve_and_record(cost_bits, cost_value);
    }
    // Without this the first solution would stay pinned and no cheaper one could be reached.
    formula_->renew_fixing_group();
}

bool SatSearch::min_cost(const LiteralVector& cost_bits, BitVector& cost_value)
{
    if (!run_stopped() && !solutions_.empty()) {
        WeightedLiterals costs;
        if (callbacks_.cost_literals && callbacks_.cost_literals(costs) && costs_fit(costs))
            minimise_core_guided(costs, cost_value);
        else
            minimise_descending(cost_bits, cost_value);
    }
    return !run_stopped() && !solutions_.empty();
}

void SatSearch::replace_last_solution()
{
    if (!solutions_.empty())
        solutions_.items.pop_back();
    hooks_.record_solution();
}

bool SatSearch::solve_and_record(const LiteralVector& cost_bits, BitVector& cost_value)
{
    if (run_stopped())
        return false;
    bool satisfiable = hooks_.solve_for_search();
    if (run_stopped() || !satisfiable)
        return false;
    replace_last_solution();
    cost_value.clear_all();
    for (uint32_t i = 0; i < cost_bits.size(); ++i)
        if (formula_->model_literal_value(cost_bits[i]) == SAT_VALUE_TRUE)
            cost_value.set(i);
    return true;
}

void SatSearch::minimise_bits(const LiteralVector& cost_bits, BitVector& cost_value)
{
    LiteralVector fixed;
    LiteralVector pending;
    bool last_solve_succeeded = false;
    if (solutions_.empty()) {
        last_solve_succeeded = solve_and_record(cost_bits, cost_value);
        if (run_stopped() || !last_solve_succeeded)
            return;
    }
    // With value 5 (bits 101), bit 2 is first tried at 0. If that fails it is kept at 1, bit 1
    // waits in pending as 0, and bit 0 is tried at 0; a model there gives 4. Each success rewrites
    // cost_value, so lower bits are tested against the newest model.
    for (uint32_t i = cost_bits.size(); i-- > 0;) {
        Literal l = cost_bits[i];
        if (cost_value.test(i)) {
            if (l == LIT_TRUE)
                continue;
            fixed.append(pending);
            // After a success the group already holds the fixed literals, so just the pending ones
            // are added. After a failure it also holds the refuted trial clause, so it is renewed
            // and refilled from fixed.
            if (last_solve_succeeded) {
                formula_->add_unit_clauses(pending.size(), pending.data(), formula_->fixing_group(),
                                           false);
            } else {
                formula_->renew_fixing_group();
                formula_->add_unit_clauses(fixed.size(), fixed.data(), formula_->fixing_group(),
                                           false);
            }
            pending.clear();
            // A model cannot set a constant false bit, so the value was a bound from elsewhere; a
            // solve replaces it with a real cost.
            if (l == LIT_FALSE) {
                last_solve_succeeded = solve_and_record(cost_bits, cost_value);
                if (!last_solve_succeeded)
                    return;
                continue;
            }
            Literal cleared = l.negated();
            formula_->add_unit_clauses(1, &cleared, formula_->fixing_group(), false);
            last_solve_succeeded = solve_and_record(cost_bits, cost_value);
            // If clearing the bit is impossible under the higher bits, it must be 1. A stopped
            // solve also lands here as a failure, but the check below returns before that is used.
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

void SatSearch::minimise_descending(const LiteralVector& cost_bits, BitVector& cost_value)
{
    minimise_bits(cost_bits, cost_value);
    if (run_stopped() || solutions_.empty())
        return;
    // The optimum's models: every cost bit at its value.
    LiteralVector optimum;
    for (uint32_t i = 0; i < cost_bits.size(); ++i) {
        const Literal l = cost_bits[i];
        // Constants need no assumption. Value 4 over three variable bits gives bit 2 true and bits
        // 1 and 0 negated.
        if (l != LIT_TRUE && l != LIT_FALSE)
            optimum.push_back(cost_value.test(i) ? l : l.negated());
    }
    choose_among_optima(optimum);
}

void SatSearch::minimise_core_guided(const WeightedLiterals& costs, BitVector& cost_value)
{
    uint64_t bound = 0;
    // Bits 0 and 2 give a bound of 5. A set bit at position 64 or above saturates the bound, since
    // shifting that far is undefined.
    for (uint32_t i = 0; i < cost_value.bit_count; ++i)
        if (cost_value.test(i))
            bound = i < 64 ? bound | (uint64_t{1} << i) : UINT64_MAX;
    CoreGuidedSearch search(*formula_, costs);
    if (callbacks_.configure)
        callbacks_.configure(search);
    search.on_solve = [this](uint64_t ticks, bool satisfiable) {
        if (callbacks_.count_solve)
            callbacks_.count_solve(ticks, satisfiable);
    };
    // Solution and cost change together on each improvement, so an early end still leaves a
    // matching pair.
    const CoreSearchOutcome outcome = search.run(bound, [&](uint64_t cost) {
        replace_last_solution();
        cost_value.clear_all();
        for (uint32_t i = 0; i < 64 && i < cost_value.bit_count; ++i)
            if ((cost >> i) & 1)
                cost_value.set(i);
    });
    if (run_stopped())
        return;
    if (callbacks_.ended)
        callbacks_.ended(search, outcome);
    // Any other outcome has not proved an optimum, so there are no optimal assumptions to choose
    // under.
    if (outcome != CORE_SEARCH_DONE)
        return;
    choose_among_optima(search.optimal_assumptions());
}

void SatSearch::choose_among_optima(const LiteralVector& optimal_assumptions)
{
    if (callbacks_.choose_among_optima)
        callbacks_.choose_among_optima(optimal_assumptions);
}
