// The -T loop end to end: every recorded implementation, simulated gate by
// gate on the reachable states of the STG, gives each signal's implied
// value; a failed run writes nothing and leaves no solution.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/xml_stream.h"
#include "logic/gate_library.h"
#include "model/stg_check.h"
#include "runtime/verbosity.h"
#include "synth/decomposition_solution.h"
#include "synth/logic_decomposition_task.h"
#include "decomposition_support.h"
#include "mapped_simulation.h"
#include "stg_states.h"

namespace {

// Two-input AND and OR gates besides the basic ones.
const std::string kAndOr2GatesText = std::string(kBasicGates) +
                                     "GATE and2 2 O=A*B;\nPIN * NONINV 1 999 1 .2 1 .2\n"
                                     "GATE or2 2 O=A+B;\nPIN * NONINV 1 999 1 .2 1 .2\n";
const char* const kAndOr2Gates = kAndOr2GatesText.c_str();

// Runs -T on the fixture (on the named library, or the built-in one when
// null) and simulates every implementation on every reachable state.
void expect_mapped_gates_implement(const char* fixture, bool latches, const std::string* library)
{
    const std::string where = std::string(fixture) + (latches ? "" : " without latches") +
                              (library ? " on " + *library : "");
    g_exit_status = 0;
    ScratchWorkingDir dir;
    LoadedInputPtr input = load_fixture(fixture);
    ASSERT_TRUE(input) << where;
    StgPrefix& prefix = std::get<StgPrefix>(*input);
    testing::internal::CaptureStderr();
    LogicDecompositionTask task(prefix, decomposition_options(latches), resolve_coefficients(),
                                library ? *library : std::string());
    const bool done = task.run();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(done) << where;
    EXPECT_TRUE(dir.has("kelvix.g")) << where;
    EXPECT_TRUE(dir.has("kelvix.mci")) << where;
    expect_solutions_implement_stg(prefix, task.solutions(), where);
    for (const auto& item : task.solutions().items) {
        const auto& s = static_cast<const DecompositionSolution&>(*item);
        std::vector<std::optional<GateId>> gates;
        for (const GateInstance& g : s.instances)
            gates.push_back(g.gate);
        if (!s.is_single())
            gates.push_back(s.gate);
        for (const std::optional<GateId> id : gates) {
            // Clocked cells never; latches only when allowed.
            ASSERT_TRUE(id) << where;
            const std::string& gate = task.gate_library().name(*id);
            const LibGate* g = &task.gate_library().kit_gate(*id);
            EXPECT_TRUE(lib_gate_type(g) == LATCH_COMBINATIONAL || lib_gate_type(g) == LATCH_ASYNCH)
                << where << " " << gate;
            if (!latches) {
                EXPECT_TRUE(!task.gate_library().is_sequential(*id) ||
                            task.gate_library_costs().is_buffer(id) ||
                            task.gate_library_costs().is_inverter(id))
                    << where << " " << gate;
            }
        }
    }
}

}  // namespace

TEST(DecompositionRun, MappedGatesImplementEverySignal)
{
    const std::string asynch = std::string(KX_TEST_DATA_DIR) + "/genlib/asynch.genlib";
    // The only C-element is clocked: it must not stand in for one.
    const std::string clocked = write_genlib(
        "clocked.genlib", std::string(kBasicGates) +
                              "GATE nand 2 O=!(A*B);\nPIN * INV 1 999 1 .2 1 .2\n"
                              "GATE aoi 3 O=!(A*B+C*D);\nPIN * INV 1 999 1 .2 1 .2\n"
                              "LATCH \"cel:rising_edge\" 1 C = A*B+(A+B)*C_NEXT;\n"
                              "PIN * NONINV 1 999 1 .2 1 .2\nSEQ C C_NEXT RISING_EDGE\n");
    struct Case {
        const char* fixture;
        bool latches;
        const std::string* library;  // null for the built-in one
    } cases[] = {{"synth/fx_c.pnml", true, nullptr},     {"pnml/cycle4.pnml", true, nullptr},
                 {"pnml/cycle4.pnml", false, nullptr},   {"reach/stg_choice.pnml", false, nullptr},
                 {"normalcy/other.pnml", true, nullptr}, {"code/choice.pnml", false, nullptr},
                 {"synth/fx_c.pnml", false, nullptr},    {"synth/fx_c.pnml", true, &asynch},
                 {"pnml/cycle4.pnml", true, &asynch},    {"normalcy/other.pnml", true, &asynch},
                 {"code/choice.pnml", false, &asynch},   {"synth/fx_c.pnml", true, &clocked},
                 {"synth/muller10.pnml", true, nullptr}};
    for (const Case& c : cases)
        expect_mapped_gates_implement(c.fixture, c.latches, c.library);
    g_exit_status = 0;
}

