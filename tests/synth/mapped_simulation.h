#pragma once
// Simulation of recorded -T implementations on one state of the STG: every
// gate is evaluated by its library function (the sum of products of the
// gate's network, as the GENLIB reader built it), a latch with its own
// output fed back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logic/gate_library.h"
#include "model/stg_check.h"
#include "sis/library.h"
#include "synth/decomposition_solution.h"
#include "stg_states.h"

// The gate's next output for its pin values (latch pin left out) and its
// current output.
inline bool library_gate_value(const std::string& gate, const std::vector<bool>& pins, bool output)
{
    const LibGate* g = lib_get_gate(lib_get_library(), gate);
    EXPECT_TRUE(g) << gate;
    if (!g)
        return false;
    const SisNetwork& network = *lib_gate_network(g);
    std::vector<bool> inputs = pins;
    if (lib_gate_latch_pin(g) >= 0 && static_cast<size_t>(lib_gate_latch_pin(g)) <= inputs.size())
        inputs.insert(inputs.begin() + lib_gate_latch_pin(g), output);
    EXPECT_EQ(static_cast<int>(inputs.size()), network_num_pi(network)) << gate;
    const SisNode* node = nullptr;
    for (const NodePtr& n : network_nodes(network))
        if (node_type(n.get()) == INTERNAL)
            node = n.get();
    EXPECT_TRUE(node && node_get_function(node)) << gate;
    if (!node || !node_get_function(node))
        return false;
    const SetFamily& f = *node_get_function(node);
    for (int c = 0; c < f.count(); ++c) {
        bool inside = true;
        for (int j = 0; j < node_num_fanin(node) && inside; ++j) {
            int k = 0;
            while (k < network_num_pi(network) &&
                   network_get_pi(network, k) != node_get_fanin(node, j))
                ++k;
            if (k == network_num_pi(network) || static_cast<size_t>(k) >= inputs.size())
                return false;
            inside = f.value(c, j) & (inputs[k] ? SIS_VALUE_1 : SIS_VALUE_0);
        }
        if (inside)
            return true;
    }
    return false;
}

struct Simulator {
    const StgNet& net;
    const StgState& state;

    bool net_value(const std::string& name) const
    {
        if (name == "0" || name == "1")
            return name == "1";
        const Signal* s = find_signal(net, name);
        EXPECT_TRUE(s) << name;
        return s && state.code[s->index] != 0;
    }

    std::vector<bool> pins(const GateInstance& g) const
    {
        std::vector<bool> values;
        for (const PinConnection& p : g.pins)
            values.push_back(net_value(p.net) != p.inverted);
        EXPECT_EQ(values.size(), gate_input_count(g.gate_name)) << g.gate_name;
        return values;
    }

    bool value(const DecompositionSolution& s) const
    {
        const bool own = net_value(s.signal_name);
        if (s.is_single()) {
            const GateInstance& g = s.instances.front();
            return library_gate_value(g.gate_name, pins(g), own) != g.inverted;
        }
        std::vector<bool> nets;
        for (const GateInstance& g : s.instances) {
            // A sub-function instance has no state of its own.
            const std::vector<bool> in = pins(g);
            const bool v = library_gate_value(g.gate_name, in, false);
            EXPECT_EQ(v, library_gate_value(g.gate_name, in, true)) << g.gate_name;
            nets.push_back(v != g.inverted);
        }
        return library_gate_value(s.gate_name, nets, own) != s.inverted;
    }
};

// Every signal's recorded implementation gives its implied value in every
// reachable state of the STG; `where` names the case in failures.
inline void expect_solutions_implement_stg(const StgNet& net, const SolutionList& solutions,
                                           const std::string& where)
{
    ASSERT_EQ(solutions.size(), net.dummies_begin - net.outputs_begin) << where;
    for (const StgState& state : reachable_states(net)) {
        Simulator sim{net, state};
        for (size_t k = 0; k < solutions.size(); ++k) {
            const auto& s = static_cast<const DecompositionSolution&>(*solutions.items[k]);
            const Signal* signal = net.signals[net.outputs_begin + k];
            EXPECT_EQ(s.signal_name, signal->name) << where;
            EXPECT_EQ(sim.value(s), implied_value(net, state, signal))
                << where << " signal " << s.signal_name;
        }
    }
}
