// The -T loop end to end: every recorded implementation, simulated gate by
// gate on the reachable states of the STG, gives each signal's implied
// value; a failed run writes nothing and leaves no solution.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/xml_stream.h"
#include "logic/gate_library.h"
#include "model/stg_check.h"
#include "synth/decomposition_solution.h"
#include "synth/logic_decomposition_task.h"
#include "decomposition_support.h"
#include "stg_states.h"

namespace {

bool cover_value(const CubeList& cover, const std::vector<bool>& inputs)
{
    for (const TernaryVector& cube : cover.cubes) {
        bool inside = true;
        for (uint32_t k = 0; k < cover.variable_count && inside; ++k) {
            uint32_t v = cube.get(k);
            inside = v == 2 || (v == 1) == inputs[k];
        }
        if (inside)
            return true;
    }
    return false;
}

// The gate's next output from its covers: ER+ when the output is 0, QR+
// when it is 1.
bool gate_value(const std::string& gate, const std::vector<bool>& inputs, bool output)
{
    const CoverQuad q = gate_covers(gate);
    return output ? cover_value(q.qr_plus, inputs) : cover_value(q.er_plus, inputs);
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
            return gate_value(g.gate_name, pins(g), own) != g.inverted;
        }
        std::vector<bool> nets;
        for (const GateInstance& g : s.instances) {
            // A sub-function instance has no state of its own.
            const std::vector<bool> in = pins(g);
            const bool v = gate_value(g.gate_name, in, false);
            EXPECT_EQ(v, gate_value(g.gate_name, in, true)) << g.gate_name;
            nets.push_back(v != g.inverted);
        }
        return gate_value(s.gate_name, nets, own) != s.inverted;
    }
};

// Runs -T on the fixture and simulates every implementation on every
// reachable state.
void expect_mapped_gates_implement(const char* fixture, bool latches)
{
    {
        const std::string where = std::string(fixture) + (latches ? "" : " without latches");
        g_exit_status = 0;
        ScratchWorkingDir dir;
        LoadedInputPtr input = load_fixture(fixture);
        ASSERT_TRUE(input) << where;
        StgPrefix& prefix = std::get<StgPrefix>(*input);
        testing::internal::CaptureStderr();
        LogicDecompositionTask task(prefix, decomposition_options(latches));
        const bool done = task.run();
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(done) << where;
        EXPECT_TRUE(dir.has("kelvix.g")) << where;
        EXPECT_TRUE(dir.has("kelvix.mci")) << where;
        ASSERT_EQ(task.solutions.size(), prefix.dummies_begin - prefix.outputs_begin) << where;
        for (const StgState& state : reachable_states(prefix)) {
            Simulator sim{prefix, state};
            for (size_t k = 0; k < task.solutions.size(); ++k) {
                const auto& s = static_cast<const DecompositionSolution&>(*task.solutions.items[k]);
                const Signal* signal = prefix.signals[prefix.outputs_begin + k];
                EXPECT_EQ(s.signal_name, signal->name) << where;
                EXPECT_EQ(sim.value(s), implied_value(prefix, state, signal)) << where << " signal " << s.signal_name;
                if (!latches) {
                    for (const GateInstance& g : s.instances)
                        EXPECT_TRUE(!gate_is_sequential(g.gate_name) || g.gate_name == *g_cheapest_buffer ||
                                    g.gate_name == *g_cheapest_inverter)
                            << where << " " << g.gate_name;
                }
            }
        }
    }
    g_exit_status = 0;
}

}  // namespace

TEST(DecompositionRun, MappedGatesImplementEverySignal)
{
    struct Case {
        const char* fixture;
        bool latches;
    } cases[] = {{"synth/fx_c.pnml", true},         {"pnml/cycle4.pnml", true},   {"pnml/cycle4.pnml", false},
                 {"reach/stg_choice.pnml", false},  {"normalcy/other.pnml", true}, {"code/choice.pnml", false},
                 {"synth/fx_c.pnml", false},        {"synth/muller10.pnml", true}};
    for (const Case& c : cases)
        expect_mapped_gates_implement(c.fixture, c.latches);
    g_exit_status = 0;
}

// A resolved controller of a few dozen events, some seconds of -T.
TEST(DecompositionRunSlow, ResolvedFetchChainIsImplemented)
{
    expect_mapped_gates_implement("synth/fetch2_resolved.pnml", true);
    g_exit_status = 0;
}