namespace {

std::string read_text_file(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The run's solutions as written, and the STG it saved.
struct RunOutcome {
    bool done = false;
    std::string solutions;
    std::string stg;
    // Solutions with SET and RESET equations.
    size_t monotonic = 0;
    // What the run wrote, and the derivations it kept.
    std::string out;
    std::string err;
    uint32_t kept = 0;
};

// The derivations of the run: whether the loop keeps them, and whether the
// codes come from the reachable-state set from the first one on.
struct DerivationSetting {
    bool codes_at_once = false;
    bool keep = true;
};

RunOutcome run_at_verbosity(const char* fixture, uint32_t verbosity,
                            DerivationSetting setting = DerivationSetting())
{
    RunOutcome outcome;
    g_exit_status = 0;
    ScratchWorkingDir dir;
    LoadedInputPtr input = load_fixture(fixture);
    if (!input)
        return outcome;
    StgPrefix& prefix = std::get<StgPrefix>(*input);
    const uint32_t saved = g_verbosity;
    g_verbosity = verbosity;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    LogicDecompositionTask task(prefix, decomposition_options(true), resolve_coefficients(), "");
    task.set_derivations_for_test(setting.codes_at_once, setting.keep);
    outcome.done = task.run();
    outcome.err = testing::internal::GetCapturedStderr();
    outcome.out = testing::internal::GetCapturedStdout();
    outcome.kept = task.kept_derivations();
    g_verbosity = saved;
    for (const auto& item : task.solutions().items) {
        char* text = nullptr;
        size_t size = 0;
        FILE* stream = open_memstream(&text, &size);
        item->print(stream);
        std::fclose(stream);
        const std::string solution(text, size);
        std::free(text);
        outcome.solutions += solution;
        if (solution.find("monotonic_covers(") != std::string::npos)
            ++outcome.monotonic;
    }
    if (outcome.done)
        expect_solutions_implement_stg(prefix, task.solutions(), fixture);
    outcome.stg = read_text_file("kelvix.g");
    return outcome;
}

}  // namespace

// Below verbosity 1 the SET and RESET equations are derived only for the
// signals that need them; the outcome is that of the whole synthesis,
// which verbosity 1 runs to write its results.
TEST(DecompositionRun, OnDemandSetAndResetEquationsChangeNothing)
{
    // c_element3_buffered: z = C(w, b, c) behind the buffer w = a, so the
    // SET and RESET equations are those of the second output.
    struct Case {
        const char* fixture;
        bool monotonic;  // SET and RESET equations in the result
    } cases[] = {{"synth/c_element3_buffered.pnml", true},
                 {"synth/fx_c.pnml", false},
                 {"pnml/cycle4.pnml", false}};
    for (const Case& c : cases) {
        const RunOutcome on_demand = run_at_verbosity(c.fixture, 0);
        const RunOutcome whole = run_at_verbosity(c.fixture, 1);
        ASSERT_TRUE(on_demand.done) << c.fixture;
        ASSERT_TRUE(whole.done) << c.fixture;
        EXPECT_EQ(on_demand.solutions, whole.solutions) << c.fixture;
        EXPECT_EQ(on_demand.stg, whole.stg) << c.fixture;
        EXPECT_EQ(on_demand.monotonic, whole.monotonic) << c.fixture;
        EXPECT_EQ(on_demand.monotonic > 0, c.monotonic) << c.fixture;
    }
    g_exit_status = 0;
}

// An insertion leaves the states of the old signals as they were, so the
// loop keeps the derivation of a signal that waits for no new signal and
// whose difference sets two states still show. Kept derivations are those
// that deriving again gives: with the codes from the reachable-state set
// (whose order does not depend on the solver), every iteration's equations
// at verbosity 1, the solutions and the STG are those of a loop that
// derives every signal again.
namespace {

// Runs each fixture keeping derivations and deriving every signal again;
// the derivations kept over all of them.
uint32_t expect_kept_derivations_derived(const std::vector<const char*>& fixtures)
{
    uint32_t kept = 0;
    for (const char* fixture : fixtures) {
        const RunOutcome keeping = run_at_verbosity(fixture, 1, {true, true});
        const RunOutcome deriving = run_at_verbosity(fixture, 1, {true, false});
        EXPECT_TRUE(keeping.done) << fixture;
        EXPECT_EQ(keeping.out, deriving.out) << fixture;
        EXPECT_EQ(keeping.err, deriving.err) << fixture;
        EXPECT_EQ(keeping.solutions, deriving.solutions) << fixture;
        EXPECT_EQ(keeping.stg, deriving.stg) << fixture;
        EXPECT_EQ(deriving.kept, 0u) << fixture;
        kept += keeping.kept;
    }
    g_exit_status = 0;
    return kept;
}

}  // namespace

TEST(DecompositionRun, KeptDerivationsAreTheDerivedOnes)
{
    EXPECT_GT(expect_kept_derivations_derived(
                  {"synth/case_element_resolved.pnml", "synth/controllers/fetch_chain2.pnml"}),
              0u);
}

// Fifteen derivations kept over the insertions of a resolved controller.
TEST(DecompositionRunSlow, KeptDerivationsOfAResolvedControllerAreTheDerivedOnes)
{
    EXPECT_GT(expect_kept_derivations_derived({"synth/fetch2_resolved.pnml"}), 0u);
}

// A resolved controller of a few dozen events, some seconds of -T.
TEST(DecompositionRunSlow, ResolvedFetchChainIsImplemented)
{
    expect_mapped_gates_implement("synth/fetch2_resolved.pnml", true, nullptr);
    g_exit_status = 0;
}

// The first eight handshake components of bench/composed_controller.sh (77
// transitions, a GCD controller like ../shared/controllers/gcd-resolved.g)
// resolved by -R -f: the netlists on the built-in library and on asynch
// are speed-independent.
TEST(DecompositionRunSlow, ComposedControllerIsSpeedIndependent)
{
    const std::string asynch = std::string(KX_TEST_DATA_DIR) + "/genlib/asynch.genlib";
    expect_mapped_gates_implement("synth/controllers/composed8_resolved.pnml.gz", true, nullptr);
    expect_mapped_gates_implement("synth/controllers/composed8_resolved.pnml.gz", true, &asynch);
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
    LogicDecompositionTask task(std::get<StgPrefix>(*input), decomposition_options(true),
                                resolve_coefficients(), "");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(task.run());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("failed to decompose"), std::string::npos) << err;
    EXPECT_LT(raise_exit_status(STATUS_OK), STATUS_ERROR);
    EXPECT_TRUE(dir.has("kelvix.g"));
    EXPECT_TRUE(task.solutions().empty());
    XmlDocument document;
    document.append_node(task.make_xml_result(document));
    EXPECT_NE(
        print_xml_document(document).find("message=\"Logic decomposition finished (area=0.00)\""),
        std::string::npos);
    g_exit_status = 0;
}

