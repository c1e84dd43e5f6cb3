/*
 * Turns the events chosen in a block into literals for signals: the current value, whether the
 * signal is excited, and the next state, which is the XOR of the two. The value is read either
 * from chains of producer and consumer records or from the parity of the signal's events. Results
 * are cached per signal in the block's slot tables, so repeated requests share one gate. The block
 * therefore needs its formula bound and its tables sized before a call.
 */
#include "encode/stg_signal_literals.h"

#include "boolean/sat_formula.h"
#include "encode/configuration_variables.h"
#include "encode/stg_configuration_rules.h"
#include "model/configuration.h"
#include "model/prefix.h"

// The value is true when the block lies inside at least one stretch: the record's producer has
// been taken and none of its consumers has. A record with producer a and consumers b and c gives a
// and not b and not c; one without a producer holds from the start until a consumer is taken. The
// argument p only decides whether the cached literal will do.
Literal encode_event_set_literal(const Signal* signal, const SignalChains& chains,
                                 ConfigurationVariables& block, int32_t group, int32_t p)
{
    LiteralSlot& slot = block.slot_tables[SLOT_SIGNAL_VALUE][signal->index];
    if (slot.usable_for(p))
        return slot.literal;
    const auto& records = chains[signal->index];
    if (records.empty()) {
        block.note_slot_write(SLOT_SIGNAL_VALUE, signal->index);
        // A signal without records is never high, and a constant answers both polarities, so later
        // calls stop at the cache test.
        slot.literal = LIT_FALSE;
        slot.polarity = POLARITY_BOTH;
        return slot.literal;
    }
    LiteralVector stretches;
    for (const auto& record : records) {
        LiteralVector operands;
        for (const StgEvent* consumer : record->consumers)
            operands.push_back(block.slot_variable_literal(consumer).negated());
        if (record->producer != nullptr)
            operands.push_back(block.slot_variable_literal(record->producer));
        // A stretch gets a slot of its own that is dropped after the loop; only the OR over the
        // stretches is cached.
        LiteralSlot stretch = UNALLOCATED_LITERAL_SLOT;
        block.formula->define_gate_literal(stretch, GATE_AND, operands, group, POLARITY_BOTH);
        stretches.push_back(stretch.literal);
    }
    block.note_slot_write(SLOT_SIGNAL_VALUE, signal->index);
    block.formula->define_gate_literal(slot, GATE_OR, stretches, group, POLARITY_BOTH);
    return slot.literal;
}

// The literal is the parity of the signal's events in the block: two taken give false, three give
// true. It uses the same slots as encode_event_set_literal, so if one function has already filled
// a usable slot, the other returns that literal.
std::vector<Literal> encode_stg_signal_literals(const StgPrefix& prefix,
                                                ConfigurationVariables& block, int32_t group,
                                                int32_t p)
{
    const auto events = events_by_signal(prefix, false);
    std::vector<Literal> out;
    // Signals from dummies_begin on get no literal, and position s of the result belongs to signal
    // s.
    for (uint32_t s = 0; s < prefix.dummies_begin; ++s) {
        LiteralSlot& slot = block.slot_tables[SLOT_SIGNAL_VALUE][s];
        if (!slot.usable_for(p)) {
            LiteralVector operands;
            block.append_event_literals(events[s].begin(), events[s].end(), operands);
            block.note_slot_write(SLOT_SIGNAL_VALUE, s);
            block.formula->define_gate_literal(slot, GATE_XOR, operands, group, p);
        }
        out.push_back(slot.literal);
    }
    return out;
}

// Appends in signal order without clearing the output, so the caller decides what comes before
// these literals.
void encode_signal_chain_values(uint32_t first, uint32_t last, const StgPrefix& prefix,
                                const SignalChains& chains, ConfigurationVariables& block,
                                int32_t group, LiteralVector& out)
{
    for (uint32_t s = first; s < last; ++s)
        out.push_back(
            encode_event_set_literal(prefix.signals[s], chains, block, group, POLARITY_BOTH));
}

