#pragma once
// The context of one expansion of a VELIQ predicate over one loaded model:
// the model, the bound names (the predefined sets outermost), the node being
// rewritten and three node lists built on first use.
#include <cstdint>
#include <vector>

#include "model/merged_process.h"
#include "model/prefix.h"
#include "veliq/veliq_expr.h"
#include "veliq/veliq_scope.h"

enum VeliqModelKind : uint8_t {
    VELIQ_MODEL_PN_PREFIX,
    VELIQ_MODEL_STG_PREFIX,
    VELIQ_MODEL_PN_MERGED,
};

class VeliqEnvironment {
public:
    // Each constructor declares the predefined sets of its model kind in the
    // outermost scope, then opens the scope of the user's bindings.
    explicit VeliqEnvironment(const PnPrefix& prefix);
    explicit VeliqEnvironment(const StgPrefix& prefix);
    explicit VeliqEnvironment(const PnMergedProcess& process);
    VeliqEnvironment(const VeliqEnvironment&) = delete;
    VeliqEnvironment& operator=(const VeliqEnvironment&) = delete;
    ~VeliqEnvironment();

    // Expands `e` in place over the model; afterwards `e` is a value, a
    // fail, or a Boolean tree over configuration atoms. The three names say
    // which model kind the caller built the environment over.
    void expand(VeliqExpr& e);
    void expand_pn_prefix(VeliqExpr& e) { expand(e); }
    void expand_stg_prefix(VeliqExpr& e) { expand(e); }
    void expand_pn_merged(VeliqExpr& e) { expand(e); }
    // Runs only the evaluator of e's kind.
    void evaluate_node(VeliqExpr& e);

    VeliqModelKind model_kind() const { return kind_; }
    const PnPrefix* pn_prefix() const { return pn_prefix_; }
    const StgPrefix* stg_prefix() const { return stg_prefix_; }
    const PnMergedProcess* pn_merged() const { return pn_merged_; }

    // Index lists built on first use: conditions of each place (cut-off
    // products included), events of each transition (cut-offs included),
    // transitions of each signal (STG, dummies included).
    const std::vector<std::vector<uint32_t>>& conditions_by_place();
    const std::vector<std::vector<uint32_t>>& events_by_transition();
    const std::vector<std::vector<uint32_t>>& transitions_by_signal();

    // The node being rewritten; null between evaluations.
    VeliqExpr* current = nullptr;
    VeliqScope<VeliqExpr> scope;

private:
    void declare_pn_prefix_sets(const PnPrefix& prefix);
    void declare_stg_prefix_sets(const StgPrefix& prefix);
    void declare_pn_merged_sets(const PnMergedProcess& process);
    void evaluate(VeliqExpr& e);

    VeliqModelKind kind_;
    const PnPrefix* pn_prefix_ = nullptr;
    const StgPrefix* stg_prefix_ = nullptr;
    const PnMergedProcess* pn_merged_ = nullptr;
    std::vector<std::vector<uint32_t>> conditions_by_place_cache_;
    std::vector<std::vector<uint32_t>> events_by_transition_cache_;
    std::vector<std::vector<uint32_t>> transitions_by_signal_cache_;
    bool conditions_built_ = false;
    bool events_built_ = false;
    bool transitions_built_ = false;
};

// Lists of the events of each transition, cut-offs included.
std::vector<std::vector<Event*>> pn_prefix_events_by_transition(const PnPrefix& prefix);
std::vector<std::vector<MpEvent*>> pn_merged_events_by_transition(const PnMergedProcess& process);

// Opens a scope of `scope` for its lifetime.
class VeliqScopeGuard {
public:
    explicit VeliqScopeGuard(VeliqScope<VeliqExpr>& scope) : scope_(scope) { scope_.open_scope(); }
    ~VeliqScopeGuard() { scope_.close_scope(); }
    VeliqScopeGuard(const VeliqScopeGuard&) = delete;
    VeliqScopeGuard& operator=(const VeliqScopeGuard&) = delete;

private:
    VeliqScope<VeliqExpr>& scope_;
};