TEST(DecompositionRun, FxCIsOneCElement)
{
    g_exit_status = 0;
    ScratchWorkingDir dir;
    LoadedInputPtr input = load_fixture("synth/fx_c.pnml");
    ASSERT_TRUE(input);
    LogicDecompositionTask task(std::get<StgPrefix>(*input), decomposition_options(true),
                                resolve_coefficients(), "");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(task.run());
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(task.solutions().size(), 1u);
    const auto& s = static_cast<const DecompositionSolution&>(*task.solutions().items[0]);
    EXPECT_TRUE(s.is_single());
    EXPECT_EQ(s.gate_text(s.instances.front().gate), "c_element0:asynch");
    EXPECT_EQ(s.trigger_names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(s.context_names, (std::vector<std::string>{"c"}));
    EXPECT_EQ(s.total_cost(), 40u);
    XmlDocument document;
    document.append_node(task.make_xml_result(document));
    EXPECT_NE(
        print_xml_document(document).find("message=\"Logic decomposition finished (area=40.00)\""),
        std::string::npos);
}

TEST(DecompositionRun, FailureWritesNothing)
{
    // A library without a buffer fails before any synthesis. A three-input
    // C-element on two-input gates without latches inserts, at each step, a
    // signal whose function needs another, for ever: the per-signal cap
    // ends the loop as a failure.
    // The C-element on two-input AND and OR gates needs, for c = c deco1 +
    // deco, a signal that rises after c+ and before deco-: only a
    // concurrent insertion places it there (see TwoInputCElement below).
    struct Case {
        const char* what;
        const char* fixture;
        bool latches;
        int max_gate_inputs;  // 0: the default
        const char* library;
        const char* reason;  // the error line naming the signal, or null for none
    } cases[] = {
        {"no buffer", "synth/fx_c.pnml", true, 0,
         "GATE zero 1 O=CONST0;\nGATE one 1 O=CONST1;\nGATE inv 1 O=!A;\nPIN * INV 1 999 1 .2 1 .2\n",
         nullptr},
        {"endless insertions", "synth/c_element3.pnml", false, 2, nullptr,
         "no decomposition for signal \"deco\": the insertions for it reached the cap"},
        {"no concurrent insertions", "synth/fx_c.pnml", false, 0, kAndOr2Gates,
         "no decomposition for signal \"c\": no candidate for it was found"}};
    for (const Case& c : cases) {
        g_exit_status = 0;
        ScratchWorkingDir dir;
        LoadedInputPtr input = load_fixture(c.fixture);
        ASSERT_TRUE(input);
        Options options = decomposition_options(c.latches);
        if (c.max_gate_inputs)
            options.max_gate_inputs = c.max_gate_inputs;
        testing::internal::CaptureStderr();
        LogicDecompositionTask task(
            std::get<StgPrefix>(*input), options, resolve_coefficients(),
            c.library ? write_genlib("fail.genlib", c.library) : std::string());
        EXPECT_FALSE(task.run()) << c.what;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("\nError: failed to decompose\n"), std::string::npos) << c.what << err;
        // At the default verbosity the error names the signal and why.
        EXPECT_EQ(err.find("\nError: no decomposition for signal ") != std::string::npos,
                  c.reason != nullptr)
            << c.what << err;
        if (c.reason) {
            EXPECT_NE(err.find(std::string("\nError: ") + c.reason + "\n"), std::string::npos)
                << c.what << err;
        }
        EXPECT_EQ(raise_exit_status(STATUS_OK), STATUS_ERROR) << c.what;
        EXPECT_FALSE(dir.has("kelvix.g")) << c.what;
        EXPECT_TRUE(task.solutions().empty()) << c.what;
        XmlDocument document;
        document.append_node(task.make_xml_result(document));
        EXPECT_NE(print_xml_document(document).find("message=\"Failed to decompose\""),
                  std::string::npos)
            << c.what;
    }
    g_exit_status = 0;
}

