// The screen of method 2: every item's instance in one formula, each
// item's difference under its own selector, solved item by item with the
// search's branching kept near the item.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "boolean/clause_records.h"
#include "boolean/guarded_sat_solver.h"
#include "boolean/neighbourhood_engine.h"
#include "boolean/sat_formula.h"
#include "check/code_conflict_problem.h"
#include "runtime/exit_status.h"

namespace {

// The items' instances in the screening formula, one solve each under the
// item's selector. A near search may branch only on the variables near the
// item's difference: its unsatisfiable answer holds for the item; when it
// assigns them all without a conflict the neighbourhood grows. A near
// search that runs past a budget of propagations makes way for a solve of
// the neighbourhood's own clauses, whose unsatisfiable answer holds for the
// item too at the cost of the neighbourhood's size, not of the formula's;
// only when that does not settle it does the near search go on. Items that
// no neighbourhood settles wait for the whole search, which branches on
// every variable: the decision flags change once for a block of them, not
// per item.
class ItemSearch {
public:
    ItemSearch(SatFormula& formula, const LiteralVector& selectors, uint32_t first_radius,
               int64_t near_propagations);
    // The budget of a near search before the neighbourhood's own solve:
    // near_propagations and so many per variable of the neighbourhood.
    static constexpr int64_t kPropagationsPerNearVariable = 2;
    // The item's instance from the near searches: unsatisfiable, undecided
    // or stopped.
    NearAnswer near_answer(uint32_t item);
    // Every variable a decision variable until end_whole_searches:
    // unsatisfiable, satisfiable or stopped.
    NearAnswer whole_answer(uint32_t item);
    // Back to no decision variable, for near searches.
    void end_whole_searches();

private:
    ItemSearch(SatFormula& formula, const LiteralVector& selectors, ClauseRecords records,
               uint32_t first_radius, int64_t near_propagations);
    // Solves under the item's selector within the budget of propagations
    // (none when negative): undecided past the budget, stopped when the
    // solve failed.
    NearAnswer solve(uint32_t item, int64_t propagations = -1);
    // Whether the clauses of the neighbourhood alone are unsatisfiable
    // under the item's selector.
    bool settled_by_neighbourhood(uint32_t item, const std::vector<uint32_t>& near);

    SatFormula& formula_;
    const LiteralVector& selectors_;
    std::vector<std::vector<uint32_t>> item_variables_;
    std::vector<uint32_t> plain_variables_;
    // The selectors are fixed: every one false but the one of the item
    // asked about. The parts are made from the formula's clauses on first
    // use.
    NeighbourhoodEngine engine_;
    uint32_t first_radius_;
    int64_t near_propagations_;
    bool branching_on_all_ = false;
};

std::vector<uint32_t> variables_of(const LiteralVector& literals)
{
    std::vector<uint32_t> variables;
    for (Literal l : literals)
        variables.push_back(l.variable());
    return variables;
}

// The variables of each item's clauses but the selectors: an item's clauses
// hold its negated selector; the clause of at least one selector holds them
// all positive.
std::vector<std::vector<uint32_t>> item_variables(const ClauseRecords& records,
                                                  const LiteralVector& selectors,
                                                  uint32_t variables)
{
    constexpr uint32_t kNoItem = ~0u;
    std::vector<uint32_t> item_of(variables, kNoItem);
    std::vector<uint8_t> is_selector(variables, 0);
    for (uint32_t i = 0; i < selectors.size(); ++i) {
        item_of[selectors[i].variable()] = i;
        is_selector[selectors[i].variable()] = 1;
    }
    std::vector<std::vector<uint32_t>> own(selectors.size());
    for (const ClauseRecords::Clause clause : records) {
        uint32_t item = kNoItem;
        for (Literal l : clause)
            if (is_selector[l.variable()] && l.is_negated())
                item = item_of[l.variable()];
        if (item == kNoItem)
            continue;
        for (Literal l : clause)
            if (!is_selector[l.variable()])
                own[item].push_back(l.variable());
    }
    for (std::vector<uint32_t>& variables_of_item : own) {
        std::sort(variables_of_item.begin(), variables_of_item.end());
        variables_of_item.erase(std::unique(variables_of_item.begin(), variables_of_item.end()),
                                variables_of_item.end());
    }
    return own;
}

ItemSearch::ItemSearch(SatFormula& formula, const LiteralVector& selectors, uint32_t first_radius,
                       int64_t near_propagations)
    : ItemSearch(formula, selectors, ClauseRecords(formula.clause_source()), first_radius,
                 near_propagations)
{
}

ItemSearch::ItemSearch(SatFormula& formula, const LiteralVector& selectors, ClauseRecords records,
                       uint32_t first_radius, int64_t near_propagations)
    : formula_(formula),
      selectors_(selectors),
      item_variables_(item_variables(records, selectors, formula.num_variables())),
      engine_(formula.clause_source(), std::move(records), formula.num_variables(),
              variables_of(selectors), NeighbourhoodEngine::PartClauses::kAtFirstSolve),
      first_radius_(first_radius),
      near_propagations_(near_propagations)
{
    const uint32_t variables = formula.num_variables();
    for (Literal selector : selectors)
        engine_.fix(selector.variable(), literal_value(selector, SAT_VALUE_FALSE));
    for (uint32_t v = 0; v < variables; ++v) {
        formula.set_decision_variable(v, false);
        if (!engine_.is_fixed(v))
            plain_variables_.push_back(v);
    }
}

NearAnswer ItemSearch::solve(uint32_t item, int64_t propagations)
{
    bool found = false;
    const LiteralVector assumption{selectors_[item]};
    bool decided = formula_.solve_assuming(assumption, propagations, found);
    if (run_stopped() || (!decided && propagations < 0))
        return NearAnswer::kStopped;
    if (!decided)
        return NearAnswer::kUndecided;
    return found ? NearAnswer::kSatisfiable : NearAnswer::kUnsatisfiable;
}

bool ItemSearch::settled_by_neighbourhood(uint32_t item, const std::vector<uint32_t>& near)
{
    const Literal selector = selectors_[item];
    engine_.fix(selector.variable(), literal_value(selector, SAT_VALUE_TRUE));
    const bool settled = engine_.part_unsatisfiable(near);
    engine_.fix(selector.variable(), literal_value(selector, SAT_VALUE_FALSE));
    return settled;
}

NearAnswer ItemSearch::near_answer(uint32_t item)
{
    const NeighbourhoodEngine::Radii radii{first_radius_, UINT32_MAX,
                                           NeighbourhoodEngine::Growth::kDouble};
    return engine_.grow(item_variables_[item], radii, [&](const std::vector<uint32_t>& near) {
        for (uint32_t v : near)
            formula_.set_decision_variable(v, true);
        // A near search that a short budget settles costs less than the
        // neighbourhood's own solver; a satisfiable near search means a
        // satisfiable neighbourhood.
        const int64_t budget =
            near_propagations_ + kPropagationsPerNearVariable * static_cast<int64_t>(near.size());
        NearAnswer answer = solve(item, budget);
        if (answer == NearAnswer::kUndecided)
            answer =
                settled_by_neighbourhood(item, near) ? NearAnswer::kUnsatisfiable : solve(item);
        for (uint32_t v : near)
            formula_.set_decision_variable(v, false);
        return answer;
    });
}

NearAnswer ItemSearch::whole_answer(uint32_t item)
{
    if (!std::exchange(branching_on_all_, true))
        for (uint32_t v : plain_variables_)
            formula_.set_decision_variable(v, true);
    return solve(item);
}

void ItemSearch::end_whole_searches()
{
    if (std::exchange(branching_on_all_, false))
        for (uint32_t v : plain_variables_)
            formula_.set_decision_variable(v, false);
}

}  // namespace

