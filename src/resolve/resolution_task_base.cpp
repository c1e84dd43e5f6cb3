/*
 * Ties one resolution step to the SAT search. Candidate insertions are numbered, each number gets
 * a selection literal on demand, and after a satisfiable solve the same literals are read back to
 * build a solution. Two kinds of state have separate lifetimes: candidates and their instances go
 * with the prefix, while selection literals, sums and cost literals go with the formula. A solve
 * therefore needs the mutex relation first, then the constraints, then the search, and the model
 * must be read before the formula is renewed.
 */
#include "resolve/resolution_task_base.h"

#include <algorithm>

#include "boolean/bit_vector_encoder.h"
#include "resolve/step_clock.h"
#include "runtime/exit_status.h"
#include "runtime/verbosity.h"
#include "runtime/messages.h"
#include "runtime/options.h"

// Constants and unset slots are answered here, so the model is asked only about other literals.
bool literal_true_in_model(SatFormula& formula, Literal l)
{
    if (l == LIT_TRUE)
        return true;
    if (l == LIT_FALSE || l == LIT_UNSET)
        return false;
    return formula.model_literal_value(l) == SAT_VALUE_TRUE;
}

// Counts positions, not distinct literals: one that is true and listed twice adds 2.
uint32_t count_true_literals(SatFormula& formula, const LiteralVector& literals)
{
    uint32_t n = 0;
    for (Literal l : literals)
        n += literal_true_in_model(formula, l) ? 1 : 0;
    return n;
}

// The callbacks capture `this`, so the task must stay at its address as long as the search can
// call them. Members are initialised in declaration order, so switches_ is ready when step_times_
// takes it.
ResolutionTaskBase::ResolutionTaskBase(const char* name, StgPrefix& prefix, const Options& options,
                                       const CostCoefficients& coefficients)
    : EncodingConflictChecker(prefix, options),
      task_name_(name),
      coefficients_(coefficients),
      switches_(ResolveSwitches::from_options(options)),
      step_times_(switches_),
      sum_literals_(formula())
{
    // The core-guided search of each step, and the choice among its optima.
    MinCostCallbacks callbacks;
    callbacks.cost_literals = [this](WeightedLiterals& out) { return cost_literals(out); };
    callbacks.count_solve = [this](uint64_t ticks, bool satisfiable) {
        count_search_solve(ticks, satisfiable);
    };
    callbacks.choose_among_optima = [this](const LiteralVector& optimal_assumptions) {
        choose_among_optima(optimal_assumptions);
    };
    callbacks.configure = [this](CoreGuidedSearch& search) { configure_core_search(search); };
    callbacks.ended = [this](const CoreGuidedSearch& search, CoreSearchOutcome outcome) {
        core_search_ended(search, outcome);
    };
    set_min_cost_callbacks(std::move(callbacks));
}

ResolutionTaskBase::~ResolutionTaskBase()
{
    ResolutionTaskBase::clear_candidate_caches();
}

// Selection literals are not touched here. They are kept by candidate number, so once the
// candidates change, renew_formula must drop them too, or number i would stand for another
// candidate.
void ResolutionTaskBase::clear_candidate_caches()
{
    candidates_.clear();
    // These entries point at keys inside the instance registry, so they go before the registry is
    // emptied.
    candidate_reductions_cache_.reset();
    instances_.clear();
}

void ResolutionTaskBase::drop_trailing_candidates()
{
    // Without computed candidates there is nothing to drop, and the test avoids computing them
    // just for that.
    if (candidates_.computed())
        candidates_.drop_trailing_general();
}

void ResolutionTaskBase::renew_formula()
{
    // A literal kept past the reset would name a variable of the old formula, and
    // candidate_literal would hand it out again because it is not unset.
    candidate_literals_.clear();
    sum_literals_.clear();
    cost_terms_.drop_literals();
    formula().reset();
}

std::vector<SignalInsertion> ResolutionTaskBase::general_insertions()
{
    return {};
}

bool ResolutionTaskBase::insertion_apply_flag()
{
    return false;
}

std::unique_ptr<ResolutionSolution> ResolutionTaskBase::make_solution()
{
    return std::make_unique<ResolutionSolution>(coefficients());
}

bool ResolutionTaskBase::is_conflict_pair(const EventSet&, const EventSet&)
{
    return false;
}
void ResolutionTaskBase::encode_all_items_difference(int32_t) {}
void ResolutionTaskBase::encode_item_difference(int32_t) {}
int32_t ResolutionTaskBase::end_item_index()
{
    return 0;
}
void ResolutionTaskBase::solutions_from_cores() {}

Literal ResolutionTaskBase::candidate_literal(uint32_t i)
{
    // The table grows only as far as asked: with 2 slots, a request for i = 4 makes 5, and slots 2
    // and 3 stay unset until their own request.
    if (candidate_literals_.size() <= i)
        candidate_literals_.resize(i + 1);
    Literal& l = candidate_literals_[i];
    // Frozen, so that the solver's simplification keeps the variable for later clauses and
    // assumptions.
    if (l == LIT_UNSET)
        l = formula().new_frozen_literal(candidate_literals_no_branch_);
    return l;
}

void ResolutionTaskBase::solution_literals(LiteralVector& out)
{
    out.clear();
    uint32_t n = static_cast<uint32_t>(candidate_insertions().size());
    for (uint32_t i = 0; i < n; ++i)
        out.push_back(candidate_literal(i));
}