namespace {

// The library file with a buffer line added when it has none.
std::string library_with_buffer(const std::string& name)
{
    std::string text = read_text_file(std::string(KX_TEST_DATA_DIR) + "/genlib/" + name);
    if (name != "asynch.genlib")
        text += "\nGATE added_buffer 9 O=a;\nPIN * NONINV 1 999 1 .2 1 .2\n";
    return write_genlib("buffered_" + name, text);
}

struct LibraryCase {
    const char* fixture;
    const char* library;
    int max_gate_inputs;
};

void expect_libraries_map(const std::vector<LibraryCase>& cases)
{
    for (const LibraryCase& c : cases) {
        const std::string where = std::string(c.fixture) + " on " + c.library;
        g_exit_status = 0;
        ScratchWorkingDir dir;
        LoadedInputPtr input = load_fixture(c.fixture);
        ASSERT_TRUE(input) << where;
        StgPrefix& prefix = std::get<StgPrefix>(*input);
        Options options = decomposition_options(true);
        options.max_gate_inputs = c.max_gate_inputs;
        testing::internal::CaptureStderr();
        LogicDecompositionTask task(prefix, options, resolve_coefficients(),
                                    library_with_buffer(c.library));
        const bool done = task.run();
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(done) << where << err;
        expect_solutions_implement_stg(prefix, task.solutions(), where);
    }
    g_exit_status = 0;
}

}  // namespace

TEST(DecompositionRun, WiresAndInvertersMapOntoEveryLibrary)
{
    std::vector<LibraryCase> cases;
    for (const char* library : {"asynch.genlib", "mcnc.genlib", "33-4.genlib", "example.genlib"})
        for (const char* fixture : {"synth/handshake.pnml", "synth/inverter.pnml"})
            cases.push_back({fixture, library, 2147483647});
    expect_libraries_map(cases);
}

