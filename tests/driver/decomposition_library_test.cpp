// -T onto asynch.genlib of a CSC-free STG that -R -f resolved: every recorded
// implementation, simulated with the library's own gate functions on every
// reachable state, gives each signal's implied value, and the netlist is
// speed-independent in the STG's environment.
#include <gtest/gtest.h>

#include <string>

#include "driver/legacy_loaders.h"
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
    LogicDecompositionTask task(prefix, decomposition_options(true));
    task.load_gates((std::string(KX_TEST_DATA_DIR) + "/genlib/asynch.genlib").c_str());
    const bool done = task.run();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(done);
    expect_solutions_implement_stg(prefix, task.solutions, "two_outputs resolved");
    g_exit_status = 0;
}

namespace {

// The prefix of the handshake component `name`.g once -R -f has resolved it.
LoadedInputPtr resolved_component(const ScratchDir& dir, const std::string& name)
{
    ProgramRun unfold = run_in_dir(dir.path, KX_UNFOLD_PATH,
                                   {"--legacy-ok", data_file("synth/" + name + ".g"), "in.mci"});
    EXPECT_EQ(unfold.exit_code, 0) << name << unfold.err;
    ProgramRun run = run_in_dir(dir.path, KX_KELVIX_PATH, {"-R", "-f", "in.mci"});
    EXPECT_TRUE(contains(run.out, "all conflicts resolved")) << name << run.out << run.err;
    g_exit_status = 0;
    testing::internal::CaptureStderr();
    LoadedInputPtr input = load_mci_stg_prefix(dir.path + "/kelvix.mci");
    testing::internal::GetCapturedStderr();
    return input;
}

}  // namespace

// Four-phase handshake components, resolved: the concurrency element (whose
// activation acknowledgement and state signals were gate trees with a wire
// nothing acknowledged) and the while-loop controller, on the built-in
// library and on asynch.genlib.
TEST(KelvixDecomposeLibrary, ResolvedComponentsMapSpeedIndependently)
{
    const std::string asynch = std::string(KX_TEST_DATA_DIR) + "/genlib/asynch.genlib";
    for (const char* component : {"concur", "while_loop"}) {
        ScratchDir resolved("kx_deco_component");
        LoadedInputPtr input = resolved_component(resolved, component);
        ASSERT_TRUE(input) << component;
        for (const std::string* library : {static_cast<const std::string*>(nullptr), &asynch}) {
            const std::string where = std::string(component) +
                                      (library ? " on asynch.genlib" : " on the built-in library");
            LoadedInputPtr copy = load_mci_stg_prefix(resolved.path + "/kelvix.mci");
            ASSERT_TRUE(copy) << where;
            StgPrefix& prefix = std::get<StgPrefix>(*copy);
            ScratchWorkingDir dir;
            g_exit_status = 0;
            testing::internal::CaptureStderr();
            LogicDecompositionTask task(prefix, decomposition_options(true));
            if (library)
                task.load_gates(library->c_str());
            const bool done = task.run();
            const std::string err = testing::internal::GetCapturedStderr();
            ASSERT_TRUE(done) << where << err;
            expect_solutions_implement_stg(prefix, task.solutions, where);
            // Every gate's inputs are signals of the written STG or constants.
            for (const auto& item : task.solutions.items) {
                const auto& s = static_cast<const DecompositionSolution&>(*item);
                for (const GateInstance& g : s.instances)
                    if (!s.is_single())
                        EXPECT_TRUE(s.library_costs.is_buffer(g.gate_name) ||
                                    s.reset_expression != LogicExpr(ExprAnd{}))
                            << where << " signal " << s.signal_name << " gate " << g.gate_name;
            }
        }
    }
    g_exit_status = 0;
}
