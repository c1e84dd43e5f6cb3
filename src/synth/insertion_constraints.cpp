// What makes a choice of insertions an implementation of the sub-function:
// every sensitive excitation of a support signal triggers a chosen
// insertion, `$1` feeds the target, no transition of the target waits for
// `$1` alone, and the choices already cached are excluded.
#include <algorithm>

#include "logic/cube_text.h"
#include "model/stg_transition_utils.h"
#include "runtime/exit_status.h"
#include "runtime/verbosity.h"
#include "runtime/messages.h"
#include "synth/decomposition_task_base.h"
#include "synth/gate_literal.h"
#include "synth/synthesis_task.h"

namespace {

// One clause per cube that excludes it: the literals at its 1-positions
// negated, at its 0-positions plain.
void block_cubes(SatFormula& formula, const CubeList& cubes, const LiteralVector& literals,
                 int32_t group)
{
    for (const TernaryVector& cube : cubes.cubes) {
        LiteralVector clause;
        for (uint32_t i = 0; i < cube.variable_count(); ++i) {
            // Any other value leaves the position open and adds no literal. The cube 1, 0, open
            // becomes the clause not l0 or l1.
            uint32_t v = cube.get(i);
            if (v == 1)
                clause.push_back(literals[i].negated());
            else if (v == 0)
                clause.push_back(literals[i]);
        }
        formula.add_normalised_clause(clause, group);
    }
}

bool contains_node(const std::vector<StgPlace*>& places, const StgPlace* p)
{
    return std::find(places.begin(), places.end(), p) != places.end();
}

// The transition of x that the insertion makes wait for `$1` alone.
const StgTransition* waited_transition(const SignalInsertion& r, const Signal* x)
{
    switch (r.kind) {
        case INSERT_BEFORE:
            // Equal sizes mean that the insertion takes over the whole preset. If a place is left
            // out, r.t also waits for that place and not for the new signal alone.
            if (r.t->signal == x && r.places.size() == r.t->preset.size)
                return r.t;
            return nullptr;
        case INSERT_AFTER: {
            std::vector<StgTransition*> consumers;
            for (const StgPlace* p : r.places)
                for (StgTransition* t : p->postset)
                    if (t->signal == x)
                        consumers.push_back(t);
            // A transition that consumes several of the places was collected once for each.
            // Sorting by index makes the duplicates adjacent and fixes which transition is
            // returned if more than one qualifies.
            std::sort(
                consumers.begin(), consumers.end(),
                [](const StgTransition* a, const StgTransition* b) { return a->index < b->index; });
            consumers.erase(std::unique(consumers.begin(), consumers.end()), consumers.end());
            for (const StgTransition* t : consumers) {
                bool within =
                    std::all_of(t->preset.begin(), t->preset.end(), [&](const StgPlace* p) {
                        // Each input place must be covered by the insertion and have no other
                        // consumer. If t consumes p1 and p2 and the insertion covers p1 alone, t
                        // also waits for p2 and does not qualify.
                        return contains_node(r.places, p) && p->postset.size == 1;
                    });
                if (within)
                    return t;
            }
            return nullptr;
        }
        case INSERT_CONCURRENT:
            return nullptr;
        default:
            for (const StgTransition* t : r.targets) {
                if (t->signal != x)
                    continue;
                // The transition waits for the new signal alone when each producer of its input
                // places is a source of the insertion. A single outside producer rules it out.
                bool all_sources = true;
                for (const StgPlace* p : t->preset)
                    for (const StgTransition* u : p->preset)
                        if (std::find(r.sources.begin(), r.sources.end(), u) == r.sources.end())
                            all_sources = false;
                if (all_sources)
                    return t;
            }
            return nullptr;
    }
}

}  // namespace

// For each support signal, enumerates which useful insertions are triggered together when the
// signal is excited and the sub-function is sensitive to it. The cubes come back with phases
// flipped, ready for block_cubes: a cube with 1 at positions 0 and 3 and the rest open turns into
// the clause c0 or c3, so one of the two must be chosen.
CubeList DecompositionTaskBase::trigger_cover_cubes()
{
    const std::vector<SignalInsertion*>& useful = candidate_cache().useful();
    const uint32_t n = static_cast<uint32_t>(useful.size());
    CubeList result(n);
    CubeList found(n);
    ConfigurationVariables& block = reset_first_block();
    LiteralVector codes = signal_code_literals(support_signals_, block, GROUP_PERMANENT);
    // The snapshot is taken after the permanent code literals and before the first question
    // literal. Restoring it after each signal keeps the former and drops the table slots filled
    // for that signal.
    const std::vector<std::vector<LiteralSlot>> saved = block.slot_tables;
    for (const Signal* s : support_signals_) {
        // After a stop, the cover holds only the cubes found so far.
        if (run_stopped())
            break;
        if (s == &new_signal_)
            continue;
        const int32_t group = formula().question_group();
        // The derivative of the sub-function by s is true exactly where flipping s changes its
        // value.
        assert_literal(formula(),
                       derivative_literal(subfunction_, s, support_signals_, codes, group), group);
        LiteralVector excited;
        for (StgEvent* e : model().events)
            if (e->transition->signal == s)
                excited.push_back(event_enabled_literal(e, block, group));
        formula().add_normalised_clause(excited, group);
        LiteralVector triggers;
        for (SignalInsertion* r : useful)
            triggers.push_back(trigger_literal(s, *r, group));
        // Cubes found for earlier signals already demand a choice among their insertions, so an
        // excitation that triggers all of those again needs no clause of its own. This needs the
        // unflipped phases, which is why found is kept beside result.
        block_cubes(formula(), found, triggers, group);
        CubeList cubes = formula().enumerate_one_cubes(triggers, formula().blocking_group());
        for (TernaryVector& cube : cubes.cubes) {
            found.cubes.push_back(TernaryVector::copy(cube));
            cube_flip_phases(cube);
            result.cubes.push_back(std::move(cube));
        }
        formula().renew_blocking_group();
        formula().renew_question_group();
        restore_literal_tables(block, saved);
    }
    return result;
}

