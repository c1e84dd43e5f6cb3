#pragma once
// Signal literals of one configuration block of an STG prefix: the value of
// a signal from its high stretches, its change parity, code vectors over a
// signal range, and the memoised XOR of two literals.
#include <cstdint>
#include <functional>
#include <vector>

#include "boolean/literal.h"
#include "boolean/literal_slot.h"
#include "boolean/literal_vector.h"
#include "model/signal_chains.h"

class SatFormula;
class StgPrefix;
struct ConfigurationVariables;
struct Signal;

// The signal is 1 in the final state: one of its high stretches has begun
// (or is initial) and has not ended. Defined in both directions.
Literal encode_event_set_literal(const Signal* signal, const SignalChains& chains,
                                 ConfigurationVariables& block, int32_t group, int32_t p);
// Per non-dummy signal, the XOR of its non-cut-off events: the signal has
// changed an odd number of times.
std::vector<Literal> encode_stg_signal_literals(const StgPrefix& prefix,
                                                ConfigurationVariables& block, int32_t group,
                                                int32_t p);
// The value literals of the signals [first, last) of the sorted signal list.
void encode_signal_chain_values(uint32_t first, uint32_t last, const StgPrefix& prefix,
                                const SignalChains& chains, ConfigurationVariables& block,
                                int32_t group, LiteralVector& out);
LiteralVector encode_signal_range_code(uint32_t first, uint32_t last, const StgPrefix& prefix,
                                       ConfigurationVariables& block, int32_t group);
// The code vectors of two blocks (block0's first), over one grouping of
// the events into chains.
void encode_signal_range_codes(uint32_t first, uint32_t last, const StgPrefix& prefix,
                               ConfigurationVariables& block0, ConfigurationVariables& block1,
                               int32_t group, LiteralVector& out0, LiteralVector& out1);
// Memoised GATE_XOR(a, b) in the given slot.
Literal xor_slot_literal(SatFormula& formula, LiteralSlot& slot, Literal a, Literal b,
                         int32_t group, int32_t p);

// The signal is excited in the final state: one of the given events
// (cut-offs included) is enabled, looking through events the predicate
// selects.
Literal cached_gate_literal(const Signal* signal, const std::vector<StgEvent*>& events,
                            ConfigurationVariables& block, int32_t group, int32_t p,
                            const std::function<bool(const StgEvent*)>& predicate);
// cached_gate_literal for each signal of [first, last), appended to out;
// events holds the events of every signal by signal index.
template <class Iterator>
void cached_gate_literals(Iterator first, Iterator last, LiteralVector& out, int32_t group,
                          int32_t p, const std::vector<std::vector<StgEvent*>>& events,
                          ConfigurationVariables& block,
                          const std::function<bool(const StgEvent*)>& predicate)
{
    for (; first != last; ++first)
        out.push_back(
            cached_gate_literal(*first, events[(*first)->index], block, group, p, predicate));
}
// The next-state value: the value XOR the excitation.
Literal encode_signal_state_literal(const Signal* signal, const SignalChains& chains,
                                    const std::vector<StgEvent*>& events,
                                    ConfigurationVariables& block, int32_t group, int32_t p,
                                    const std::function<bool(const StgEvent*)>& predicate);
// Excitation literals of the signals [first, last), dummies looked through.
LiteralVector encode_signal_range_excitation(const StgPrefix& prefix, uint32_t first, uint32_t last,
                                             ConfigurationVariables& block, int32_t group,
                                             int32_t p);
