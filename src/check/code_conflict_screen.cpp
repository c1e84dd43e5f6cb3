// The screen of method 2: every item's instance in one formula, each
// item's difference under its own selector, solved item by item with the
// search's branching kept near the item.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "boolean/clause_graph.h"
#include "boolean/guarded_sat_solver.h"
#include "boolean/sat_formula.h"
#include "boolean/subformula_solver.h"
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
    static constexpr int kUndecided = 2;
    // The budget of a near search before the neighbourhood's own solve:
    // near_propagations and so many per variable of the neighbourhood.
    static constexpr int64_t kPropagationsPerNearVariable = 2;
    // The item's instance from the near searches: false, kUndecided, or -1
    // when the solve failed.
    int near_answer(uint32_t item);
    // Every variable a decision variable until end_whole_searches: false,
    // true, or -1 when the solve failed.
    int whole_answer(uint32_t item);
    // Back to no decision variable, for near searches.
    void end_whole_searches();

private:
    // Solves under the item's selector within the budget of propagations
    // (none when negative); kUndecided past the budget, -1 when the solve
    // failed.
    int solve(uint32_t item, int64_t propagations = -1);
    // Whether the clauses of the neighbourhood near_ alone are unsatisfiable
    // under the item's selector.
    bool settled_by_neighbourhood(uint32_t item);

    SatFormula& formula_;
    const LiteralVector& selectors_;
    std::vector<std::vector<uint32_t>> item_variables_;
    std::vector<uint32_t> plain_variables_;
    std::unique_ptr<ClauseGraph> graph_;
    // Made from the formula's clauses on first use: every selector false
    // but the one of the item asked about.
    std::unique_ptr<SubformulaSolver> part_;
    std::vector<uint32_t> near_;
    uint32_t limit_ = 0;
    uint32_t first_radius_;
    int64_t near_propagations_;
    bool branching_on_all_ = false;
};

ItemSearch::ItemSearch(SatFormula& formula, const LiteralVector& selectors, uint32_t first_radius,
                       int64_t near_propagations)
    : formula_(formula),
      selectors_(selectors),
      first_radius_(first_radius),
      near_propagations_(near_propagations)
{
    SatSolver& solver = *formula.solver;
    const uint32_t variables = solver.num_variables();
    std::vector<int32_t> records;
    solver.export_clauses(records);
    constexpr uint32_t kNoItem = ~0u;
    std::vector<uint32_t> item_of(variables, kNoItem);
    std::vector<uint8_t> is_selector(variables, 0);
    for (uint32_t i = 0; i < selectors.size(); ++i) {
        item_of[selectors[i].variable()] = i;
        is_selector[selectors[i].variable()] = 1;
    }
    // An item's clauses hold its negated selector; the clause of at least
    // one selector holds them all positive.
    item_variables_.resize(selectors.size());
    for (size_t position = 0; position < records.size();) {
        const uint32_t length = static_cast<uint32_t>(records[position]);
        const int32_t* literals = records.data() + position + 1;
        position += 1 + length;
        uint32_t item = kNoItem;
        for (uint32_t k = 0; k < length; ++k) {
            const uint32_t code = static_cast<uint32_t>(literals[k]);
            if (is_selector[code >> 1] && (code & 1u))
                item = item_of[code >> 1];
        }
        if (item == kNoItem)
            continue;
        for (uint32_t k = 0; k < length; ++k) {
            const uint32_t v = static_cast<uint32_t>(literals[k]) >> 1;
            if (!is_selector[v])
                item_variables_[item].push_back(v);
        }
    }
    for (std::vector<uint32_t>& own : item_variables_) {
        std::sort(own.begin(), own.end());
        own.erase(std::unique(own.begin(), own.end()), own.end());
    }
    graph_ = std::make_unique<ClauseGraph>(variables, records, is_selector);
    for (uint32_t v = 0; v < variables; ++v) {
        solver.set_decision_variable(v, false);
        if (!is_selector[v])
            plain_variables_.push_back(v);
    }
    // A neighbourhood of more than a quarter of the variables is as good
    // as all of them.
    limit_ = std::max<uint32_t>(variables / 4, 256);
}

int ItemSearch::solve(uint32_t item, int64_t propagations)
{
    bool found = false;
    const LiteralVector assumption{selectors_[item]};
    bool decided = formula_.solve_assuming(assumption, propagations, found);
    if (run_stopped() || (!decided && propagations < 0))
        return -1;
    if (!decided)
        return kUndecided;
    return found ? 1 : 0;
}

bool ItemSearch::settled_by_neighbourhood(uint32_t item)
{
    if (!part_) {
        SatSolver& solver = *formula_.solver;
        const uint32_t variables = solver.num_variables();
        std::vector<int32_t> records;
        solver.export_clauses(records);
        std::vector<uint8_t> is_selector(variables, 0);
        for (Literal selector : selectors_)
            is_selector[selector.variable()] = 1;
        part_ = std::make_unique<SubformulaSolver>(variables, std::move(records), is_selector);
        for (Literal selector : selectors_)
            part_->fix(selector.variable(), literal_value(selector, SAT_VALUE_FALSE));
    }
    const Literal selector = selectors_[item];
    part_->fix(selector.variable(), literal_value(selector, SAT_VALUE_TRUE));
    const bool settled = part_->unsatisfiable_within(near_);
    part_->fix(selector.variable(), literal_value(selector, SAT_VALUE_FALSE));
    return settled;
}