CodeConflictProblem::ItemScreen CodeConflictProblem::screen_items(
    const ItemScreenSettings& settings)
{
    const int32_t first = first_item_index();
    const int32_t end = end_item_index();
    if (first >= end || !conflict_cores().empty() || formula().solver_is_zchaff)
        return ItemScreen::kSomeItem;
    std::unique_ptr<CodeConflictProblem> screen = make_screen_task();
    if (!screen)
        return ItemScreen::kSomeItem;
    screen->restore_difference_slots(difference_slots());
    screen->relation_warning_given_ = relation_warning_given_;
    const ItemScreen answer = screen->screen_own_items(settings);
    if (answer != ItemScreen::kSomeItem) {
        screen_task_ = std::move(screen);
        return answer;
    }
    relation_warning_given_ = screen->relation_warns();
    return ItemScreen::kSomeItem;
}

void CodeConflictProblem::print_solver_statistics(FILE* stream)
{
    if (screen_task_)
        screen_task_->print_solver_statistics(stream);
    else
        SatProblem::print_solver_statistics(stream);
}

CodeConflictProblem::ItemScreen CodeConflictProblem::screen_own_items(
    const ItemScreenSettings& settings)
{
    const int32_t first = first_item_index();
    const int32_t end = end_item_index();
    GuardedSatSolver& guard = formula().wrap_solver<GuardedSatSolver>();

    emit_constraints(GROUP_PERMANENT);
    start_item_rounds();
    LiteralVector selectors;
    for (current_item_ = first; current_item_ < end; ++current_item_) {
        // Every item defines its own literals, as in its own instance.
        if (current_item_ != first)
            for (ConfigurationVariables& block : configurations())
                block.undo_slot_writes();
        Literal selector = formula().new_frozen_literal(true);
        selectors.push_back(selector);
        guard.set_guard(selector.negated());
        encode_item_difference(GROUP_PERMANENT);
        guard.clear_guard();
    }
    // Unsatisfiable exactly when no item's instance is satisfiable: the
    // formula that a screen finding no item stores.
    formula().add_normalised_clause(selectors, GROUP_PERMANENT);
    if (formula().store_cnf_formula)
        formula().dump_cnf();
    bool some_item = false;
    {
        // Blocks of items, each twice as long as the one before: the items
        // of a block that no neighbourhood settles go to the whole search
        // after the block's near searches, so that the decision flags change
        // once a block and a satisfiable item is met soon.
        ItemSearch search(formula(), selectors, settings.first_radius, settings.near_propagations);
        std::vector<uint32_t> undecided;
        const uint32_t items = static_cast<uint32_t>(selectors.size());
        for (uint32_t begin = 0, length = 1; begin < items && !some_item;
             begin += length, length *= 2) {
            const uint32_t block_end = std::min(items, begin + length);
            undecided.clear();
            for (uint32_t item = begin; item < block_end; ++item) {
                const NearAnswer answer = search.near_answer(item);
                if (answer == NearAnswer::kStopped)
                    return ItemScreen::kStopped;
                if (answer == NearAnswer::kUndecided)
                    undecided.push_back(item);
            }
            for (size_t k = 0; k < undecided.size() && !some_item; ++k) {
                const NearAnswer answer = search.whole_answer(undecided[k]);
                if (answer == NearAnswer::kStopped)
                    return ItemScreen::kStopped;
                some_item = answer == NearAnswer::kSatisfiable;
            }
            search.end_whole_searches();
        }
    }
    return some_item ? ItemScreen::kSomeItem : ItemScreen::kNoItem;
}
