#pragma once
// Configurations of a branching-process prefix (Petri-net or STG) as
// literals and clauses of one configuration block: causality, conflicts,
// the condition, cut, enabled and place literals, and the lists of
// conditions by place. Cut-off events never get a causality or conflict
// clause, so no configuration found contains one. The templates also serve
// merged processes: merged_encoding.h gives the overload of
// encode_condition_produced for their conditions.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "boolean/literal_vector.h"
#include "boolean/sat_formula.h"
#include "encode/configuration_variables.h"
#include "model/bit_vector.h"
#include "model/conditions_by_place.h"
#include "model/node_predicates.h"
#include "model/prefix.h"

// Binds the formula and builds tables 0 to 5 for a Petri-net prefix or
// merged process; no_branch off.
template <class Model>
void init_for_net(ConfigurationVariables& block, const Model& model, SatFormula& formula)
{
    block.formula = &formula;
    block.no_branch = false;
    block.init_node_tables(static_cast<uint32_t>(model.events.size()),
                           static_cast<uint32_t>(model.conditions.size()),
                           static_cast<uint32_t>(model.places.size()),
                           static_cast<uint32_t>(model.transitions.size()));
}

// SLOT_CONDITION_PRODUCED: true for an initial condition, the producer's
// event literal, false when the producer is a cut-off.
template <class ConditionT>
Literal encode_condition_produced(ConfigurationVariables& block, const ConditionT* c, int32_t,
                                  int32_t p)
{
    LiteralSlot& slot = block.slot_tables[SLOT_CONDITION_PRODUCED][c->index];
    if (slot.usable_for(p))
        return slot.literal;
    Literal result = LIT_TRUE;
    if (c->producer != nullptr)
        result =
            event_is_cutoff(c->producer) ? LIT_FALSE : block.slot_variable_literal(c->producer);
    block.note_slot_write(SLOT_CONDITION_PRODUCED, c->index);
    slot.literal = result;
    slot.polarity = POLARITY_BOTH;
    return result;
}

// SLOT_CONDITION_IN_CUT: produced and no non-cut-off consumer taken.
template <class ConditionT>
Literal encode_condition_in_final_cut(ConfigurationVariables& block, const ConditionT* c,
                                      int32_t group, int32_t p)
{
    LiteralSlot& slot = block.slot_tables[SLOT_CONDITION_IN_CUT][c->index];
    if (slot.usable_for(p))
        return slot.literal;
    LiteralVector operands;
    operands.push_back(encode_condition_produced(block, c, group, p));
    for (const auto* f : c->consumers)
        if (!event_is_cutoff(f))
            operands.push_back(block.slot_variable_literal(f).negated());
    block.note_slot_write(SLOT_CONDITION_IN_CUT, c->index);
    block.formula->define_gate_literal(slot, GATE_AND, operands, group, p);
    return slot.literal;
}

// SLOT_EVENT_ENABLED without the dummy predicate: every preset condition is
// in the final cut.
template <class EventT>
Literal encode_event_enabled_in_cut(ConfigurationVariables& block, const EventT* e, int32_t group,
                                    int32_t p)
{
    LiteralSlot& slot = block.slot_tables[SLOT_EVENT_ENABLED][e->index];
    if (slot.usable_for(p))
        return slot.literal;
    LiteralVector operands;
    for (const auto* c : e->preset)
        operands.push_back(encode_condition_in_final_cut(block, c, group, p));
    block.note_slot_write(SLOT_EVENT_ENABLED, e->index);
    block.formula->define_gate_literal(slot, GATE_AND, operands, group, p);
    return slot.literal;
}

// Every non-cut-off event in the block implies that its preset conditions
// are produced.
template <class Model>
void encode_causality(const Model& model, ConfigurationVariables& block, int32_t group)
{
    SatFormula& formula = *block.formula;
    for (const auto* e : model.events) {
        if (event_is_cutoff(e))
            continue;
        Literal n = block.slot_variable_literal(e).negated();
        for (const auto* c : e->preset) {
            Literal y = encode_condition_produced(block, c, group, POLARITY_POSITIVE);
            formula.clause.clear();
            formula.clause.push_back(n);
            formula.clause.push_back(y);
            formula.add_normalised_clause(formula.clause, group);
        }
    }
}

