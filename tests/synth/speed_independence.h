#pragma once
// Speed independence of a recorded -T netlist under unbounded gate delays,
// with the STG as the environment: an explicit search over (marking, every
// signal's value, every internal wire's value). Inputs and dummies move as
// the STG allows; a gate driving an STG signal fires only where the STG
// enables that signal's transition; a wire with no STG transitions fires
// whenever excited. Violations: an excited gate disabled without firing
// (unless the STG disables that signal's transition in the same move), a
// gate firing where the STG does not allow it, and a deadlock the STG does
// not have. Inverters on pins and outputs are bubbles of their gate; a
// buffer or inverter instance of a two-level form is written as a bubble
// and has no wire of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "logic/gate_library.h"
#include "library_gate_value.h"
#include "stg_states.h"
#include "model/stg_check.h"
#include "synth/decomposition_solution.h"

namespace speed_independence {

// A gate input: a constant, or a node (signal index or wire) through an
// optional bubble.
struct Source {
    int node = -1;  // -1: the constant `value`
    bool value = false;
    bool inverted = false;
};

struct CircuitGate {
    const GateLibrary* library = nullptr;
    std::optional<GateId> gate;
    bool inverted = false;
    std::vector<Source> pins;
    int output = 0;  // node index: a signal index, or past the signals a wire
    // Truth table over (pins, own output), filled on demand: -1 unknown.
    std::vector<int8_t> table;
};

struct Circuit {
    uint32_t signals = 0;
    std::vector<CircuitGate> gates;
    std::vector<std::string> node_names;
};

inline Source source_of(const StgNet& net, const PinConnection& p)
{
    Source s;
    if (p.net == "0" || p.net == "1") {
        s.value = p.net == "1";
        return s;
    }
    const Signal* signal = find_signal(net, p.net);
    EXPECT_TRUE(signal) << p.net;
    s.node = signal ? static_cast<int>(signal->index) : -1;
    s.inverted = p.inverted;
    return s;
}

inline Circuit build_circuit(const StgNet& net, const SolutionList& solutions)
{
    Circuit c;
    c.signals = net.dummies_begin;
    for (uint32_t k = 0; k < net.dummies_begin; ++k)
        c.node_names.push_back(net.signals[k]->name);
    for (const auto& item : solutions.items) {
        const auto& s = static_cast<const DecompositionSolution&>(*item);
        const Signal* signal = find_signal(net, s.signal_name);
        EXPECT_TRUE(signal) << s.signal_name;
        if (!signal)
            continue;
        const int out = static_cast<int>(signal->index);
        auto gate_of = [&](const GateInstance& g, int output) {
            CircuitGate gate{s.library, g.gate, g.inverted, {}, output, {}};
            for (const PinConnection& p : g.pins)
                gate.pins.push_back(source_of(net, p));
            return gate;
        };
        if (s.is_single()) {
            c.gates.push_back(gate_of(s.instances.front(), out));
            continue;
        }
        CircuitGate top{s.library, s.gate, s.inverted, {}, out, {}};
        for (size_t k = 0; k < s.instances.size(); ++k) {
            const GateInstance& g = s.instances[k];
            const GateLibraryCosts& costs = s.library->costs();
            const bool bubble =
                (costs.is_buffer(g.gate) && !g.inverted) || costs.is_inverter(g.gate);
            if (bubble && g.pins.size() == 1) {
                Source src = source_of(net, g.pins.front());
                src.inverted = src.inverted != costs.is_inverter(g.gate);
                if (src.node < 0) {
                    src.value = src.value != src.inverted;
                    src.inverted = false;
                }
                top.pins.push_back(src);
                continue;
            }
            const int wire = static_cast<int>(c.node_names.size());
            c.node_names.push_back(s.signal_name + ".w" + std::to_string(k));
            c.gates.push_back(gate_of(g, wire));
            top.pins.push_back(Source{wire, false, false});
        }
        c.gates.push_back(std::move(top));
    }
    return c;
}

inline bool source_value(const Source& s, const std::vector<uint8_t>& nodes)
{
    return s.node < 0 ? s.value : (nodes[static_cast<size_t>(s.node)] != 0) != s.inverted;
}

// The gate's next output on the node values.
inline bool gate_value(CircuitGate& g, const std::vector<uint8_t>& nodes)
{
    // A latch holds its own output, before the output bubble.
    const bool own = (nodes[static_cast<size_t>(g.output)] != 0) != g.inverted;
    size_t key = own ? 1 : 0;
    std::vector<bool> pins;
    for (const Source& s : g.pins) {
        pins.push_back(source_value(s, nodes));
        key = key * 2 + (pins.back() ? 1 : 0);
    }
    if (g.pins.size() > 16)
        return library_gate_value(*g.library, g.gate, pins, own) != g.inverted;
    if (g.table.empty())
        g.table.assign(size_t{2} << g.pins.size(), -1);
    int8_t& v = g.table[key];
    if (v < 0)
        v = library_gate_value(*g.library, g.gate, pins, own) != g.inverted ? 1 : 0;
    return v != 0;
}

struct CircuitState {
    std::vector<uint32_t> marking;
    std::vector<uint8_t> nodes;  // signals, then wires
    bool operator<(const CircuitState& o) const
    {
        return marking != o.marking ? marking < o.marking : nodes < o.nodes;
    }
};

inline bool enabled(const StgTransition* t, const std::vector<uint32_t>& marking)
{
    for (const StgPlace* p : t->preset)
        if (marking[p->index] == 0)
            return false;
    return true;
}

inline CircuitState fire(const CircuitState& s, const StgTransition* t)
{
    CircuitState next = s;
    fire_onto(t, next.marking, next.nodes);
    return next;
}

}  // namespace speed_independence

