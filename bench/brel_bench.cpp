// BREL on random relations with 3 outputs over 8 inputs, default options.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "boolean/bdd_operations.h"
#include "logic/brel.h"

using namespace kxbdd;

namespace {

// The inputs are BDD variables 0 to 7 and the outputs 8 to 10. The 8 and 0xFF used for output
// vectors below equal 2^kOutputs and its full mask, so they must change together with kOutputs.
constexpr unsigned kInputs = 8;
constexpr unsigned kOutputs = 3;

// Allows at every input vertex one forced output vector plus a random subset
// of the others: every relation has a compatible solution.
BddHandle random_relation(std::mt19937& rng)
{
    std::vector<BddHandle> x, y;
    for (unsigned i = 0; i < kInputs; ++i)
        x.push_back(BddHandle::variable(i));
    for (unsigned i = 0; i < kOutputs; ++i)
        y.push_back(BddHandle::variable(kInputs + i));
    BddHandle r = BddHandle::constant(false);
    // Bit k of m fixes input k, so the 256 vertices are disjoint and each adds its own set of
    // allowed outputs.
    for (unsigned m = 0; m < (1u << kInputs); ++m) {
        BddHandle vertex = BddHandle::constant(true);
        for (unsigned k = 0; k < kInputs; ++k)
            vertex = bdd_and(vertex, ((m >> k) & 1) ? x[k] : bdd_not(x[k]));
        // Bit v of the mask allows output vector v. The shifted one keeps the mask from being
        // zero; ANDing two draws sets each bit with chance 1/4. A mask of 0x20 allows only v = 5,
        // that is y0 = 1, y1 = 0, y2 = 1.
        unsigned mask = (1u << (rng() % 8)) |
                        (static_cast<unsigned>(rng()) & static_cast<unsigned>(rng()) & 0xFFu);
        BddHandle allowed = BddHandle::constant(false);
        for (unsigned v = 0; v < 8; ++v) {
            if (!((mask >> v) & 1))
                continue;
            BddHandle cube = BddHandle::constant(true);
            for (unsigned i = 0; i < kOutputs; ++i)
                cube = bdd_and(cube, ((v >> i) & 1) ? y[i] : bdd_not(y[i]));
            allowed = bdd_or(allowed, cube);
        }
        r = bdd_or(r, bdd_and(vertex, allowed));
    }
    return r;
}

void BM_BrelRandomRelation(benchmark::State& state)
{
    std::mt19937 rng(static_cast<unsigned>(state.range(0)));
    BddHandle relation = random_relation(rng);
    // The product of the output variables tells the solver which variables to solve for.
    BddHandle cube = BddHandle::constant(true);
    for (unsigned i = 0; i < kOutputs; ++i)
        cube = bdd_and(cube, BddHandle::variable(kInputs + i));
    for (auto _ : state) {
        BrelOptions* options = brel_options_new();
        std::vector<BddHandle> functions =
            brel_solve(global_bdd_manager(), relation, cube, options);
        brel_options_free(options);
        benchmark::DoNotOptimize(functions.data());
    }
}

}  // namespace

BENCHMARK(BM_BrelRandomRelation)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
