#pragma once
// The configuration clauses of an STG prefix block: causality, conflicts
// and, when the dummy predicate is set, no maximal dummy event; and the
// enabled literal through chains of dummy events.
#include <cstdint>
#include <functional>
#include <vector>

#include "encode/configuration_variables.h"
#include "model/prefix.h"

using EventPredicate = std::function<bool(const StgEvent*)>;

struct StgConfigurationRules {
    // Empty: the no-maximal-dummy rule is off; else `event_is_dummy`.
    EventPredicate dummy_predicate;

    void enable_no_max_dummies();
    // Causality, conflicts and (with the predicate) no maximal dummies.
    void emit_configuration_constraints(const StgPrefix& prefix, ConfigurationVariables& block,
                                        int32_t group) const;
};

void encode_stg_causality(const StgPrefix& prefix, ConfigurationVariables& block, int32_t group);
void encode_stg_conflicts(const StgPrefix& prefix, ConfigurationVariables& block, int32_t group);
// A non-cut-off event the predicate accepts is followed by one of its
// non-cut-off followers.
void encode_stg_no_max_dummies(const StgPrefix& prefix, ConfigurationVariables& block,
                               int32_t group, EventPredicate predicate);
// The consumers of the event's postset conditions, sorted, cut-offs included.
std::vector<StgEvent*> following_events(const StgEvent* event);

// SLOT_EVENT_ENABLED: with an empty predicate the event's preset is in the
// final cut; otherwise the event becomes enabled after events that the
// predicate selects fire.
Literal node_set_literal(ConfigurationVariables& block, StgEvent* event, int32_t group, int32_t p,
                         const EventPredicate& predicate);
// One literal per node of [first, last), reusing slots that answer p.
template <class Iterator>
void append_node_literals(Iterator first, Iterator last, LiteralVector& out, int32_t group,
                          int32_t p, ConfigurationVariables& block, const EventPredicate& predicate)
{
    for (; first != last; ++first) {
        const LiteralSlot& slot = block.slot_tables[SLOT_EVENT_ENABLED][(*first)->index];
        out.push_back(slot.usable_for(p) ? slot.literal
                                         : node_set_literal(block, *first, group, p, predicate));
    }
}