void DecompositionTaskBase::emit_constraints(int32_t group)
{
    // The cover is computed first because it works in the same formula, which is then renewed for
    // the real question. The cubes are plain data and survive that.
    CubeList cover = trigger_cover_cubes();
    print_verbose(5, [&] {
        uint32_t literals = 0;
        for (const TernaryVector& cube : cover.cubes)
            for (uint32_t i = 0; i < cube.variable_count(); ++i)
                literals += cube.get(i) != 2 ? 1 : 0;
        return format_message("\n Fun statistics: %u clauses, %u literals\n%s", cover.size(),
                              literals, cover_to_string(cover).c_str());
    });
    renew_formula();
    ResolutionTaskBase::emit_constraints(group);
    const std::vector<SignalInsertion*>& candidates = candidate_insertions();
    LiteralVector selection;
    for (uint32_t k = 0; k < candidates.size(); ++k)
        selection.push_back(candidate_literal(k));
    // The cubes count positions in the useful list while selection follows candidate_insertions,
    // so both lists must have the same order.
    block_cubes(formula(), cover, selection, group);
    if (!local_only_ && target_signal_ != nullptr) {
        LiteralVector clause;
        for (uint32_t k = 0; k < candidates.size(); ++k) {
            TransitionList followers = insertion_visit_b(*candidates[k]);
            // A target transition behind a dummy counts as fed, because dummies are replaced by
            // their successors before the comparison.
            replace_dummy_transitions_by_successors(followers);
            if (std::any_of(followers.begin(), followers.end(),
                            [this](const StgTransition* t) { return t->signal == target_signal_; }))
                clause.push_back(selection[k]);
        }
        formula().add_normalised_clause(clause, group);
    }
    if (target_signal_ != nullptr) {
        std::vector<const StgTransition*> x_transitions;
        for (const StgTransition* t : model().transitions)
            if (t->signal == target_signal_)
                x_transitions.push_back(t);
        std::vector<LiteralVector> waiting(x_transitions.size());
        LiteralVector clause;
        for (uint32_t k = 0; k < candidates.size(); ++k) {
            const StgTransition* t = waited_transition(*candidates[k], target_signal_);
            auto it = std::find(x_transitions.begin(), x_transitions.end(), t);
            if (t != nullptr && it != x_transitions.end())
                waiting[static_cast<size_t>(it - x_transitions.begin())].push_back(selection[k]);
            else
                clause.push_back(selection[k]);
        }
        // If some target transition has no insertion that makes it wait, the condition holds for
        // any choice and no clause is needed.
        bool every_transition_waited = std::all_of(
            waiting.begin(), waiting.end(), [](const LiteralVector& l) { return l.size() > 0; });
        if (every_transition_waited) {
            // Suppose c0 makes one target transition wait, c1 the only other one, and c2 neither.
            // The clause is then c2 or not c0 or not c1, which forbids c0 and c1 together without
            // c2 but allows either of them alone.
            for (LiteralVector& list : waiting)
                clause.push_back(define_gate(formula(), GATE_OR, list, group).negated());
            formula().add_normalised_clause(clause, group);
        }
    }
    if (InsertionCacheEntry* entry =
            find_cache_entry(subfunction_, target_signal_, target_function_)) {
        for (const auto& solution : entry->solutions) {
            if (!solution->is_insertion())
                continue;
            std::vector<SignalInsertion> chosen =
                std::get<std::vector<SignalInsertion>>(solution->transformation);
            // The walk below compares the two lists in step, so chosen must be in the same order
            // as the candidates.
            std::sort(chosen.begin(), chosen.end(), SignalInsertion::less);
            LiteralVector clause;
            size_t next = 0;
            // Only the exact selection is excluded. With three candidates and a cached choice of 0
            // and 2, the clause is not c0 or c1 or not c2, so choosing all three remains possible.
            for (uint32_t k = 0; k < candidates.size(); ++k) {
                if (next < chosen.size() && *candidates[k] == chosen[next]) {
                    clause.push_back(selection[k].negated());
                    ++next;
                } else {
                    clause.push_back(selection[k]);
                }
            }
            // If a cached insertion is no longer among the candidates, no selection can repeat
            // that solution and the clause is dropped.
            if (next == chosen.size())
                formula().add_normalised_clause(clause, group);
        }
    }
}
