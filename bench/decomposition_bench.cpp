// -T on the small STGs of the tests without CSC conflicts, with the built-in
// library (latches allowed and not): the time per run, with the signals
// mapped and the signals inserted. The STG files go to a scratch directory.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <variant>

#include "bench_options.h"
#include "driver/command_line.h"
#include "formats/pnml_input.h"
#include "runtime/exit_status.h"
#include "synth/logic_decomposition_task.h"

namespace {

const char* const kFixtures[] = {"synth/fx_c.pnml", "pnml/cycle4.pnml", "reach/stg_choice.pnml",
                                 "normalcy/other.pnml", "code/choice.pnml"};

void BM_Decomposition(benchmark::State& state)
{
    const std::string fixture = kFixtures[state.range(0)];
    const bool latches = state.range(1) != 0;
    state.SetLabel(fixture + (latches ? "" : " -g!"));
    LoadedInputPtr input =
        read_pnml_for_stg_modes(std::string(KX_SOURCE_DIR) + "/tests/data/" + fixture);
    if (!input) {
        state.SkipWithError("the fixture did not load");
        return;
    }
    std::string dir = (std::filesystem::temp_directory_path() / "deco_bench_XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("no scratch directory");
        return;
    }
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    Options options = bench_options();
    options.use_latches = latches;
    size_t mapped = 0, inserted = 0;
    for (auto _ : state) {
        g_exit_status = 0;
        // Insertions change the prefix: a fresh one per run.
        LoadedInputPtr copy =
            read_pnml_for_stg_modes(std::string(KX_SOURCE_DIR) + "/tests/data/" + fixture);
        LogicDecompositionTask task(std::get<StgPrefix>(*copy), options, CostCoefficients{}, "");
        benchmark::DoNotOptimize(task.run());
        mapped = task.solutions().size();
        inserted = task.inserted_signal_names().size();
    }
    std::filesystem::current_path(saved);
    std::filesystem::remove_all(dir);
    state.counters["mapped"] = static_cast<double>(mapped);
    state.counters["inserted"] = static_cast<double>(inserted);
}

}  // namespace

BENCHMARK(BM_Decomposition)->ArgsProduct({{0, 1, 2, 3, 4}, {1, 0}})->Unit(benchmark::kMillisecond);
