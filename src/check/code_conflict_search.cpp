// The three search regimes of the code-conflict tasks, with the per-item
// rounds of method 2.
#include <memory>
#include <utility>
#include <vector>

#include "boolean/guarded_sat_solver.h"
#include "boolean/sat_formula.h"
#include "check/code_conflict_problem.h"
#include "runtime/exit_status.h"

namespace {

bool stopped()
{
    return raise_exit_status(STATUS_OK) >= STATUS_ERROR;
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
    formula = std::make_unique<SatFormula>(item_formula->solver_kind, item_formula->restrict_branching,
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
        Literal selector = formula->solver->new_frozen_literal(false);
        selectors.push_back(selector);
        guard.set_guard(selector.negated());
        encode_item_difference(GROUP_PERMANENT);
        guard.clear_guard();
    }
    formula->add_normalised_clause(selectors, GROUP_PERMANENT);
    // Nothing is read back from the screen's model, so the solver may
    // eliminate any variable.
    for (uint32_t v = 0, n = formula->solver->num_variables(); v < n; ++v)
        formula->solver->set_frozen(v, false);
    // A screen pays where simplification and a short search settle it; a
    // screen that needs more gives way to the per-item rounds.
    bool satisfiable = true;
    const uint64_t budget = screen_propagations_per_variable * formula->solver->num_variables();
    bool decided = formula->solve_within(budget, satisfiable);
    if (stopped())
        return ItemScreen::STOPPED;
    if (decided && !satisfiable)
        return ItemScreen::NO_ITEM;
    formula = std::move(item_formula);
    configurations = std::move(item_blocks);
    event_difference_slots = std::move(item_differences);
    current_item = -1;
    relation_warning_given_ = options.get("inclusion_constraints") == 1 && !prefix_conflict_free;
    return ItemScreen::SOME_ITEM;
}

bool CodeConflictProblem::solve_once()
{
    if (method() == 1)
        return SatProblem::solve_once();
    if (screen_items() != ItemScreen::SOME_ITEM)
        return false;
    emit_constraints(GROUP_PERMANENT);
    start_item_rounds();
    const int32_t first = first_item_index();
    for (current_item = first; current_item < end_item_index(); ++current_item) {
        int32_t group = begin_item_round(current_item == first);
        encode_item_difference(group);
        bool satisfiable = formula->solve();
        if (stopped())
            return false;
        if (satisfiable) {
            record_solution();
            return true;
        }
    }
    return false;
}

bool CodeConflictProblem::enumerate_all_solutions()
{
    // -1 is the largest unsigned count: no limit.
    const uint32_t limit = static_cast<uint32_t>(options.get("all_solutions"));
    auto room = [&] { return cores.size() < limit; };
    if (room()) {
        if (method() == 1) {
            if (solve_once()) {
                while (room()) {
                    add_core_of_last_solution();
                    bool satisfiable = formula->solve();
                    if (stopped())
                        return false;
                    if (!satisfiable)
                        break;
                    record_solution();
                }
            }
            if (stopped())
                return false;
        } else {
            ItemScreen screen = screen_items();
            if (screen == ItemScreen::STOPPED)
                return false;
            if (screen == ItemScreen::SOME_ITEM) {
                emit_constraints(GROUP_PERMANENT);
                start_item_rounds();
                const int32_t first = first_item_index();
                for (current_item = first; current_item < end_item_index() && room(); ++current_item) {
                    int32_t group = begin_item_round(current_item == first);
                    encode_item_difference(group);
                    bool satisfiable = formula->solve();
                    if (stopped())
                        return false;
                    while (satisfiable && room()) {
                        record_solution();
                        add_core_of_last_solution();
                        satisfiable = formula->solve();
                        if (stopped())
                            return false;
                    }
                }
            }
        }
    }
    solutions_from_cores();
    return !solutions.empty();
}

bool CodeConflictProblem::min_cost_search()
{
    if (method() == 1)
        return SatProblem::min_cost_search();
    LiteralVector cost_bits;
    BitVector cost_value;
    min_cost_step(cost_bits, cost_value);
    if (stopped() || solutions.empty())
        return false;
    // Restoring the snapshot of the permanent constraints, not the slots as
    // they are now: those of the found item were defined in the per-item
    // group that the next round deletes.
    const int32_t start = current_item;
    for (current_item = start; current_item < end_item_index(); ++current_item) {
        int32_t group = begin_item_round(current_item == start);
        encode_item_difference(group);
        minimise_cost_bits(cost_bits, cost_value);
        if (stopped())
            return false;
    }
    return true;
}
