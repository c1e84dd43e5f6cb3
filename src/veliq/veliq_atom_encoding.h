// The configuration atoms: which literal of which configuration block
// encodes $, @ and ' on each kind of model node. Member definitions of
// VeliqEncoder, included where the class is instantiated.
#pragma once

#include <type_traits>

#include "boolean/sat_formula.h"
#include "veliq/veliq_encoder.h"
#include "runtime/options.h"

template <class Model>
bool VeliqEncoder<Model>::through_dummies() const
{
    if constexpr (std::is_same_v<Model, StgPrefix>)
        return checker.veliq_options().enable_via_dummies;
    else
        return false;
}

// Picks the checker's literal for block k by the kind of the operand x. A place is handed over
// with the conditions listed for it in place_conditions, found by the place's index.
template <class Model>
Literal VeliqEncoder<Model>::state_literal(uint32_t k, const VeliqExpr& x, int32_t p)
{
    switch (x.kind()) {
        case VELIQ_CONDITION:
            return checker.veliq_condition_in_cut(k, x.record<ConditionT>(), group, p);
        case VELIQ_EVENT:
            return checker.veliq_event_in_configuration(k, x.record<EventT>());
        case VELIQ_PLACE: {
            const PlaceT* place = x.record<PlaceT>();
            return checker.veliq_place_marked(k, place, place_conditions[place->index], group, p);
        }
        // Any other kind is taken to be a signal. The test must be a compile-time one, since the
        // checkers of the other models have no veliq_signal_value to call.
        default:
            if constexpr (std::is_same_v<Model, StgPrefix>)
                return checker.veliq_signal_value(k, x.record<Signal>(), signal_chains, group, p);
            else
                return LIT_FALSE;
    }
}

// An event is asked about directly, a transition through its events, and a signal through its list
// in signal_events; without signals in the model the last case is constantly false.
template <class Model>
Literal VeliqEncoder<Model>::enabled_literal(uint32_t k, const VeliqExpr& x, int32_t p)
{
    switch (x.kind()) {
        case VELIQ_EVENT:
            return checker.veliq_event_enabled(k, x.record<EventT>(), group, p, through_dummies());
        case VELIQ_TRANSITION:
            return transition_enabled(k, x.record<TransitionT>(), p);
        default:
            if constexpr (std::is_same_v<Model, StgPrefix>) {
                const Signal* s = x.record<Signal>();
                return checker.veliq_signal_enabled(k, s, signal_events[s->index], group, p,
                                                    through_dummies());
            } else {
                return LIT_FALSE;
            }
    }
}

// The kind of x is not examined: for an STG prefix it must be a signal.
template <class Model>
Literal VeliqEncoder<Model>::next_literal(uint32_t k, const VeliqExpr& x, int32_t p)
{
    if constexpr (std::is_same_v<Model, StgPrefix>) {
        const Signal* s = x.record<Signal>();
        return checker.veliq_signal_next(k, s, signal_chains, signal_events[s->index], group, p,
                                         through_dummies());
    } else {
        (void)k, (void)x, (void)p;
        return LIT_FALSE;
    }
}

// The OR of the enabled literals of the transition's events.
template <class Model>
Literal VeliqEncoder<Model>::transition_enabled(uint32_t k, const TransitionT* t, int32_t p)
{
    // The slot belongs to the checker, not to this encoder's memo; it is reused only when its
    // definition covers polarity p.
    if (checker.veliq_transition_enabled_slot(k, t).usable_for(p))
        return checker.veliq_transition_enabled_slot(k, t).literal;
    LiteralVector operands;
    for (const EventT* e : transition_events[t->index])
        operands.push_back(checker.veliq_event_enabled(k, e, group, p, through_dummies()));
    // Fetched only once the operands exist, so that no reference into the checker's slots is held
    // across the calls above, which may define literals of their own.
    LiteralSlot& slot = checker.veliq_transition_enabled_slot(k, t);
    checker.veliq_formula().define_gate_literal(slot, GATE_OR, operands, group, p);
    return slot.literal;
}