// Entry k of weights belongs to entry k of terms: numbers 1 and 4 with weights 3 and 2 give the
// sum 11.
LiteralVector ResolutionTaskBase::encode_cost(int32_t polarity)
{
    std::vector<LiteralVector> terms;
    std::vector<uint64_t> weights;
    setup_cost_terms(terms, weights);
    BitVectorEncoder encoder(formula());
    return encoder.weighted_sum(weights, terms, GROUP_PERMANENT, polarity);
}

// Reads the formula's last model, so it belongs directly after a satisfiable solve.
void ResolutionTaskBase::add_selected_insertions(ResolutionSolution& solution)
{
    const std::vector<SignalInsertion*>& candidates = candidate_insertions();
    for (uint32_t i = 0; i < candidates.size(); ++i)
        if (literal_true_in_model(formula(), candidate_literal(i)))
            solution.add_insertion(*candidates[i]);
}

void ResolutionTaskBase::record_solution()
{
    std::unique_ptr<ResolutionSolution> solution = make_solution();
    add_selected_insertions(*solution);
    if (records_costs()) {
        const CostCoefficients& c = solution->coefficients;
        BitVectorEncoder encoder(formula());
        // A term with weight zero is recorded as 0 without looking at the model.
        solution->delay =
            c.coeff_delay != 0 ? count_true_literals(formula(), cost_terms_.delay) : 0;
        solution->logic = c.coeff_logic != 0 ? encoder.model_value(cost_terms_.logic_bits) : 0;
        // The base is recorded even when the weight is zero; only the count per signal is skipped
        // then.
        uint64_t lock = cost_terms_.base_lock_number;
        if (c.coeff_non_locked_signals != 0) {
            print_verbose(4, "\nLocked signals:");
            for (uint32_t s = 0; s < model().dummies_begin; ++s) {
                const Signal* signal = model().signals[s];
                // A signal without a lock literal counts as not locked.
                bool locked = s < cost_terms_.lock.size() &&
                              literal_true_in_model(formula(), cost_terms_.lock[s]);
                if (locked) {
                    print_verbose(4, " %s", signal->name.c_str());
                } else {
                    // With base 0, two unlocked inputs and one unlocked signal of another kind
                    // give 2 + 2 + 4 = 8. The loop ends at dummies_begin, so dummies add nothing.
                    lock += signal->kind == SIGNAL_INPUT ? 2 : 4;
                }
            }
        }
        solution->lock = lock;
    }
    solution_list().add(std::move(solution));
}

void ResolutionTaskBase::record_best_reduction()
{
    std::vector<std::unique_ptr<ResolutionSolution>> scored = score_reductions();
    // The first of least cost.
    auto cheapest = std::min_element(
        scored.begin(), scored.end(),
        [](const auto& a, const auto& b) { return a->total_cost() < b->total_cost(); });
    // Leaves before the list is emptied, so earlier solutions survive when nothing was scored.
    if (cheapest == scored.end())
        return;
    if (solutions().all_solutions == 0)
        solution_list().items.clear();
    solution_list().add(std::move(*cheapest));
}

bool ResolutionTaskBase::solve_once()
{
    if (options().use_concurrency_reduction) {
        record_best_reduction();
        // Looks at the whole list; a solution found here saves the SAT search.
        if (!solutions().empty())
            return true;
    }
    build_mutex_relation();
    // Outside the minimum-cost loop, emit_constraints defines the pending parity sums itself
    // instead of leaving them until after the cost terms.
    in_min_cost_loop_ = false;
    emit_constraints(GROUP_PERMANENT);
    bool satisfiable = solve_within_effort_bound();
    // A stopped run is treated like an unsatisfiable one, so no model is read from it.
    if (run_stopped() || !satisfiable)
        return false;
    record_solution();
    return true;
}

bool ResolutionTaskBase::enumerate_all_solutions()
{
    if (options().use_concurrency_reduction) {
        std::vector<std::unique_ptr<ResolutionSolution>> scored = score_reductions();
        // Stable, so reductions of equal cost keep their scoring order.
        std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) {
            return a->total_cost() < b->total_cost();
        });
        for (auto& s : scored)
            solution_list().items.push_back(std::move(s));
    }
    build_mutex_relation();
    in_min_cost_loop_ = false;
    // The qualified name is needed: a plain call would enter this override again.
    return SatProblem::enumerate_all_solutions();
}

const SignalInsertion* ResolutionTaskBase::register_insertion(const SignalInsertion& insertion)
{
    return instances_.register_insertion(insertion);
}

const ConcurrencyReduction* ResolutionTaskBase::register_reduction(
    const ConcurrencyReduction& reduction)
{
    return instances_.register_reduction(reduction);
}

const InsertionInstanceList& ResolutionTaskBase::insertion_instances(
    const SignalInsertion& insertion)
{
    return instances_.insertion_instances(insertion, mutable_model(), step_times());
}

const ReductionInstanceList& ResolutionTaskBase::reduction_instances(
    const ConcurrencyReduction& reduction)
{
    return instances_.reduction_instances(reduction, mutable_model(), step_times());
}

void ResolutionTaskBase::set_candidates_for_test(const std::vector<SignalInsertion>& records)
{
    // Copies, so the caller's records need not outlive the call.
    std::vector<std::unique_ptr<SignalInsertion>> owned;
    for (const SignalInsertion& r : records)
        owned.push_back(std::make_unique<SignalInsertion>(r));
    candidates_.assign(std::move(owned));
}

void ResolutionTaskBase::set_cost_terms_for_test(const StepCostTerms& terms)
{
    // Only these four fields change; the other cost terms keep their state.
    cost_terms_.delay = terms.delay;
    cost_terms_.logic_bits = terms.logic_bits;
    cost_terms_.lock = terms.lock;
    cost_terms_.base_lock_number = terms.base_lock_number;
}