// An STG without output and internal signals: nothing to decompose, so
// the run ends at once with no solution, area 0 and the STG written.
TEST(DecompositionRun, InputsOnlyEndsWithNothingToDo)
{
    g_exit_status = 0;
    ScratchWorkingDir dir;
    LoadedInputPtr input = load_fixture("synth/inputs_only.pnml");
    ASSERT_TRUE(input);
    LogicDecompositionTask task(std::get<StgPrefix>(*input), decomposition_options(true));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(task.run());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("failed to decompose"), std::string::npos) << err;
    EXPECT_LT(raise_exit_status(STATUS_OK), STATUS_ERROR);
    EXPECT_TRUE(dir.has("kelvix.g"));
    EXPECT_TRUE(task.solutions.empty());
    XmlDocument document;
    document.append_node(task.make_xml_result(document));
    EXPECT_NE(print_xml_document(document).find("message=\"Logic decomposition finished (area=0.00)\""),
              std::string::npos);
    g_exit_status = 0;
}

// A three-input C-element on two-input gates without latches: each step
// inserts a signal whose function needs another, for ever; the per-signal
// cap ends the loop as a failure.
TEST(DecompositionRun, EndlessInsertionsEndAsFailure)
{
    g_exit_status = 0;
    ScratchWorkingDir dir;
    LoadedInputPtr input = load_fixture("synth/c_element3.pnml");
    ASSERT_TRUE(input);
    OptionMap options = decomposition_options(false);
    options.set("max_gate_inputs", 2);
    LogicDecompositionTask task(std::get<StgPrefix>(*input), options);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(task.run());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\nError: failed to decompose\n"), std::string::npos) << err;
    EXPECT_EQ(raise_exit_status(STATUS_OK), STATUS_ERROR);
    EXPECT_FALSE(dir.has("kelvix.g"));
    EXPECT_TRUE(task.solutions.empty());
    g_exit_status = 0;
}

TEST(DecompositionRun, FxCIsOneCElement)
{
    g_exit_status = 0;
    ScratchWorkingDir dir;
    LoadedInputPtr input = load_fixture("synth/fx_c.pnml");
    ASSERT_TRUE(input);
    LogicDecompositionTask task(std::get<StgPrefix>(*input), decomposition_options(true));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(task.run());
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(task.solutions.size(), 1u);
    const auto& s = static_cast<const DecompositionSolution&>(*task.solutions.items[0]);
    EXPECT_TRUE(s.is_single());
    EXPECT_EQ(s.instances.front().gate_name, "c_element0:asynch");
    EXPECT_EQ(s.trigger_names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(s.context_names, (std::vector<std::string>{"c"}));
    EXPECT_EQ(s.total_cost(), 40u);
    XmlDocument document;
    document.append_node(task.make_xml_result(document));
    EXPECT_NE(print_xml_document(document).find("message=\"Logic decomposition finished (area=40.00)\""),
              std::string::npos);
}

TEST(DecompositionRun, FailureWritesNothing)
{
    // A library without a buffer fails before any synthesis.
    struct Case {
        const char* what;
        bool latches;
        const char* library;
    } cases[] = {{"no buffer", true,
                  "GATE zero 1 O=CONST0;\nGATE one 1 O=CONST1;\nGATE inv 1 O=!A;\nPIN * INV 1 999 1 .2 1 .2\n"}};
    for (const Case& c : cases) {
        g_exit_status = 0;
        ScratchWorkingDir dir;
        LoadedInputPtr input = load_fixture("synth/fx_c.pnml");
        ASSERT_TRUE(input);
        LogicDecompositionTask task(std::get<StgPrefix>(*input), decomposition_options(c.latches));
        testing::internal::CaptureStderr();
        if (c.library)
            task.load_gates(write_genlib("fail.genlib", c.library).c_str());
        EXPECT_FALSE(task.run()) << c.what;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("\nError: failed to decompose\n"), std::string::npos) << c.what << err;
        EXPECT_EQ(raise_exit_status(STATUS_OK), STATUS_ERROR) << c.what;
        EXPECT_FALSE(dir.has("kelvix.g")) << c.what;
        EXPECT_TRUE(task.solutions.empty()) << c.what;
        XmlDocument document;
        document.append_node(task.make_xml_result(document));
        EXPECT_NE(print_xml_document(document).find("message=\"Failed to decompose\""), std::string::npos) << c.what;
    }
    g_exit_status = 0;
}
