#pragma once
// The reachable states of a small STG by explicit search of its token game,
// with the implied (next-state) value of every signal in each: an independent
// check of derived equations.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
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
inline bool transition_enabled(const StgTransition* t, const StgState& state)
{
    for (const StgPlace* p : t->preset)
        if (state.marking[p->index] == 0)
            return false;
    return true;
}

// Fires t on a marking and the values of the signals (indexed as the net's
// signals; further entries are left alone).
inline void fire_onto(const StgTransition* t, std::vector<uint32_t>& marking,
                      std::vector<uint8_t>& values)
{
    for (const StgPlace* p : t->preset)
        --marking[p->index];
    for (const StgPlace* p : t->postset)
        ++marking[p->index];
    if (!signal_is_dummy(t->signal)) {
        uint8_t& v = values[t->signal->index];
        v = t->sign == SIGN_PLUS ? 1 : t->sign == SIGN_MINUS ? 0 : static_cast<uint8_t>(1 - v);
    }
}

inline StgState fire_transition(const StgTransition* t, StgState state)
{
    fire_onto(t, state.marking, state.code);
    return state;
}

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
            if (!transition_enabled(t, state))
                continue;
            const StgState next = fire_transition(t, state);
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

// The states that a run reaches in which every dummy firing passes one of
// its tokens on to a later firing: the states of configurations whose
// maximal events are all signal edges, which is what the checks read. A
// search node carries, besides the state, the output places of each dummy
// firing none of whose tokens has been taken yet.
inline std::vector<StgState> visible_states(const StgNet& net)
{
    using Pending = std::vector<std::vector<uint32_t>>;
    struct Node {
        StgState state;
        Pending pending;
    };
    auto key = [](const Node& n) {
        return std::make_tuple(n.state.marking, n.state.code, n.pending);
    };
    Node initial;
    for (const StgPlace* p : net.places)
        initial.state.marking.push_back(p->tokens);
    for (const Signal* s : net.signals)
        initial.state.code.push_back(s->initial_value == VALUE_1 ? 1 : 0);
    std::set<decltype(key(initial))> seen{key(initial)};
    std::set<std::pair<std::vector<uint32_t>, std::vector<uint8_t>>> found;
    std::vector<StgState> states;
    std::vector<Node> stack{initial};
    while (!stack.empty()) {
        Node node = stack.back();
        stack.pop_back();
        if (node.pending.empty() && found.insert({node.state.marking, node.state.code}).second)
            states.push_back(node.state);
        for (const StgTransition* t : net.transitions) {
            bool enabled = true;
            for (const StgPlace* p : t->preset)
                enabled = enabled && node.state.marking[p->index] > 0;
            const bool dummy = signal_is_dummy(t->signal);
            // A dummy firing without output places is never followed.
            if (!enabled || (dummy && t->postset.empty()))
                continue;
            Node next{node.state, {}};
            std::vector<uint32_t> taken, given;
            for (const StgPlace* p : t->preset) {
                --next.state.marking[p->index];
                taken.push_back(p->index);
            }
            for (const StgPlace* p : t->postset) {
                ++next.state.marking[p->index];
                given.push_back(p->index);
            }
            std::sort(given.begin(), given.end());
            if (!dummy) {
                uint8_t& v = next.state.code[t->signal->index];
                v = t->sign == SIGN_PLUS    ? 1
                    : t->sign == SIGN_MINUS ? 0
                                            : static_cast<uint8_t>(1 - v);
            }
            for (const std::vector<uint32_t>& places : node.pending)
                if (std::none_of(places.begin(), places.end(), [&](uint32_t p) {
                        return std::find(taken.begin(), taken.end(), p) != taken.end();
                    }))
                    next.pending.push_back(places);
            if (dummy)
                next.pending.push_back(given);
            std::sort(next.pending.begin(), next.pending.end());
            if (seen.insert(key(next)).second)
                stack.push_back(next);
        }
    }
    return states;
}
