// insert_subfunction for every two-input sub-function (AND and OR in every
// polarity, and XOR) of every pair of signals, towards every output and
// internal signal, on small STG prefixes: a first sweep computes every
// question, a second one answers all of them from the cache.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "bench_options.h"
#include "driver/command_line.h"
#include "formats/pnml_input.h"
#include "synth/decomposition_task_base.h"

namespace {

// The smallest task that can be instantiated: it inherits the constructors and returns null for
// the XML result, which the sweeps do not ask for.
class BenchTask : public DecompositionTaskBase {
public:
    using DecompositionTaskBase::DecompositionTaskBase;
    XmlNode* make_xml_result(XmlDocument&) override { return nullptr; }
};

// The benchmark argument is an index into this table, so a new entry also needs its own Arg in
// both registrations.
const char* const kFixtures[] = {"synth/fx_c.pnml", "pnml/cycle4.pnml"};

std::string fixture_path(int i)
{
    return std::string(KX_SOURCE_DIR) + "/tests/data/" + kFixtures[i];
}

// Returns the number of insertions found.
int sweep(BenchTask& task)
{
    using namespace kxbdd;
    const StgNet& net = task.model();
    int found = 0;
    // Taking j above i visits each unordered pair once, and stopping at dummies_begin leaves the
    // dummies out. Four signals give 6 pairs.
    for (uint32_t i = 0; i < net.dummies_begin; ++i)
        for (uint32_t j = i + 1; j < net.dummies_begin; ++j) {
            const BddHandle x = task.signal_variable(net.signals[i]);
            const BddHandle y = task.signal_variable(net.signals[j]);
            std::vector<BddHandle> functions{bdd_xor(x, y)};
            // Bit 0 of p selects the polarity of x and bit 1 that of y. Four polarities with AND
            // and OR, plus the XOR above, make 9 functions for each pair.
            for (int p = 0; p < 4; ++p) {
                const BddHandle a = bdd_literal(x, (p & 1) != 0), b = bdd_literal(y, (p & 2) != 0);
                functions.push_back(bdd_and(a, b));
                functions.push_back(bdd_or(a, b));
            }
            for (uint32_t z = net.outputs_begin; z < net.dummies_begin; ++z) {
                const Signal* target = net.signals[z];
                // Depends on the target alone, so it is built once and shared by the 9 questions
                // asked for that target.
                const BddHandle f = bdd_or(task.aux_variable(0), task.signal_variable(target));
                for (const BddHandle& g : functions)
                    found += task.insert_subfunction(g, target, false, f) != nullptr ? 1 : 0;
            }
        }
    return found;
}

void BM_InsertSubfunctionMiss(benchmark::State& state)
{
    LoadedInputPtr input = read_pnml_for_stg_modes(fixture_path(static_cast<int>(state.range(0))));
    StgPrefix& prefix = std::get<StgPrefix>(*input);
    for (auto _ : state) {
        state.PauseTiming();
        // A new task starts with nothing cached, so the timed sweep has to compute its answers.
        // The task is built with the timer paused, and the input is loaded once for all
        // iterations.
        auto task = std::make_unique<BenchTask>(prefix, bench_options(), CostCoefficients{});
        state.ResumeTiming();
        benchmark::DoNotOptimize(sweep(*task));
    }
}

void BM_InsertSubfunctionHit(benchmark::State& state)
{
    LoadedInputPtr input = read_pnml_for_stg_modes(fixture_path(static_cast<int>(state.range(0))));
    StgPrefix& prefix = std::get<StgPrefix>(*input);
    BenchTask task(prefix, bench_options(), CostCoefficients{});
    // Fills the cache before timing starts. The same task must then serve all iterations, or the
    // timed sweeps would compute the answers again.
    sweep(task);
    for (auto _ : state)
        benchmark::DoNotOptimize(sweep(task));
}

}  // namespace

BENCHMARK(BM_InsertSubfunctionMiss)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertSubfunctionHit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