TEST(DecompositionRun, EveryLibraryMapsTheFixtures)
{
    std::vector<LibraryCase> cases;
    for (const char* library : {"asynch.genlib", "mcnc.genlib", "33-4.genlib", "example.genlib"})
        for (const char* fixture : {"synth/fx_c.pnml", "pnml/cycle4.pnml", "normalcy/other.pnml"})
            cases.push_back({fixture, library, 2147483647});
    expect_libraries_map(cases);
}

TEST(DecompositionRun, DearBufferAndCheapWideGate)
{
    // A wire takes the buffer however dear it is; an inverted signal falls
    // back to the inverter when the cheaper NAND5 would need inputs tied to
    // a constant.
    const std::string cheap_nand5 = write_genlib(
        "cheap_nand5.genlib", std::string(internal_gate_library) +
                                  "GATE nand5 10 O=!(a*b*c*d*e);\nPIN * INV 1 999 1 .2 1 .2\n");
    const std::string asynch = std::string(KX_TEST_DATA_DIR) + "/genlib/asynch.genlib";
    struct Case {
        const char* fixture;
        const std::string* library;
        const char* gate;
    } cases[] = {{"synth/handshake.pnml", &asynch, "delay:asynch"},
                 {"synth/inverter.pnml", &cheap_nand5, "inv:combinational"}};
    for (const Case& c : cases) {
        g_exit_status = 0;
        ScratchWorkingDir dir;
        LoadedInputPtr input = load_fixture(c.fixture);
        ASSERT_TRUE(input) << c.fixture;
        StgPrefix& prefix = std::get<StgPrefix>(*input);
        testing::internal::CaptureStderr();
        LogicDecompositionTask task(prefix, decomposition_options(true), resolve_coefficients(),
                                    *c.library);
        const bool done = task.run();
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(done) << c.fixture;
        expect_solutions_implement_stg(prefix, task.solutions(), c.fixture);
        ASSERT_EQ(task.solutions().size(), 1u) << c.fixture;
        const auto& s = static_cast<const DecompositionSolution&>(*task.solutions().items[0]);
        ASSERT_TRUE(s.is_single()) << c.fixture;
        EXPECT_EQ(s.gate_text(s.instances.front().gate), c.gate) << c.fixture;
        for (const PinConnection& p : s.instances.front().pins)
            EXPECT_TRUE(p.net != "0" && p.net != "1") << c.fixture;
    }
    g_exit_status = 0;
}

TEST(DecompositionRun, RejectedMatchesGiveWayToOtherDecompositions)
{
    // The only gate for c = a xor b is a three-input XOR with an input tied
    // to a constant: the other kinds of decomposition build it of NANDs.
    const std::string xor3 =
        write_genlib("xor3.genlib", std::string(kBasicGates) +
                                        "GATE nand 2 O=!(A*B);\nPIN * INV 1 999 1 .2 1 .2\n"
                                        "GATE xor3 2 O=A*!B*!C+!A*B*!C+!A*!B*C+A*B*C;\n"
                                        "PIN * UNKNOWN 1 999 1 .2 1 .2\n");
    g_exit_status = 0;
    ScratchWorkingDir dir;
    LoadedInputPtr input = load_fixture("synth/xor.pnml");
    ASSERT_TRUE(input);
    StgPrefix& prefix = std::get<StgPrefix>(*input);
    testing::internal::CaptureStderr();
    LogicDecompositionTask task(prefix, decomposition_options(true), resolve_coefficients(), xor3);
    const bool done = task.run();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(done) << err;
    EXPECT_EQ(err.find("no usable gate"), std::string::npos) << err;
    expect_solutions_implement_stg(prefix, task.solutions(), "xor on xor3");
    for (const auto& item : task.solutions().items) {
        const auto& s = static_cast<const DecompositionSolution&>(*item);
        for (const GateInstance& g : s.instances)
            for (const PinConnection& p : g.pins)
                EXPECT_TRUE(p.net != "0" && p.net != "1") << s.gate_text(g.gate);
    }
    g_exit_status = 0;
}