LiteralVector encode_signal_range_code(uint32_t first, uint32_t last, const StgPrefix& prefix,
                                       ConfigurationVariables& block, int32_t group)
{
    const SignalChains chains = group_events_into_signal_chains(prefix);
    LiteralVector out;
    encode_signal_chain_values(first, last, prefix, chains, block, group, out);
    return out;
}

void encode_signal_range_codes(uint32_t first, uint32_t last, const StgPrefix& prefix,
                               ConfigurationVariables& block0, ConfigurationVariables& block1,
                               int32_t group, LiteralVector& out0, LiteralVector& out1)
{
    // Grouped once because the chains depend only on the prefix; the two blocks differ just in
    // their event literals. Both outputs grow in the same signal order, so they can be compared
    // position by position.
    const SignalChains chains = group_events_into_signal_chains(prefix);
    encode_signal_chain_values(first, last, prefix, chains, block0, group, out0);
    encode_signal_chain_values(first, last, prefix, chains, block1, group, out1);
}

// On a cache hit a and b are ignored, so a slot must be kept for one pair of operands.
Literal xor_slot_literal(SatFormula& formula, LiteralSlot& slot, Literal a, Literal b,
                         int32_t group, int32_t p)
{
    if (slot.usable_for(p))
        return slot.literal;
    LiteralVector operands;
    operands.push_back(a);
    operands.push_back(b);
    formula.define_gate_literal(slot, GATE_XOR, operands, group, p);
    return slot.literal;
}

// The signal is excited when at least one of the listed events is enabled. The predicate matters
// only while enabled literals are being built; one already cached for an event is taken as it is.
Literal cached_gate_literal(const Signal* signal, const std::vector<StgEvent*>& events,
                            ConfigurationVariables& block, int32_t group, int32_t p,
                            const std::function<bool(const StgEvent*)>& predicate)
{
    LiteralSlot& slot = block.slot_tables[SLOT_SIGNAL_EXCITED][signal->index];
    if (slot.usable_for(p))
        return slot.literal;
    LiteralVector operands;
    append_node_literals(events.begin(), events.end(), operands, group, p, block, predicate);
    block.note_slot_write(SLOT_SIGNAL_EXCITED, signal->index);
    block.formula->define_gate_literal(slot, GATE_OR, operands, group, p);
    return slot.literal;
}

Literal encode_signal_state_literal(const Signal* signal, const SignalChains& chains,
                                    const std::vector<StgEvent*>& events,
                                    ConfigurationVariables& block, int32_t group, int32_t p,
                                    const std::function<bool(const StgEvent*)>& predicate)
{
    LiteralSlot& slot = block.slot_tables[SLOT_SIGNAL_NEXT_STATE][signal->index];
    if (slot.usable_for(p))
        return slot.literal;
    // An XOR depends on its operands being true as well as on their being false, so both are
    // requested in both polarities whatever p is. Value 1 with excitation gives next state 0,
    // value 0 with excitation gives 1, and without excitation the value stays.
    Literal v = encode_event_set_literal(signal, chains, block, group, POLARITY_BOTH);
    Literal x = cached_gate_literal(signal, events, block, group, POLARITY_BOTH, predicate);
    LiteralVector operands;
    operands.push_back(v);
    operands.push_back(x);
    block.note_slot_write(SLOT_SIGNAL_NEXT_STATE, signal->index);
    block.formula->define_gate_literal(slot, GATE_XOR, operands, group, p);
    return slot.literal;
}

LiteralVector encode_signal_range_excitation(const StgPrefix& prefix, uint32_t first, uint32_t last,
                                             ConfigurationVariables& block, int32_t group,
                                             int32_t p)
{
    const auto events = events_by_signal(prefix, true);
    // With this predicate a signal also counts as excited when its event becomes enabled only
    // after dummy events fire.
    const std::function<bool(const StgEvent*)> predicate = [](const StgEvent* e) {
        return event_is_dummy(e);
    };
    LiteralVector out;
    cached_gate_literals(prefix.signals.begin() + first, prefix.signals.begin() + last, out, group,
                         p, events, block, predicate);
    return out;
}
