// The difference sets of one signal function: the minimal sets of signals
// on which two states that the function must tell apart differ.
#include <memory>
#include <optional>
#include <utility>

#include "boolean/sat_formula.h"
#include "runtime/exit_status.h"
#include "runtime/messages.h"
#include "synth/minimal_difference_search.h"
#include "synth/synthesis_task.h"

// The collectors' formula and blocks go back at its end.
class SynthesisTask::DifferenceFormulaScope {
public:
    explicit DifferenceFormulaScope(SynthesisTask& task) : task_(task) { swap(); }
    ~DifferenceFormulaScope() { swap(); }
    DifferenceFormulaScope(const DifferenceFormulaScope&) = delete;
    DifferenceFormulaScope& operator=(const DifferenceFormulaScope&) = delete;

private:
    void swap() { task_.swap_formula(task_.difference_formula_, task_.difference_blocks_); }
    SynthesisTask& task_;
};

CubeList SynthesisTask::enumerate_difference_sets()
{
    // The configurations and their codes are the same for every function:
    // they are encoded once, and each function's constraints and blocking
    // clauses go to the groups renewed for it. A formula written out for
    // each solve, or one whose code relation warns with each encoding, is
    // made afresh for each function.
    const bool shared = !formula().store_cnf_formula && !relation_warns();
    std::optional<DifferenceFormulaScope> scope;
    if (shared) {
        if (!difference_formula_)
            difference_formula_ = std::make_unique<SatFormula>(formula().solver_is_zchaff ? 0 : 1,
                                                               formula().restrict_branching, false);
        scope.emplace(*this);
    }
    if (!shared || !difference_encoded_) {
        formula().reset();
        while (configurations().size() < 2)
            add_configuration_variables();
        for (ConfigurationVariables& block : configurations())
            block.init_for_stg(model, formula(), false);
        emit_constraints(GROUP_PERMANENT);
        if (run_stopped())
            return CubeList(model.dummies_begin);
        if (shared) {
            for (ConfigurationVariables& block : configurations())
                block.start_slot_journal();
            difference_encoded_ = true;
        }
    } else {
        for (size_t k = 0; k < 3; ++k)
            formula().renew_clause_group(formula().groups[k]);
        for (ConfigurationVariables& block : configurations())
            block.undo_slot_writes();
    }
    encode_signal_code_constraints(formula().groups[1]);
    if (run_stopped())
        return CubeList(model.dummies_begin);
    const DifferenceLiterals literals{equality_literals_, first_values_, second_values_,
                                      configurations()[0].slot_tables[SLOT_EVENT],
                                      configurations()[1].slot_tables[SLOT_EVENT]};
    CubeList differences =
        MinimalDifferenceSearch(formula(), literals, near_proof_variables_)
            .run(current_signal_, current_triggers(), signal_events_,
                 !formula().store_cnf_formula && function_kind_ != FUNCTION_NEXT_STATE);
    if (run_stopped())
        return CubeList(model.dummies_begin);
    if (differences.size() == 1 && cube_is_all_dont_care(differences.cubes[0])) {
        report_error(csc_conflict_message(model.signals[current_signal_]->name));
        return CubeList(0);
    }
    return differences;
}
