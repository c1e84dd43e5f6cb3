// The difference sets of one signal function: the minimal sets of signals
// on which two states that the function must tell apart differ.
#include <algorithm>

#include "boolean/sat_formula.h"
#include "runtime/exit_status.h"
#include "runtime/messages.h"
#include "synth/synthesis_task.h"

CubeList SynthesisTask::enumerate_difference_sets()
{
    formula->reset();
    while (configurations.size() < 2)
        add_configuration_variables();
    for (ConfigurationVariables& block : configurations)
        block.init_for_stg(model, *formula, false);
    emit_constraints(GROUP_PERMANENT);
    encode_signal_code_constraints(formula->groups[1]);
    if (run_stopped())
        return CubeList(model.dummies_begin);
    CubeList differences = minimal_difference_sets();
    if (run_stopped())
        return CubeList(model.dummies_begin);
    if (differences.size() == 1 && cube_is_all_dont_care(differences.cubes[0])) {
        report_error(csc_conflict_message(model.signals[current_signal]->name));
        return CubeList(0);
    }
    return differences;
}

CubeList SynthesisTask::minimal_difference_sets()
{
    const uint32_t n = static_cast<uint32_t>(equality_literals.size());
    CubeList result(n);
    // The signals on which the two states of the last model differ; the
    // triggers, without an equality literal, never do.
    auto model_difference = [&](std::vector<uint32_t>& difference) {
        difference.clear();
        for (uint32_t t = 0; t < n; ++t)
            if (equality_literals[t] != LIT_UNSET &&
                formula->model_literal_value(first_values[t]) !=
                    formula->model_literal_value(second_values[t]))
                difference.push_back(t);
    };
    auto some_equal = [&](const std::vector<uint32_t>& set) {
        LiteralVector clause;
        for (uint32_t t : set)
            clause.push_back(equality_literals[t]);
        return clause;
    };
    // Solves with every signal outside `inside` forced equal (and the
    // clause, when not empty, in the same trial group); the model's
    // difference goes to `found`.
    auto solve_equal_outside = [&](const std::vector<bool>& inside, LiteralVector clause,
                                   std::vector<uint32_t>& found) {
        const int32_t trial = formula->groups[2];
        for (uint32_t t = 0; t < n; ++t)
            if (equality_literals[t] != LIT_UNSET && !inside[t])
                formula->add_unit_clauses(1, &equality_literals[t], trial, false);
        if (!clause.empty())
            formula->add_normalised_clause(clause, trial);
        const bool satisfiable = formula->solve();
        if (satisfiable)
            model_difference(found);
        formula->renew_clause_group(trial);
        return satisfiable;
    };
    std::vector<uint32_t> difference;
    std::vector<uint32_t> smaller;
    std::vector<bool> inside(n);
    // Once, when a model's difference holds the signal itself and more: the
    // signal alone is tried first. Pairs of states that differ on it only
    // are the rule (a C-element's memory) and hard to reach by shrinking a
    // far pair; one forced solve finds or rules them out.
    bool try_alone = current_signal < n && equality_literals[current_signal] != LIT_UNSET;
    // A set found is blocked, so no later one contains it, and a later one
    // inside it replaces it: the list ends with exactly the minimal sets.
    while (formula->solve()) {
        model_difference(difference);
        if (try_alone && difference.size() > 1 &&
            std::find(difference.begin(), difference.end(), current_signal) != difference.end()) {
            try_alone = false;
            inside.assign(n, false);
            inside[current_signal] = true;
            if (solve_equal_outside(inside, LiteralVector(), smaller))
                difference.swap(smaller);
            if (run_stopped())
                return CubeList(n);
        }
        // Shrink while some state pair differs on a proper part of the set
        // only. A single signal needs no test: were the empty set a
        // difference, a later model would show it.
        while (difference.size() > 1) {
            inside.assign(n, false);
            for (uint32_t t : difference)
                inside[t] = true;
            const bool found = solve_equal_outside(inside, some_equal(difference), smaller);
            if (run_stopped())
                return CubeList(n);
            if (!found)
                break;
            difference.swap(smaller);
        }
        TernaryVector cube(n);
        for (uint32_t t = 0; t < n; ++t)
            cube.set(t, 2);
        for (uint32_t t : difference)
            cube.set(t, 0);
        // Two states alike on every signal: a conflict, whatever else was
        // found.
        if (difference.empty()) {
            result.cubes.assign(1, cube);
            return result;
        }
        auto covered = [&](const TernaryVector& old) { return cube.covers(old); };
        result.cubes.erase(std::remove_if(result.cubes.begin(), result.cubes.end(), covered),
                           result.cubes.end());
        result.cubes.push_back(std::move(cube));
        LiteralVector blocking = some_equal(difference);
        formula->add_normalised_clause(blocking, formula->groups[0]);
    }
    return result;
}
