// The three search regimes of the code-conflict tasks, with the per-item
// rounds of method 2.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "boolean/guarded_sat_solver.h"
#include "boolean/sat_formula.h"
#include "check/code_conflict_problem.h"
#include "runtime/exit_status.h"
#include "runtime/options.h"

// Tries the first kProbedItems items under a solving budget before the costlier route. It gives 1
// when an item has a model, leaving current_item_ and the open round for the caller, and -1 when
// the run was stopped during a solve. On 0 nothing is settled, and the caller has to emit the
// permanent constraints itself.
int CodeConflictProblem::probe_first_items()
{
    const int32_t first = first_item_index();
    const int32_t end = std::min(end_item_index(), first + kProbedItems);
    if (first >= end || !conflict_cores().empty() || formula().solver_is_zchaff || run_stopped())
        return 0;
    // Saved before anything is encoded, so that the slots put back after the reset name no literal
    // of the discarded formula.
    const std::vector<LiteralSlot> differences = difference_slots();
    emit_constraints(GROUP_PERMANENT);
    start_item_rounds();
    // About what a solve that finds a model at once takes: an item that is
    // hard to settle is left to the screen.
    const int64_t budget = 4 * static_cast<int64_t>(formula().num_literals()) + 10000;
    for (current_item_ = first; current_item_ < end; ++current_item_) {
        encode_item_difference(begin_item_round(current_item_ == first));
        bool satisfiable = false;
        const bool decided = formula().solve_within(budget, satisfiable);
        if (run_stopped())
            return -1;
        // An undecided item ends the probe altogether. Control falls through to the cleanup, and
        // items already found to have no model are not remembered.
        if (!decided)
            break;
        // Returning here skips the cleanup on purpose: the callers go on from this model and this
        // round.
        if (satisfiable)
            return 1;
    }
    // The warning of the inclusion relation stays given.
    relation_warning_given_ = relation_warns();
    // The formula, the configurations, the difference slots and the item snapshot belong together.
    // Keeping one of them past the reset would leave literals of variables that are gone.
    formula().reset();
    configurations().clear();
    restore_difference_slots(differences);
    item_snapshot_.clear();
    current_item_ = -1;
    return 0;
}

// False means either that there is no conflict or that the run was stopped, so callers check
// run_stopped() to tell the two apart. On success current_item_ stays at the item that has the
// model.
bool CodeConflictProblem::solve_once()
{
    if (method() == 1)
        return SatProblem::solve_once();
    const int probe = probe_first_items();
    if (probe != 0) {
        if (probe > 0)
            record_solution();
        return probe > 0;
    }
    if (screen_items() != ItemScreen::kSomeItem)
        return false;
    emit_constraints(GROUP_PERMANENT);
    start_item_rounds();
    const int32_t first = first_item_index();
    for (current_item_ = first; current_item_ < end_item_index(); ++current_item_) {
        // The clauses of this item go into the group returned here, apart from the permanent ones,
        // so that the next round can drop them.
        int32_t group = begin_item_round(current_item_ == first);
        encode_item_difference(group);
        bool satisfiable = formula().solve();
        // Tested before the result is read, since a stopped solve proves nothing about the item.
        if (run_stopped())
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
    const uint32_t limit = static_cast<uint32_t>(options().all_solutions);
    // Counts the cores held, not the models found. An option value of 3 stops at three cores; 0
    // leaves no room, and the search is skipped.
    auto room = [&] { return conflict_cores().size() < limit; };
    if (room()) {
        if (method() == 1) {
            if (solve_once()) {
                while (room()) {
                    add_core_of_last_solution();
                    bool satisfiable = formula().solve();
                    if (run_stopped())
                        return false;
                    if (!satisfiable)
                        break;
                    record_solution();
                }
            }
            if (run_stopped())
                return false;
        } else {
            const int probe = probe_first_items();
            if (probe < 0)
                return false;
            ItemScreen screen = probe > 0 ? ItemScreen::kSomeItem : screen_items();
            if (screen == ItemScreen::kStopped)
                return false;
            if (screen == ItemScreen::kSomeItem) {
                const int32_t first = first_item_index();
                // The probe's rounds are the first, the last one with a model.
                const int32_t start = probe > 0 ? current_item_ : first;
                if (probe == 0) {
                    emit_constraints(GROUP_PERMANENT);
                    start_item_rounds();
                }
                for (current_item_ = start; current_item_ < end_item_index() && room();
                     ++current_item_) {
                    bool satisfiable = true;
                    // The item on which the probe succeeded already has its round and its model,
                    // so encoding and solving are skipped for that one pass.
                    if (probe == 0 || current_item_ != start) {
                        int32_t group = begin_item_round(current_item_ == first);
                        encode_item_difference(group);
                        satisfiable = formula().solve();
                    }
                    if (run_stopped())
                        return false;
                    // The core is added before the next solve; without its clauses the solver
                    // could return the same model again.
                    while (satisfiable && room()) {
                        record_solution();
                        add_core_of_last_solution();
                        satisfiable = formula().solve();
                        if (run_stopped())
                            return false;
                    }
                }
            }
        }
    }
    solutions_from_cores();
    return !solutions().empty();
}

bool CodeConflictProblem::min_cost_search()
{
    if (method() == 1)
        return SatProblem::min_cost_search();
    LiteralVector cost_bits;
    BitVector cost_value;
    min_cost_step(cost_bits, cost_value);
    if (run_stopped() || solutions().empty())
        return false;
    // Restoring the snapshot of the permanent constraints, not the slots as
    // they are now: those of the found item were defined in the per-item
    // group that the next round deletes.
    const int32_t start = current_item_;
    for (current_item_ = start; current_item_ < end_item_index(); ++current_item_) {
        // The found item gets a fresh round as well. cost_bits and cost_value are declared outside
        // the loop and carry over from item to item.
        int32_t group = begin_item_round(current_item_ == start);
        encode_item_difference(group);
        minimise_cost_bits(cost_bits, cost_value);
        if (run_stopped())
            return false;
    }
    return true;
}