int ItemSearch::near_answer(uint32_t item)
{
    SatSolver& solver = *formula_.solver;
    size_t reached = 0;
    for (uint32_t radius = first_radius_;; radius = radius ? 2 * radius : 1) {
        const bool whole = graph_->neighbourhood(item_variables_[item], radius, limit_, near_);
        if (!whole || near_.size() == reached)
            return kUndecided;
        reached = near_.size();
        for (uint32_t v : near_)
            solver.set_decision_variable(v, true);
        // A near search that a short budget settles costs less than the
        // neighbourhood's own solver; a satisfiable near search means a
        // satisfiable neighbourhood.
        const int64_t budget =
            near_propagations_ + kPropagationsPerNearVariable * static_cast<int64_t>(near_.size());
        int answer = solve(item, budget);
        if (answer == kUndecided)
            answer = settled_by_neighbourhood(item) ? 0 : solve(item);
        for (uint32_t v : near_)
            solver.set_decision_variable(v, false);
        if (answer != 1)
            return answer;
    }
}

int ItemSearch::whole_answer(uint32_t item)
{
    if (!std::exchange(branching_on_all_, true))
        for (uint32_t v : plain_variables_)
            formula_.solver->set_decision_variable(v, true);
    return solve(item);
}

void ItemSearch::end_whole_searches()
{
    if (std::exchange(branching_on_all_, false))
        for (uint32_t v : plain_variables_)
            formula_.solver->set_decision_variable(v, false);
}

}  // namespace

CodeConflictProblem::ItemScreen CodeConflictProblem::screen_items()
{
    const int32_t first = first_item_index();
    const int32_t end = end_item_index();
    if (first >= end || !cores.empty() || formula->solver_is_zchaff)
        return ItemScreen::SOME_ITEM;
    // Nothing is encoded yet: the task's empty formula and blocks are put
    // aside, the screen is built in their place.
    std::unique_ptr<SatFormula> item_formula = std::move(formula);
    std::vector<ConfigurationVariables> item_blocks = std::move(configurations);
    std::vector<LiteralSlot> item_differences = event_difference_slots;
    configurations.clear();
    formula =
        std::make_unique<SatFormula>(item_formula->solver_kind, item_formula->restrict_branching,
                                     item_formula->store_cnf_formula);
    auto guarded = std::make_unique<GuardedSatSolver>(std::move(formula->solver));
    GuardedSatSolver& guard = *guarded;
    formula->solver = std::move(guarded);

    emit_constraints(GROUP_PERMANENT);
    start_item_rounds();
    LiteralVector selectors;
    for (current_item = first; current_item < end; ++current_item) {
        // Every item defines its own literals, as in its own instance.
        if (current_item != first)
            for (ConfigurationVariables& block : configurations)
                block.undo_slot_writes();
        Literal selector = formula->solver->new_frozen_literal(true);
        selectors.push_back(selector);
        guard.set_guard(selector.negated());
        encode_item_difference(GROUP_PERMANENT);
        guard.clear_guard();
    }
    // Unsatisfiable exactly when no item's instance is satisfiable: the
    // formula that a screen finding no item stores.
    formula->add_normalised_clause(selectors, GROUP_PERMANENT);
    if (formula->store_cnf_formula)
        formula->dump_cnf();
    bool some_item = false;
    {
        // Blocks of items, each twice as long as the one before: the items
        // of a block that no neighbourhood settles go to the whole search
        // after the block's near searches, so that the decision flags change
        // once a block and a satisfiable item is met soon.
        ItemSearch search(*formula, selectors, screen_first_radius, screen_near_propagations);
        std::vector<uint32_t> undecided;
        const uint32_t items = static_cast<uint32_t>(selectors.size());
        for (uint32_t begin = 0, length = 1; begin < items && !some_item;
             begin += length, length *= 2) {
            const uint32_t block_end = std::min(items, begin + length);
            undecided.clear();
            for (uint32_t item = begin; item < block_end; ++item) {
                int answer = search.near_answer(item);
                if (answer < 0)
                    return ItemScreen::STOPPED;
                if (answer == ItemSearch::kUndecided)
                    undecided.push_back(item);
            }
            for (size_t k = 0; k < undecided.size() && !some_item; ++k) {
                int answer = search.whole_answer(undecided[k]);
                if (answer < 0)
                    return ItemScreen::STOPPED;
                some_item = answer == 1;
            }
            search.end_whole_searches();
        }
    }
    if (!some_item)
        return ItemScreen::NO_ITEM;
    formula = std::move(item_formula);
    configurations = std::move(item_blocks);
    event_difference_slots = std::move(item_differences);
    current_item = -1;
    relation_warning_given_ = relation_warns();
    return ItemScreen::SOME_ITEM;
}
