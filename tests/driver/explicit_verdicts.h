#pragma once
// The verdicts of -D, -U, -C and -N for a small STG by explicit search of
// its token game, to judge kelvix's answers on a prefix against.
#include <map>
#include <vector>

#include "../synth/stg_states.h"

namespace explicit_verdicts {

// The excited outputs and internal signals of a state, one flag each.
inline std::vector<bool> excited_outputs(const StgNet& net, const StgState& state)
{
    std::vector<bool> excited;
    for (uint32_t s = net.outputs_begin; s < net.dummies_begin; ++s)
        excited.push_back(signal_excited(net, state, net.signals[s]));
    return excited;
}

// The code of a state over the signals that are not dummies.
inline std::vector<uint8_t> signal_code(const StgNet& net, const StgState& state)
{
    return std::vector<uint8_t>(state.code.begin(), state.code.begin() + net.dummies_begin);
}

// Two of the states with one code excite different outputs.
inline bool has_csc_conflict(const StgNet& net, const std::vector<StgState>& states)
{
    std::map<std::vector<uint8_t>, std::vector<bool>> by_code;
    for (const StgState& state : states) {
        const auto [at, fresh] =
            by_code.emplace(signal_code(net, state), excited_outputs(net, state));
        if (!fresh && at->second != excited_outputs(net, state))
            return true;
    }
    return false;
}

// Two of the states with one code have different markings.
inline bool has_usc_conflict(const StgNet& net, const std::vector<StgState>& states)
{
    std::map<std::vector<uint8_t>, std::vector<uint32_t>> by_code;
    for (const StgState& state : states) {
        const auto [at, fresh] = by_code.emplace(signal_code(net, state), state.marking);
        if (!fresh && at->second != state.marking)
            return true;
    }
    return false;
}

// Some output or internal signal is neither positive nor negative normal:
// its next-state value is monotonic in the code, rising or falling, over
// every pair of states whose codes are ordered bit by bit.
inline bool has_normalcy_violation(const StgNet& net, const std::vector<StgState>& states)
{
    for (uint32_t z = net.outputs_begin; z < net.dummies_begin; ++z) {
        bool positive = true, negative = true;
        for (const StgState& a : states)
            for (const StgState& b : states) {
                bool below = true;
                for (uint32_t s = 0; s < net.dummies_begin; ++s)
                    below = below && a.code[s] <= b.code[s];
                if (!below)
                    continue;
                const bool na = implied_value(net, a, net.signals[z]);
                const bool nb = implied_value(net, b, net.signals[z]);
                positive = positive && (!na || nb);
                negative = negative && (na || !nb);
            }
        if (!positive && !negative)
            return true;
    }
    return false;
}

// Some reachable marking enables no transition.
inline bool has_deadlock(const StgNet& net)
{
    for (const StgState& state : reachable_states(net)) {
        bool any = false;
        for (const StgTransition* t : net.transitions) {
            bool enabled = true;
            for (const StgPlace* p : t->preset)
                enabled = enabled && state.marking[p->index] > 0;
            any = any || enabled;
        }
        if (!any)
            return true;
    }
    return false;
}

}  // namespace explicit_verdicts
