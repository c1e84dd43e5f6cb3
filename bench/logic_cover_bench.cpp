// Two-level minimisation of random 16-input functions (ON and OFF about a
// third of the minterms each), the BDD route to a minimised cover, and the
// exact cover solver on random monotonicity pairs over 12 variables.
#include <benchmark/benchmark.h>

#include <random>

#include "boolean/bdd_handle.h"
#include "logic/bdd_conversions.h"
#include "logic/cover_operations.h"
#include "logic/exact_cover_solver.h"

namespace {

// Bit i of r becomes the value of variable i, so r = 5 with n = 3 sets variables 0 and 2 and
// clears variable 1.
TernaryVector minterm(uint32_t r, uint32_t n)
{
    TernaryVector m(n);
    for (uint32_t i = 0; i < n; ++i)
        m.set(i, (r >> i) & 1);
    return m;
}

// Value per minterm: 0 OFF, 1 ON, 2 free.
std::vector<int> random_function(uint32_t n, std::mt19937& rng)
{
    // The index is the minterm number, hence 2^n entries.
    std::vector<int> values(size_t{1} << n);
    for (int& v : values)
        v = static_cast<int>(rng() % 3);
    return values;
}

void BM_CoverMinimise16(benchmark::State& state)
{
    std::mt19937 rng(1);
    const uint32_t n = 16;
    std::vector<int> values = random_function(n, rng);
    // ON and OFF are disjoint, and a free minterm goes into neither, which leaves the minimiser to
    // cover it or not.
    CubeList on(n), off(n);
    for (uint32_t r = 0; r < values.size(); ++r)
        if (values[r] != 2)
            (values[r] ? on : off).cubes.push_back(minterm(r, n));
    for (auto _ : state)
        benchmark::DoNotOptimize(cover_minimise(on, off));
}
BENCHMARK(BM_CoverMinimise16)->Unit(benchmark::kMillisecond);

void BM_BddToMinCover16(benchmark::State& state)
{
    std::mt19937 rng(2);
    const uint32_t n = 16;
    std::vector<int> values = random_function(n, rng);
    CubeList on(n);
    // Only value 1 is taken: this route gets a single function, so free minterms count as OFF
    // here, unlike in the benchmark above.
    for (uint32_t r = 0; r < values.size(); ++r)
        if (values[r] == 1)
            on.cubes.push_back(minterm(r, n));
    kxbdd::BddHandle f = cover_to_bdd(on, bdd_variables(0, n));
    // The BDD is built once outside the timing; cover and support start empty in each iteration.
    for (auto _ : state) {
        CubeList cover;
        std::vector<kxbdd::BddHandle> support;
        bdd_to_min_cover(f, cover, support);
        benchmark::DoNotOptimize(cover);
    }
}
BENCHMARK(BM_BddToMinCover16)->Unit(benchmark::kMillisecond);

void BM_ExactCover12(benchmark::State& state)
{
    std::mt19937 rng(3);
    const uint32_t n = 12;
    std::vector<int> values = random_function(n, rng);
    CubeList on(n), off(n);
    // Free minterms are kept by number, about 1365 of the 4096, to draw the pairs from.
    std::vector<uint32_t> free;
    for (uint32_t r = 0; r < values.size(); ++r) {
        if (values[r] == 2)
            free.push_back(r);
        else
            (values[r] ? on : off).cubes.push_back(minterm(r, n));
    }
    // Both ends of a pair come from the free minterms, so neither has a value fixed by ON or OFF.
    // The two draws are independent and may coincide. The list must not be empty, since its size
    // is the divisor.
    std::vector<CubePair> pairs;
    for (int k = 0; k < 10; ++k)
        pairs.emplace_back(minterm(free[rng() % free.size()], n),
                           minterm(free[rng() % free.size()], n));
    // The solver is constructed inside the loop, so its set-up is part of the time.
    for (auto _ : state)
        benchmark::DoNotOptimize(ExactCoverSolver(on, off, pairs).solve());
}
BENCHMARK(BM_ExactCover12)->Unit(benchmark::kMillisecond);

}  // namespace
