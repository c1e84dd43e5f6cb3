// -T onto asynch.genlib of a CSC-free STG that -R -f resolved: every recorded
// implementation, simulated with the library's own gate functions on every
// reachable state, gives each signal's implied value, and the netlist is
// speed-independent in the STG's environment.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include <unistd.h>

#include "driver/legacy_loaders.h"
#include "synth/decomposition_attempts.h"
#include "synth/decomposition_solution.h"
#include "run_program.h"
#include "synth/logic_decomposition_task.h"
#include "../synth/decomposition_support.h"
#include "../synth/mapped_simulation.h"

TEST(KelvixDecomposeLibrary, ResolvedStgMapsOntoTheAsynchronousLibrary)
{
    ScratchDir resolved("kx_deco_lib");
    ProgramRun run = run_in_dir(resolved.path, KX_KELVIX_PATH,
                                {"-R", "-f", data_file("resolve/two_outputs.pnml")});
    ASSERT_TRUE(contains(run.out, "all conflicts resolved")) << run.out << run.err;
    g_exit_status = 0;
    testing::internal::CaptureStderr();
    LoadedInputPtr input = load_mci_stg_prefix(resolved.path + "/kelvix.mci");
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(input);
    StgPrefix& prefix = std::get<StgPrefix>(*input);
    ASSERT_GT(prefix.dummies_begin, prefix.internals_begin);  // the inserted signal
    ScratchWorkingDir dir;
    testing::internal::CaptureStderr();
    LogicDecompositionTask task(prefix, decomposition_options(true), resolve_coefficients(),
                                std::string(KX_TEST_DATA_DIR) + "/genlib/asynch.genlib");
    const bool done = task.run();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(done);
    expect_solutions_implement_stg(prefix, task.solutions(), "two_outputs resolved");
    g_exit_status = 0;
}

namespace {

// The prefix in `dir`/kelvix.mci, its loading messages dropped.
LoadedInputPtr load_prefix(const ScratchDir& dir)
{
    g_exit_status = 0;
    testing::internal::CaptureStderr();
    LoadedInputPtr input = load_mci_stg_prefix(dir.path + "/kelvix.mci");
    testing::internal::GetCapturedStderr();
    return input;
}

// The prefix of the handshake component `name`.g once -R -f has resolved it.
LoadedInputPtr resolved_component(const ScratchDir& dir, const std::string& name)
{
    ProgramRun unfold = run_in_dir(dir.path, KX_UNFOLD_PATH,
                                   {"--legacy-ok", data_file("synth/" + name + ".g"), "in.mci"});
    EXPECT_EQ(unfold.exit_code, 0) << name << unfold.err;
    ProgramRun run = run_in_dir(dir.path, KX_KELVIX_PATH, {"-R", "-f", "in.mci"});
    EXPECT_TRUE(contains(run.out, "all conflicts resolved")) << name << run.out << run.err;
    return load_prefix(dir);
}

}  // namespace

namespace {

// The file of `name` in the test data's genlib folder, with the buffer cell
// added unless it is asynch.genlib (the built-in library for an empty name).
std::string component_library(const std::string& name)
{
    if (name.empty() || name == "asynch.genlib")
        return name.empty() ? name : data_file("genlib/" + name);
    const std::string path = testing::TempDir() + std::to_string(getpid()) + "_buf_" + name;
    write_file(path, read_file(data_file("genlib/" + name)) +
                         "\nGATE \"buf\" 1 O=a;\nPIN * NONINV 1 999 1 0 1 0\n");
    return path;
}

// -T of the resolved component on the library: the netlist is judged on
// every reachable state and for speed independence. Its solutions go to
// `solutions` when given.
void expect_component_maps(const std::string& dir, const std::string& component,
                           const std::string& library, SolutionList* solutions = nullptr,
                           GateLibraryCosts* costs = nullptr)
{
    const std::string where =
        component + " on " + (library.empty() ? std::string("the built-in library") : library);
    LoadedInputPtr copy = load_mci_stg_prefix(dir + "/kelvix.mci");
    ASSERT_TRUE(copy) << where;
    StgPrefix& prefix = std::get<StgPrefix>(*copy);
    ScratchWorkingDir work;
    g_exit_status = 0;
    testing::internal::CaptureStderr();
    DecompositionAttempts attempts(prefix, decomposition_options(true), resolve_coefficients(),
                                   library);
    const bool done = attempts.run();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(done) << where << err;
    LogicDecompositionTask& task = attempts.task();
    expect_solutions_implement_stg(prefix, task.solutions(), where);
    if (solutions)
        *solutions = task.take_solutions();
    if (costs)
        *costs = task.gate_library_costs();
}

// Every component, resolved, mapped onto every library (file names in the
// test data's genlib folder, "" for the built-in library) and judged.
void expect_components_map(std::initializer_list<const char*> components,
                           std::initializer_list<const char*> library_names)
{
    std::vector<std::string> libraries;
    for (const char* name : library_names)
        libraries.push_back(component_library(name));
    for (const char* component : components) {
        ScratchDir resolved("kx_deco_component");
        LoadedInputPtr input = resolved_component(resolved, component);
        ASSERT_TRUE(input) << component;
        for (const std::string& library : libraries)
            expect_component_maps(resolved.path, component, library);
    }
    g_exit_status = 0;
}

}  // namespace

