// The algebraic decomposer on random functions of 8 variables with 20 cubes
// (each variable plain, complemented or absent in a cube), with the limit of
// 500 divisions: time per function and the records found.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_options.h"
#include "boolean/bdd_handle.h"
#include "driver/command_line.h"
#include "runtime/exit_status.h"
#include "synth/algebraic_decomposer.h"
#include "synth/logic_decomposition_task.h"
#include "unfold/stg_builder.h"

using namespace kxbdd;

namespace {

// A ring of nine signals; the first eight are the variables.
std::string ring_text()
{
    // Nine rising edges and then nine falling ones pass a single token round 18 places: i = 0
    // gives "a+: p0 -> p1", i = 9 gives "a-: p9 -> p10", and i = 17 gives "i-: p17 -> p0", where
    // the modulo closes the ring.
    std::string text;
    const int n = 9;
    for (int i = 0; i < 2 * n; ++i) {
        const char name = static_cast<char>('a' + i % n);
        text += std::string(1, name) + (i < n ? "+" : "-") + ": p" + std::to_string(i) + " -> p" +
                std::to_string((i + 1) % (2 * n)) + "\n";
    }
    return text + "marking: p0\n";
}

// ORs the cubes together. A cube that draws 0 for every variable stays constant true and makes the
// whole function true; with zero cubes the result is constant false.
BddHandle random_function(std::mt19937& rng, const std::vector<BddHandle>& vars, int cubes)
{
    std::uniform_int_distribution<int> pick(0, 2);
    BddHandle f = BddHandle::constant(false);
    for (int c = 0; c < cubes; ++c) {
        BddHandle cube = BddHandle::constant(true);
        for (const BddHandle& v : vars) {
            const int p = pick(rng);
            if (p == 1)
                cube = bdd_and(cube, v);
            else if (p == 2)
                cube = bdd_and(cube, bdd_not(v));
        }
        f = bdd_or(f, cube);
    }
    return f;
}

void BM_AlgebraicDecomposition(benchmark::State& state)
{
    g_exit_status = 0;
    std::unique_ptr<StgNet> net = unfold_test::build_stg(ring_text());
    // Each signal's first edge in the ring is a rise, so all of them have to start low.
    for (Signal* s : net->signals)
        s->initial_value = VALUE_0;
    PrefixUnfolder unfolder(*net, unfold_test::options(1));
    StgPrefix prefix = unfolder.run_all();
    LogicDecompositionTask task(prefix, bench_options(), CostCoefficients{}, "");
    std::vector<BddHandle> vars;
    for (int i = 0; i < 8; ++i)
        vars.push_back(task.signal_variable(prefix.signals[static_cast<size_t>(i)]));

    // The argument is a seed and not a size, so a given argument repeats the same functions.
    std::mt19937 rng(static_cast<unsigned>(state.range(0)));
    std::vector<BddHandle> functions;
    for (int i = 0; i < 16; ++i)
        functions.push_back(random_function(rng, vars, 20));
    size_t k = 0, records = 0, calls = 0;
    // The 16 functions are taken in turn, so iteration 17 starts again at the first. The
    // decomposer is made anew each time and its construction is timed.
    for (auto _ : state) {
        AlgebraicDecomposer decomposer(task, &task.aux_variable(0));
        std::vector<AlgebraicRecord> found =
            decomposer.decompose(functions[k++ % functions.size()]);
        records += found.size();
        ++calls;
        benchmark::DoNotOptimize(found.data());
    }
    // The average over the calls made; the test avoids dividing by zero.
    state.counters["records"] =
        calls ? static_cast<double>(records) / static_cast<double>(calls) : 0.0;
}

}  // namespace

BENCHMARK(BM_AlgebraicDecomposition)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
