#pragma once
// The base of the -T task: the insertion machinery of the resolution
// tasks, task name "deco", with one BDD variable per STG signal and the
// auxiliary variables of the sub-functions ($1 first).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "boolean/cube_list.h"
#include "logic/bdd_cover.h"
#include "logic/logic_expr.h"
#include "resolve/resolution_task_base.h"
#include "synth/subfunction_insertion.h"

class DecompositionTaskBase : public ResolutionTaskBase {
public:
    DecompositionTaskBase(StgPrefix& prefix, const OptionMap& options);
    ~DecompositionTaskBase() override;

    // The next free variable goes to the signal.
    void register_signal(Signal* signal);
    // The base's application, then the variable of the created signal.
    void apply_transformation(const ResolutionSolution& solution) override;
    void clear_candidate_caches() override;

    // The best insertion of g as a new signal for the target whose function
    // is f over $1; null when none is found.
    std::unique_ptr<SubfunctionInsertion> insert_subfunction(const BddHandle& g, const Signal* target, bool local,
                                                             const BddHandle& f);
    void set_insertion_target(const BddHandle& g, const Signal* target, bool local, const BddHandle& f);
    // Drops the cached insertions that no longer apply to the STG.
    void prune_insertion_cache();
    // Every record still applies to the changed STG.
    bool insertions_still_applicable(const std::vector<SignalInsertion>& insertions) const;

    // A minimised cover of f with its columns in signal-index order.
    void function_to_cover(const BddHandle& f, CubeList& cover, std::vector<const Signal*>& signals) const;
    LogicExpr function_to_expression(const BddHandle& f) const;
    std::string function_to_text(const BddHandle& f) const;

    uint32_t next_bdd_variable = 3;
    BddHandle subfunction;
    std::vector<const Signal*> support_signals;
    const Signal* target_signal = nullptr;
    bool local_only = false;
    BddHandle target_function;
    std::vector<BddHandle> aux_variables;
    Signal new_signal;
    std::vector<BddHandle> signal_variables;
    std::vector<const Signal*> variable_signals;
    std::unordered_map<int, std::vector<std::unique_ptr<SubfunctionInsertion>>> insertion_cache;
};