// The eight handshake components, resolved, on the built-in library,
// asynch.genlib, and mcnc and example with a buffer added: tens of seconds.
TEST(KelvixDecomposeLibrarySlow, HandshakeComponentsMapOnTheLibraries)
{
    expect_components_map({"fetch", "while_loop", "case_element", "concur", "sequence", "variable",
                           "call_mux", "binary_func"},
                          {"", "asynch.genlib", "mcnc.genlib", "example.genlib"});
}

// The while loop as Balsa builds it (its guard one level data signal, not a
// dual-rail pair) and the case element, resolved, on all five libraries:
// the built-in one, asynch.genlib, and mcnc, 33-4 and example with a buffer
// added. The while loop once stopped on csc2, whose literal count an
// insertion left unchanged several times in a row. Minutes on 33-4.
TEST(KelvixDecomposeLibrarySlow, LevelGuardWhileLoopAndCaseMapOnEveryLibrary)
{
    expect_components_map({"while_loop_level_guard", "case_element"},
                          {"", "asynch.genlib", "mcnc.genlib", "33-4.genlib", "example.genlib"});
}

namespace {

// The prefix of the resolved STG `name`.g of the test data, as holvar
// unfolds it, in `dir`.
LoadedInputPtr unfolded_component(const ScratchDir& dir, const std::string& name)
{
    ProgramRun unfold = run_in_dir(
        dir.path, KX_UNFOLD_PATH, {"--legacy-ok", data_file("synth/" + name + ".g"), "kelvix.mci"});
    EXPECT_EQ(unfold.exit_code, 0) << name << unfold.err;
    return load_prefix(dir);
}

}  // namespace

// The while loop and the case component of a Balsa controller, CSC-free as
// -R -f left them. The data value dp is read through choice places: a
// sub-function that joins dp with a request rises before the output on
// places the output shares with dp's other transition, and those insertions
// were not offered, so mcnc and example, which have no cell for the
// five-literal feedback functions, found no candidate for the case, and the
// while loop on the built-in library and asynch.genlib went round
// equal-cost insertions to the cap. A run that would fail now goes on with
// them; on mcnc and example the while loop still fails that way (the
// insertions made before stand in the way) and maps only when decomposed
// again from the input with them offered from the start. On 33-4 the
// while loop takes about ten minutes.
TEST(KelvixDecomposeLibrarySlow, BalsaWhileAndCaseMapOnTheLibraries)
{
    const struct {
        const char* component;
        std::vector<const char*> libraries;
    } cases[] = {
        {"balsa_case_resolved",
         {"", "asynch.genlib", "mcnc.genlib", "33-4.genlib", "example.genlib"}},
        {"balsa_while_resolved",
         {"", "asynch.genlib", "mcnc.genlib", "33-4.genlib", "example.genlib"}},
    };
    for (const auto& c : cases) {
        ScratchDir unfolded("kx_deco_balsa");
        LoadedInputPtr input = unfolded_component(unfolded, c.component);
        ASSERT_TRUE(input) << c.component;
        for (const char* name : c.libraries)
            expect_component_maps(unfolded.path, c.component, component_library(name));
    }
    g_exit_status = 0;
}

// One cycle of 24 transitions over six internal signals, CSC-free: -T
// inserts 15 signals on the built-in library, asking some 15,000 insertion
// questions, most of them about sub-functions that other questions of the
// same step share.
TEST(KelvixDecomposeLibrarySlow, InternalRingMapsOnTheBuiltInLibrary)
{
    ScratchDir unfolded("kx_deco_ring");
    LoadedInputPtr input = unfolded_component(unfolded, "internal_ring_24_transitions");
    ASSERT_TRUE(input);
    expect_component_maps(unfolded.path, "internal_ring_24_transitions", component_library(""));
    g_exit_status = 0;
}

// The level-guard while loop whose activation acknowledgement waits for the
// output handshake's return to zero: guard_rq's collapsed candidate once
// took out, at every step, a sub-function that the last inserted signal
// already gave on every reachable state, until the cap on insertions.
TEST(KelvixDecomposeLibrarySlow, JoinedLevelGuardWhileLoopMapsOnTheLibraries)
{
    expect_components_map({"while_loop_level_guard_joined"},
                          {"", "asynch.genlib", "mcnc.genlib", "example.genlib"});
}

