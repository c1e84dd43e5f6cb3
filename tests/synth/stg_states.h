#pragma once
// The reachable states of a small STG by explicit search of its token game,
// with the implied (next-state) value of every signal in each: an independent
// check of derived equations.
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/stg_net.h"

struct StgState {
    std::vector<uint32_t> marking;  // tokens per place
    std::vector<uint8_t> code;      // value per signal index (dummies 0)
};

// A transition is enabled when its preset is marked; a transition of a
// dummy signal leaves the code alone, a toggle flips the value.
inline std::vector<StgState> reachable_states(const StgNet& net)
{
    StgState initial;
    for (const StgPlace* p : net.places)
        initial.marking.push_back(p->tokens);
    for (const Signal* s : net.signals)
        initial.code.push_back(s->initial_value == VALUE_1 ? 1 : 0);
    std::set<std::pair<std::vector<uint32_t>, std::vector<uint8_t>>> seen{
        {initial.marking, initial.code}};
    std::vector<StgState> states;
    std::vector<StgState> stack{initial};
    while (!stack.empty()) {
        StgState state = stack.back();
        stack.pop_back();
        states.push_back(state);
        for (const StgTransition* t : net.transitions) {
            bool enabled = true;
            for (const StgPlace* p : t->preset)
                enabled = enabled && state.marking[p->index] > 0;
            if (!enabled)
                continue;
            StgState next = state;
            for (const StgPlace* p : t->preset)
                --next.marking[p->index];
            for (const StgPlace* p : t->postset)
                ++next.marking[p->index];
            if (!signal_is_dummy(t->signal)) {
                uint8_t& v = next.code[t->signal->index];
                v = t->sign == SIGN_PLUS    ? 1
                    : t->sign == SIGN_MINUS ? 0
                                            : static_cast<uint8_t>(1 - v);
            }
            if (seen.insert({next.marking, next.code}).second)
                stack.push_back(next);
        }
    }
    return states;
}

// Some transition of the signal is enabled in the state, possibly after
// dummy transitions.
inline bool signal_excited(const StgNet& net, const StgState& state, const Signal* signal)
{
    std::set<std::vector<uint32_t>> seen{state.marking};
    std::vector<std::vector<uint32_t>> stack{state.marking};
    while (!stack.empty()) {
        std::vector<uint32_t> marking = stack.back();
        stack.pop_back();
        for (const StgTransition* t : net.transitions) {
            bool enabled = true;
            for (const StgPlace* p : t->preset)
                enabled = enabled && marking[p->index] > 0;
            if (!enabled)
                continue;
            if (t->signal == signal)
                return true;
            if (!signal_is_dummy(t->signal))
                continue;
            std::vector<uint32_t> next = marking;
            for (const StgPlace* p : t->preset)
                --next[p->index];
            for (const StgPlace* p : t->postset)
                ++next[p->index];
            if (seen.insert(next).second)
                stack.push_back(next);
        }
    }
    return false;
}

inline bool implied_value(const StgNet& net, const StgState& state, const Signal* signal)
{
    return (state.code[signal->index] != 0) != signal_excited(net, state, signal);
}

// Signal name to value, for expr_evaluate.
inline std::unordered_map<std::string, bool> state_values(const StgNet& net, const StgState& state)
{
    std::unordered_map<std::string, bool> values;
    for (uint32_t s = 0; s < net.dummies_begin; ++s)
        values[net.signals[s]->name] = state.code[s] != 0;
    return values;
}