// The violations found, at most `limit` of them, as text; empty when the
// netlist is speed-independent in the STG's environment.
inline std::vector<std::string> speed_independence_violations(const StgNet& net,
                                                              const SolutionList& solutions,
                                                              size_t limit = 5)
{
    using namespace speed_independence;
    Circuit c = build_circuit(net, solutions);
    std::vector<std::string> found;
    auto report = [&](const std::string& text) {
        if (found.size() < limit)
            found.push_back(text);
    };
    CircuitState initial;
    for (const StgPlace* p : net.places)
        initial.marking.push_back(p->tokens);
    initial.nodes.assign(c.node_names.size(), 0);
    for (uint32_t k = 0; k < c.signals; ++k)
        initial.nodes[k] = net.signals[k]->initial_value == VALUE_1 ? 1 : 0;
    // Wires start at their gates' values, inner wires first.
    for (CircuitGate& g : c.gates)
        if (static_cast<uint32_t>(g.output) >= c.signals)
            initial.nodes[static_cast<size_t>(g.output)] = gate_value(g, initial.nodes) ? 1 : 0;
    auto excited = [&](CircuitGate& g, const CircuitState& s) {
        return gate_value(g, s.nodes) != (s.nodes[static_cast<size_t>(g.output)] != 0);
    };
    auto describe = [&](const CircuitState& s) {
        std::string text = " in state";
        for (size_t k = 0; k < s.nodes.size(); ++k)
            text += " " + c.node_names[k] + "=" + std::to_string(s.nodes[k]);
        return text;
    };
    std::set<CircuitState> seen{initial};
    std::vector<CircuitState> stack{initial};
    while (!stack.empty() && found.size() < limit) {
        const CircuitState s = stack.back();
        stack.pop_back();
        // Successors, each with the gate that fired (-1: the environment).
        std::vector<std::pair<CircuitState, int>> moves;
        for (const StgTransition* t : net.transitions)
            if (enabled(t, s.marking) &&
                (signal_is_dummy(t->signal) || t->signal->kind == SIGNAL_INPUT))
                moves.push_back({fire(s, t), -1});
        for (size_t k = 0; k < c.gates.size(); ++k) {
            CircuitGate& g = c.gates[k];
            if (!excited(g, s))
                continue;
            const auto out = static_cast<uint32_t>(g.output);
            if (out >= c.signals) {
                CircuitState next = s;
                next.nodes[out] ^= 1;
                moves.push_back({next, static_cast<int>(k)});
                continue;
            }
            const uint8_t to = s.nodes[out] ^ 1;
            bool any = false;
            for (const StgTransition* t : net.transitions)
                if (t->signal->index == out && enabled(t, s.marking) &&
                    (t->sign == SIGN_TOGGLE || (t->sign == SIGN_PLUS) == (to == 1))) {
                    moves.push_back({fire(s, t), static_cast<int>(k)});
                    any = true;
                }
            StgState stg{s.marking,
                         std::vector<uint8_t>(s.nodes.begin(), s.nodes.begin() + c.signals)};
            if (!any && !signal_excited(net, stg, net.signals[out]))
                report("the gate of " + c.node_names[out] +
                       " fires where the STG does not enable " + c.node_names[out] +
                       (to ? "+" : "-") + describe(s));
        }
        if (moves.empty())
            for (const StgTransition* t : net.transitions)
                if (enabled(t, s.marking)) {
                    report("deadlock where the STG enables " + t->name + describe(s));
                    break;
                }
        // A signal the STG itself disables in the move (a choice between
        // outputs) is the specification's conflict, not the netlist's.
        auto stg_enables = [&](const CircuitState& at, uint32_t signal) {
            StgState stg{at.marking,
                         std::vector<uint8_t>(at.nodes.begin(), at.nodes.begin() + c.signals)};
            return signal_excited(net, stg, net.signals[signal]);
        };
        auto stg_disables = [&](const CircuitState& from, const CircuitState& to, int node) {
            const auto signal = static_cast<uint32_t>(node);
            return signal < c.signals && stg_enables(from, signal) && !stg_enables(to, signal);
        };
        for (const auto& [next, fired] : moves) {
            for (size_t k = 0; k < c.gates.size(); ++k)
                if (static_cast<int>(k) != fired && excited(c.gates[k], s) &&
                    !excited(c.gates[k], next) && !stg_disables(s, next, c.gates[k].output))
                    report("the gate of " + c.node_names[static_cast<size_t>(c.gates[k].output)] +
                           " is disabled by " +
                           (fired < 0 ? std::string("the environment")
                                      : "the gate of " +
                                            c.node_names[static_cast<size_t>(
                                                c.gates[static_cast<size_t>(fired)].output)]) +
                           describe(s));
            if (seen.insert(next).second)
                stack.push_back(next);
        }
    }
    return found;
}

inline void expect_speed_independent(const StgNet& net, const SolutionList& solutions,
                                     const std::string& where)
{
    const std::vector<std::string> violations = speed_independence_violations(net, solutions);
    std::string text;
    for (const std::string& v : violations)
        text += "\n  " + v;
    EXPECT_TRUE(violations.empty()) << where << " is not speed-independent:" << text;
}
