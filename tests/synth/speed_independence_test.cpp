// The speed-independence judge of mapped netlists on hand-built netlists of
// the C-element c = C(a, b): a majority gate is speed-independent, a tree
// of AND gates into an OR has wires that the inputs disable before they
// fire, and an AND gate lets c fall where the STG waits for b-.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "logic/gate_library.h"
#include "synth/decomposition_solution.h"
#include "decomposition_support.h"
#include "speed_independence.h"

namespace {

const std::string kCElementGates = std::string(kBasicGates) +
                                   "GATE and2 2 O=A*B;\nPIN * NONINV 1 999 1 .2 1 .2\n"
                                   "GATE or3 3 O=A+B+C;\nPIN * NONINV 1 999 1 .2 1 .2\n"
                                   "GATE maj 3 O=A*B+A*C+B*C;\nPIN * NONINV 1 999 1 .2 1 .2\n";

GateInstance netlist_gate(const GateLibrary& library, const char* gate,
                          std::vector<const char*> pins)
{
    GateInstance g;
    g.function = LogicExpr::make_literal("f");
    g.gate = library.find(gate);
    for (const char* p : pins)
        g.pins.push_back({p, false});
    return g;
}

}  // namespace

TEST(SpeedIndependence, JudgesCElementNetlists)
{
    g_exit_status = 0;
    const GateLibrary library =
        load_gate_library(write_genlib("si.genlib", kCElementGates).c_str());
    const GateLibraryCosts& costs = library.costs();
    ASSERT_LT(raise_exit_status(STATUS_OK), STATUS_ERROR);
    LoadedInputPtr input = load_fixture("synth/fx_c.pnml");
    ASSERT_TRUE(input);
    const StgNet& net = std::get<StgPrefix>(*input);
    struct Case {
        const char* what;
        std::vector<GateInstance> instances;  // one: the single form
        const char* violation;                // a part of the first one, or null
    } cases[] = {
        {"majority gate", {netlist_gate(library, "maj", {"a", "b", "c"})}, nullptr},
        {"AND-OR tree",
         {netlist_gate(library, "and2", {"a", "b"}), netlist_gate(library, "and2", {"a", "c"}),
          netlist_gate(library, "and2", {"b", "c"})},
         "is disabled by the environment"},
        {"AND gate",
         {netlist_gate(library, "and2", {"a", "b"})},
         "the gate of c fires where the STG does not enable c-"},
    };
    for (Case& c : cases) {
        SolutionList list(-1);
        auto s = std::make_unique<DecompositionSolution>();
        s->signal_name = "c";
        s->library = &library;
        s->single = c.instances.size() == 1;
        s->gate = s->single ? costs.cheapest_buffer : library.find("or3");
        s->instances = std::move(c.instances);
        list.add(std::move(s));
        const std::vector<std::string> found = speed_independence_violations(net, list);
        if (!c.violation) {
            EXPECT_TRUE(found.empty()) << c.what << ": " << found.front();
            continue;
        }
        ASSERT_FALSE(found.empty()) << c.what;
        EXPECT_NE(found.front().find(c.violation), std::string::npos)
            << c.what << ": " << found.front();
    }
    g_exit_status = 0;
}
