#pragma once
// Translation of an expanded, normalised VELIQ predicate into one literal of
// the checker's formula: Boolean connectives become gates defined only in
// the directions their use needs, configuration atoms become the literals
// of the checker's configuration blocks. One encoder per check.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "boolean/literal_slot.h"
#include "veliq/veliq_configurations.h"
#include "veliq/veliq_expr.h"

template <class Model>
class VeliqEncoder {
public:
    using Checker = typename VeliqConfigurationsOf<Model>::type;
    using ConditionT = typename VeliqModelTypes<Model>::ConditionT;
    using EventT = typename VeliqModelTypes<Model>::EventT;
    using PlaceT = typename VeliqModelTypes<Model>::PlaceT;
    using TransitionT = typename VeliqModelTypes<Model>::TransitionT;

    // Fills the per-transition, per-signal and per-place lists from the
    // checker's model; every clause goes into `group`.
    VeliqEncoder(Checker& checker, int32_t group);
    VeliqEncoder(const VeliqEncoder&) = delete;
    VeliqEncoder& operator=(const VeliqEncoder&) = delete;

    // The memo entry of `node` after it has been encoded for polarity p: its
    // literal holds exactly when the node holds for the configurations of
    // the model (in the directions p asks for). The entry stays put while
    // further nodes are encoded. `node` must not be a fail, must belong to a
    // tree that does not change while the encoder lives, and, like every
    // node below it, be of a kind that expansion and normalisation leave.
    LiteralSlot& literal(const VeliqExpr& node, int32_t p);
    LiteralSlot& literal_pn_prefix(const VeliqExpr& node, int32_t p) { return literal(node, p); }
    LiteralSlot& literal_stg_prefix(const VeliqExpr& node, int32_t p) { return literal(node, p); }
    LiteralSlot& literal_pn_merged(const VeliqExpr& node, int32_t p) { return literal(node, p); }

private:
    void encode_gate(const VeliqExpr& node, LiteralSlot& entry, int32_t p);
    void encode_threshold(const VeliqExpr& node, LiteralSlot& entry);
    void encode_let(const VeliqExpr& node, LiteralSlot& entry, int32_t p);
    void encode_atom(const VeliqExpr& node, LiteralSlot& entry, int32_t p);
    Literal state_literal(uint32_t k, const VeliqExpr& x, int32_t p);
    Literal enabled_literal(uint32_t k, const VeliqExpr& x, int32_t p);
    Literal next_literal(uint32_t k, const VeliqExpr& x, int32_t p);
    Literal transition_enabled(uint32_t k, const TransitionT* t, int32_t p);
    bool through_dummies() const;

public:
    // Events of each transition (cut-offs included), by transition index.
    std::vector<std::vector<EventT*>> transition_events;
    // STG prefixes: events of each non-dummy signal (cut-offs included) and
    // the signals' chains of high stretches.
    std::vector<std::vector<StgEvent*>> signal_events;
    SignalChains signal_chains;
    Checker& checker;
    int32_t group;
    std::unordered_map<const VeliqExpr*, LiteralSlot> memo;
    // A let's binding of its variable to its value node, with the bindings
    // in force at the let: the value is encoded in those, so that an inner
    // let of the same name does not capture its variables.
    struct Binding {
        const std::string* name;
        const VeliqExpr* value;
        const Binding* outer;
    };
    // The innermost binding in force; null outside every let.
    const Binding* scope = nullptr;
    // Conditions of each place that can be in a final cut.
    std::vector<std::vector<ConditionT*>> place_conditions;
};

extern template class VeliqEncoder<PnPrefix>;
extern template class VeliqEncoder<StgPrefix>;
extern template class VeliqEncoder<PnMergedProcess>;
