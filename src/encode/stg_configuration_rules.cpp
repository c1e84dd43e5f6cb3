/*
 * Restricts a block to configurations of an STG prefix and works out when an event is enabled in
 * them. One stored predicate both switches on the rule against maximal dummy events and picks the
 * events it applies to. An enabled literal comes from the final cut or, given a predicate, from a
 * walk that yields required and excluded events. Both ways cache in the same slot, which does not
 * record the predicate, so a block has to keep to one.
 */
#include "encode/stg_configuration_rules.h"

#include <algorithm>

#include "encode/enabling_sets.h"
#include "boolean/sat_formula.h"
#include "encode/prefix_encoding.h"

void StgConfigurationRules::enable_no_max_dummies()
{
    dummy_predicate = [](const StgEvent* e) { return event_is_dummy(e); };
}

void StgConfigurationRules::emit_configuration_constraints(const StgPrefix& prefix,
                                                           ConfigurationVariables& block,
                                                           int32_t group) const
{
    encode_stg_causality(prefix, block, group);
    encode_stg_conflicts(prefix, block, group);
    if (dummy_predicate)
        encode_stg_no_max_dummies(prefix, block, group, dummy_predicate);
}

void encode_stg_causality(const StgPrefix& prefix, ConfigurationVariables& block, int32_t group)
{
    encode_causality(prefix, block, group);
}

void encode_stg_conflicts(const StgPrefix& prefix, ConfigurationVariables& block, int32_t group)
{
    encode_forward_conflicts(prefix, block, group);
}

std::vector<StgEvent*> following_events(const StgEvent* event)
{
    std::vector<StgEvent*> followers;
    for (const StgCondition* c : event->postset)
        for (StgEvent* f : c->consumers)
            followers.push_back(f);
    // An event that consumes two of the postset conditions is collected twice; sorting by index
    // puts the copies side by side for unique and makes the order independent of addresses.
    std::sort(followers.begin(), followers.end(),
              [](const StgEvent* a, const StgEvent* b) { return a->index < b->index; });
    followers.erase(std::unique(followers.begin(), followers.end()), followers.end());
    return followers;
}

void encode_stg_no_max_dummies(const StgPrefix& prefix, ConfigurationVariables& block,
                               int32_t group, EventPredicate predicate)
{
    SatFormula& formula = *block.formula;
    for (const StgEvent* e : prefix.events) {
        if (event_is_cutoff(e) || !predicate(e))
            continue;
        // For a dummy e with followers f, g and a cut-off h, the clause is f or g or not e. If no
        // follower remains, it shrinks to not e, which keeps e out of the block altogether.
        formula.clause.clear();
        for (const StgEvent* f : following_events(e))
            if (!event_is_cutoff(f))
                formula.clause.push_back(block.slot_variable_literal(f));
        formula.clause.push_back(block.slot_variable_literal(e).negated());
        formula.add_normalised_clause(formula.clause, group);
    }
}

Literal node_set_literal(ConfigurationVariables& block, StgEvent* event, int32_t group, int32_t p,
                         const EventPredicate& predicate)
{
    if (!predicate)
        return encode_event_enabled_in_cut(block, event, group, p);
    LiteralSlot& slot = block.slot_tables[SLOT_EVENT_ENABLED][event->index];
    if (slot.usable_for(p))
        return slot.literal;
    std::vector<StgEvent*> required;
    std::vector<StgEvent*> excluded;
    static thread_local EnablingWalk<StgEvent> walk;
    walk.collect_sets(
        event, [&predicate](const StgEvent* e) { return predicate(e); }, required, excluded);
    // The literal holds when the required events are all in the block and none of the excluded
    // ones is.
    LiteralVector operands;
    for (const StgEvent* e : excluded)
        operands.push_back(block.slot_variable_literal(e).negated());
    for (const StgEvent* e : required)
        operands.push_back(block.slot_variable_literal(e));
    block.note_slot_write(SLOT_EVENT_ENABLED, event->index);
    block.formula->define_gate_literal(slot, GATE_AND, operands, group, p);
    return slot.literal;
}