// Four-phase handshake components, resolved: the concurrency element (whose
// activation acknowledgement and state signals were gate trees with a wire
// nothing acknowledged) and the while-loop controller, on the built-in
// library and on asynch.genlib.
TEST(KelvixDecomposeLibrary, ResolvedComponentsMapSpeedIndependently)
{
    for (const char* component : {"concur", "while_loop"}) {
        ScratchDir resolved("kx_deco_component");
        LoadedInputPtr input = resolved_component(resolved, component);
        ASSERT_TRUE(input) << component;
        for (const std::string& library : {std::string(), data_file("genlib/asynch.genlib")}) {
            SolutionList solutions(-1);
            GateLibraryCosts costs;
            expect_component_maps(resolved.path, component, library, &solutions, &costs);
            // Below a two-level form's top gate only literals and constants,
            // but for the SET and RESET covers of a latch.
            for (const auto& item : solutions.items) {
                const auto& s = static_cast<const DecompositionSolution&>(*item);
                for (const GateInstance& g : s.instances) {
                    if (!s.is_single()) {
                        EXPECT_TRUE(costs.is_buffer(g.gate) ||
                                    s.reset_expression != LogicExpr(ExprAnd{}))
                            << component << " on " << library << " signal " << s.signal_name
                            << " gate " << s.gate_text(g.gate);
                    }
                }
            }
        }
    }
    g_exit_status = 0;
}

TEST(KelvixDecomposeLibrarySlow, WideCellBesideTheBuiltInCells)
{
    // The built-in cells plus an 8-input AND-OR with invertible pins, on a
    // resolved prefix whose matching once enumerated that cell's pin
    // assignments for minutes: every signal is mapped and implements the STG.
    g_exit_status = 0;
    testing::internal::CaptureStderr();
    LoadedInputPtr input = load_mci_stg_prefix(data_file("synth/ao2222_stall_resolved.mci"));
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(input);
    StgPrefix& prefix = std::get<StgPrefix>(*input);
    ScratchWorkingDir dir;
    testing::internal::CaptureStderr();
    LogicDecompositionTask task(prefix, decomposition_options(true), resolve_coefficients(),
                                data_file("synth/builtin_plus_ao2222.genlib"));
    const bool done = task.run();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(done);
    expect_solutions_implement_stg(prefix, task.solutions(), "ao2222 stall resolved");
    g_exit_status = 0;
}

// The case component on NAND2 gates fails, and so does the second attempt,
// from the input with the shared places offered from the start, whose
// errors are not those of the first: the errors and exit status are those
// of a run without it, and no STG is written.
TEST(KelvixDecomposeLibrarySlow, FailureOfBothAttemptsReportsTheFirst)
{
    ScratchDir unfolded("kx_deco_balsa");
    ASSERT_TRUE(unfolded_component(unfolded, "balsa_case_resolved"));
    const std::string library =
        write_genlib("nand2.genlib", std::string(kBasicGates) +
                                         "GATE nand2 2 O=!(A*B);\nPIN * INV 1 999 1 .2 1 .2\n");
    struct Outcome {
        bool done = true;
        std::string err;
        uint32_t status = 0;
        bool stg_written = true;
    };
    // kind 0: the task alone; 1: the task with the shared places offered
    // from the start; 2: the attempts.
    const auto decompose = [&](int kind) {
        Outcome o;
        LoadedInputPtr input = load_prefix(unfolded);
        EXPECT_TRUE(input);
        if (!input)
            return o;
        StgPrefix& prefix = std::get<StgPrefix>(*input);
        ScratchWorkingDir work;
        g_exit_status = 0;
        testing::internal::CaptureStderr();
        if (kind == 2) {
            DecompositionAttempts attempts(prefix, decomposition_options(true),
                                           resolve_coefficients(), library);
            o.done = attempts.run();
            EXPECT_TRUE(attempts.tried_again());
        } else {
            LogicDecompositionTask task(prefix, decomposition_options(true), resolve_coefficients(),
                                        library);
            if (kind == 1)
                task.offer_shared_places_from_start();
            o.done = task.run();
        }
        o.err = testing::internal::GetCapturedStderr();
        o.status = raise_exit_status(STATUS_OK);
        o.stg_written = work.has("kelvix.g");
        return o;
    };
    const Outcome alone = decompose(0);
    const Outcome from_start = decompose(1);
    const Outcome both = decompose(2);
    EXPECT_FALSE(alone.done);
    EXPECT_FALSE(from_start.done);
    EXPECT_NE(from_start.err, alone.err);
    EXPECT_FALSE(both.done);
    EXPECT_EQ(both.err, alone.err);
    EXPECT_EQ(both.status, STATUS_ERROR);
    EXPECT_EQ(alone.status, STATUS_ERROR);
    EXPECT_FALSE(both.stg_written);
    g_exit_status = 0;
}
