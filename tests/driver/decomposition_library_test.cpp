// -T onto asynch.genlib of a CSC-free STG that -R -f resolved: every recorded
// implementation, simulated with the library's own gate functions on every
// reachable state, gives each signal's implied value.
#include <gtest/gtest.h>

#include <string>

#include "driver/legacy_loaders.h"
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
    LogicDecompositionTask task(prefix, decomposition_options(true));
    task.load_gates(data_file("synth/builtin_plus_ao2222.genlib").c_str());
    const bool done = task.run();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(done);
    expect_solutions_implement_stg(prefix, task.solutions, "ao2222 stall resolved");
    g_exit_status = 0;
}