TEST(DecompositionRun, TwoInputCElementWithConcurrentInsertions)
{
    // The signal that keeps c = c deco1 + deco high rises after c+ and
    // before deco-, concurrently with the inputs: with concurrent
    // insertions the C-element maps onto two-input AND and OR gates.
    for (int mode : {1, 2}) {
        const std::string where = "fx_c, concurrent insertions " + std::to_string(mode);
        g_exit_status = 0;
        ScratchWorkingDir dir;
        LoadedInputPtr input = load_fixture("synth/fx_c.pnml");
        ASSERT_TRUE(input);
        StgPrefix& prefix = std::get<StgPrefix>(*input);
        Options options = decomposition_options(false);
        options.concurrent_insertions = mode;
        testing::internal::CaptureStderr();
        LogicDecompositionTask task(prefix, options, resolve_coefficients(),
                                    write_genlib("and_or2.genlib", kAndOr2Gates));
        const bool done = task.run();
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(done) << where << err;
        expect_solutions_implement_stg(prefix, task.solutions(), where);
        for (const auto& item : task.solutions().items) {
            const auto& s = static_cast<const DecompositionSolution&>(*item);
            for (const GateInstance& g : s.instances) {
                const std::string gate = s.gate_text(g.gate);
                EXPECT_TRUE(gate == "and2" || gate == "or2" || gate == "inv" || gate == "bf")
                    << where << " " << gate;
            }
        }
    }
    g_exit_status = 0;
}

// A resolved four-phase case element: a direct match of its csc signal on
// asynch.genlib needs an input tied to a constant, so it is built by the
// other kinds of decomposition. Some seconds per library.
TEST(DecompositionRunSlow, CaseElementMapsOntoEveryLibrary)
{
    const char* const fixture = "synth/case_element_resolved.pnml";
    expect_mapped_gates_implement(fixture, true, nullptr);
    expect_libraries_map({{fixture, "asynch.genlib", 2147483647},
                          {fixture, "mcnc.genlib", 2147483647},
                          {fixture, "33-4.genlib", 3},
                          {fixture, "example.genlib", 2147483647}});
}

// Direct matches of five of its signals on asynch.genlib need inputs tied
// to constants; the other kinds build them. A few minutes.
TEST(DecompositionRunSlow, ResolvedFetchChainMapsOnAsynch)
{
    expect_libraries_map({{"synth/fetch2_resolved.pnml", "asynch.genlib", 2147483647}});
}

namespace {

// The libraries a designer maps controllers onto: the built-in one (null),
// asynch.genlib as shipped, and the others with a unit-cost buffer added.
std::vector<std::string> controller_libraries()
{
    std::vector<std::string> paths{"", std::string(KX_TEST_DATA_DIR) + "/genlib/asynch.genlib"};
    for (const char* name : {"mcnc.genlib", "33-4.genlib", "example.genlib"}) {
        std::string text = read_text_file(std::string(KX_TEST_DATA_DIR) + "/genlib/" + name);
        text += "\nGATE \"buf\" 1 O=a;\nPIN * NONINV 1 999 1 0 1 0\n";
        paths.push_back(write_genlib(std::string("unit_buffer_") + name, text));
    }
    return paths;
}

void expect_controllers_map(const std::vector<const char*>& fixtures)
{
    for (const std::string& library : controller_libraries())
        for (const char* fixture : fixtures)
            expect_mapped_gates_implement(fixture, true, library.empty() ? nullptr : &library);
}

}  // namespace

// A chain of two fetch controllers resolved without concurrency reductions:
// an insertion for csc2 moves a NAND into a new signal at equal cost, and
// the next one leaves two library cells.
TEST(DecompositionRunSlow, EqualCostInsertionIsFollowedUp)
{
    expect_controllers_map({"synth/controllers/fetch_chain2_no_reductions.pnml"});
}

// The eight handshake components (resolved where they have conflicts) and
// chains of one to four fetch controllers (resolved with reductions), on
// every library. A few minutes.
TEST(DecompositionRunSlow, ControllersMapOntoEveryLibrary)
{
    expect_controllers_map(
        {"synth/controllers/fetch.pnml", "synth/controllers/while_loop.pnml",
         "synth/controllers/case_element.pnml", "synth/controllers/concur.pnml",
         "synth/controllers/sequence.pnml", "synth/controllers/variable.pnml",
         "synth/controllers/call_mux.pnml", "synth/controllers/binary_func.pnml",
         "synth/controllers/fetch_chain1.pnml", "synth/controllers/fetch_chain2.pnml",
         "synth/controllers/fetch_chain3.pnml", "synth/controllers/fetch_chain4.pnml"});
}