namespace configuration_detail {

// Conditions whose at-most-one constraint over `users` (consumers or
// producers) is implied by another's, or that have fewer than two
// non-cut-off users; candidates are the `sides` (presets or postsets) of
// c's non-cut-off users.
template <class Model, class Users, class Sides>
BitVector redundant_conflicts(const Model& model, Users users, Sides sides)
{
    using ConditionT = typename Model::ConditionType;
    BitVector redundant(static_cast<uint32_t>(model.conditions.size()));
    std::vector<uint8_t> marked(model.events.size(), 0);
    std::vector<ConditionT*> candidates;
    for (const ConditionT* c : model.conditions) {
        if (redundant.test(c->index))
            continue;
        uint32_t k = 0;
        candidates.clear();
        for (const auto* f : users(c)) {
            if (event_is_cutoff(f))
                continue;
            marked[f->index] = 1;
            ++k;
            for (ConditionT* d : sides(f))
                candidates.push_back(d);
        }
        if (k < 2) {
            redundant.set(c->index);
        } else {
            std::sort(candidates.begin(), candidates.end(),
                      [](const ConditionT* a, const ConditionT* b) { return a->index < b->index; });
            candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
            for (const ConditionT* d : candidates) {
                if (d->index <= c->index || redundant.test(d->index))
                    continue;
                uint32_t m = 0;
                uint32_t u = 0;
                for (const auto* f : users(d)) {
                    if (event_is_cutoff(f))
                        continue;
                    ++m;
                    u += marked[f->index] ? 0 : 1;
                }
                if (u == 0) {
                    redundant.set(d->index);
                } else if (m == k + u) {
                    redundant.set(c->index);
                    break;
                }
            }
        }
        for (const auto* f : users(c))
            marked[f->index] = 0;
    }
    return redundant;
}

// At most one of the non-cut-off users of each condition not in `redundant`.
template <class Model, class Users>
void encode_at_most_one_user(const Model& model, ConfigurationVariables& block, int32_t group,
                             const BitVector& redundant, Users users)
{
    LiteralVector literals;
    for (const auto* c : model.conditions) {
        if (redundant.test(c->index))
            continue;
        literals.clear();
        for (const auto* f : users(c))
            if (!event_is_cutoff(f))
                literals.push_back(block.slot_variable_literal(f));
        block.formula->add_at_most_one(literals, group);
    }
}

}  // namespace configuration_detail

// Conditions whose at-most-one constraint over their consumers is implied
// by another's (or that have fewer than two non-cut-off consumers): a set
// bit needs no clause.
template <class Model>
BitVector redundant_conflict_conditions(const Model& model)
{
    return configuration_detail::redundant_conflicts(
        model, [](const auto* c) -> const auto& { return c->consumers; },
        [](const auto* e) -> const auto& { return e->preset; });
}

// At most one non-cut-off consumer of each condition is in the block.
template <class Model>
void encode_forward_conflicts(const Model& model, ConfigurationVariables& block, int32_t group)
{
    configuration_detail::encode_at_most_one_user(
        model, block, group, redundant_conflict_conditions(model),
        [](const auto* c) -> const auto& { return c->consumers; });
}

// SLOT_PLACE_MARKED as the OR of the in-cut literals of the listed
// conditions, with polarity p.
template <class PlaceT, class ConditionT>
Literal encode_place_marked(const PlaceT* place, const std::vector<ConditionT*>& conditions,
                            ConfigurationVariables& block, int32_t group, int32_t p)
{
    LiteralSlot& slot = block.slot_tables[SLOT_PLACE_MARKED][place->index];
    if (slot.usable_for(p))
        return slot.literal;
    LiteralVector operands;
    for (const ConditionT* c : conditions)
        operands.push_back(encode_condition_in_final_cut(block, c, group, p));
    block.note_slot_write(SLOT_PLACE_MARKED, place->index);
    block.formula->define_gate_literal(slot, GATE_OR, operands, group, p);
    return slot.literal;
}

// SLOT_PLACE_MARKED implied by each listed condition being in the final
// cut; the only use is negative.
template <class PlaceT, class ConditionT>
Literal encode_place_marked_one_sided(const PlaceT* place,
                                      const std::vector<ConditionT*>& conditions,
                                      ConfigurationVariables& block, int32_t group)
{
    LiteralSlot& slot = block.slot_tables[SLOT_PLACE_MARKED][place->index];
    if (slot.usable_for(POLARITY_NEGATIVE))
        return slot.literal;
    SatFormula& formula = *block.formula;
    block.note_slot_write(SLOT_PLACE_MARKED, place->index);
    if (slot.literal == LIT_UNSET) {
        slot.literal = formula.new_frozen_literal(formula.restrict_branching);
        slot.polarity = POLARITY_NEGATIVE;
    } else {
        slot.polarity = POLARITY_BOTH;
    }
    Literal m = slot.literal;
    for (const ConditionT* c : conditions) {
        formula.clause.clear();
        if (c->producer != nullptr)
            formula.clause.push_back(block.slot_variable_literal(c->producer).negated());
        for (const auto* y : c->consumers)
            if (!event_is_cutoff(y))
                formula.clause.push_back(block.slot_variable_literal(y));
        formula.clause.push_back(m);
        formula.add_normalised_clause(formula.clause, group);
    }
    return m;
}

inline void encode_pn_prefix_causality(const PnPrefix& prefix, ConfigurationVariables& block,
                                       int32_t group)
{
    encode_causality(prefix, block, group);
}
inline void encode_pn_prefix_conflicts(const PnPrefix& prefix, ConfigurationVariables& block,
                                       int32_t group)
{
    encode_forward_conflicts(prefix, block, group);
}
inline BitVector pn_redundant_conflict_conditions(const PnPrefix& prefix)
{
    return redundant_conflict_conditions(prefix);
}
inline Literal encode_pn_place_marked(const Place* place, const std::vector<Condition*>& conditions,
                                      ConfigurationVariables& block, int32_t group, int32_t p)
{
    return encode_place_marked(place, conditions, block, group, p);
}
inline Literal encode_stg_place_marked(const StgPlace* place,
                                       const std::vector<StgCondition*>& conditions,
                                       ConfigurationVariables& block, int32_t group, int32_t p)
{
    return encode_place_marked(place, conditions, block, group, p);
}
