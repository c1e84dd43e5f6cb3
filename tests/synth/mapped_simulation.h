#pragma once
// Simulation of recorded -T implementations on one state of the STG: every
// gate is evaluated by its library function (the sum of products of the
// gate's network, as the GENLIB reader built it), a latch with its own
// output (before the output bubble) fed back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logic/gate_library.h"
#include "model/stg_check.h"
#include "synth/decomposition_solution.h"
#include "library_gate_value.h"
#include "speed_independence.h"
#include "stg_states.h"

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

    std::vector<bool> pins(const GateLibrary& library, const GateInstance& g) const
    {
        std::vector<bool> values;
        for (const PinConnection& p : g.pins)
            values.push_back(net_value(p.net) != p.inverted);
        EXPECT_TRUE(g.gate);
        if (g.gate) {
            EXPECT_EQ(values.size(), library.input_count(*g.gate)) << library.name(*g.gate);
        }
        return values;
    }

    bool value(const DecompositionSolution& s) const
    {
        const GateLibrary& library = *s.library;
        const bool own = net_value(s.signal_name);
        if (s.is_single()) {
            const GateInstance& g = s.instances.front();
            return library_gate_value(library, g.gate, pins(library, g), own != g.inverted) !=
                   g.inverted;
        }
        std::vector<bool> nets;
        for (const GateInstance& g : s.instances) {
            // A sub-function instance has no state of its own.
            const std::vector<bool> in = pins(library, g);
            const bool v = library_gate_value(library, g.gate, in, false);
            EXPECT_EQ(v, library_gate_value(library, g.gate, in, true)) << s.gate_text(g.gate);
            nets.push_back(v != g.inverted);
        }
        return library_gate_value(library, s.gate, nets, own != s.inverted) != s.inverted;
    }
};

// Every signal's recorded implementation gives its implied value in every
// reachable state of the STG, and the netlist is speed-independent there;
// `where` names the case in failures.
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
    expect_speed_independent(net, solutions, where);
}
