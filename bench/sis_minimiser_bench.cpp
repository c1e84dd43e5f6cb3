// Logic kit: minimiser, unate complement and factoring on random inputs.

#include <benchmark/benchmark.h>

#include <random>

#include "sis/sis.h"

namespace {

// Turns each index m with the wanted kind into a set of 2n bits, where bit v of m is the value of
// variable v. For n = 3, m = 5 gives variables 0 and 2 the value 1 and variable 1 the value 0. The
// one set s can be reused since each pass overwrites all n variables.
FamilyPtr minterm_family(int n, const std::vector<int>& kind, int wanted)
{
    FamilyPtr f = sf_new(0, 2 * n);
    SisSet s(2 * n);
    for (uint32_t m = 0; m < kind.size(); ++m) {
        if (kind[m] != wanted)
            continue;
        for (int v = 0; v < n; ++v)
            s.set_value(v, (m >> v) & 1 ? SIS_VALUE_1 : SIS_VALUE_0);
        sf_addset(*f, s);
    }
    return f;
}

// ON and OFF of about a third of the minterms each, the rest don't care.
void BM_MinimiseRandom16(benchmark::State& state)
{
    const int n = 16;
    std::mt19937 rng(42);
    std::vector<int> kind(size_t{1} << n);
    for (int& k : kind)
        k = static_cast<int>(rng() % 3);
    // Kind 2 goes into neither family; those minterms come back below as the complement of ON
    // joined with OFF.
    FamilyPtr on = minterm_family(n, kind, 1), off = minterm_family(n, kind, 0);
    for (auto _ : state) {
        FamilyPtr joined = sf_join(*on, *off);
        FamilyPtr d = complement(cube1list(*joined));
        sf_free(joined);
        // Joining with an empty family makes a fresh copy of ON, because espresso takes over its
        // first argument and ON is needed again in the next iteration.
        FamilyPtr f = sf_join(*on, *sf_new(0, 2 * n));
        FamilyPtr r = espresso(std::move(f), *d, *off);
        benchmark::DoNotOptimize(r->count());
    }
}
BENCHMARK(BM_MinimiseRandom16)->Unit(benchmark::kMillisecond);

// 20 difference sets (value 0 at 2 to 5 signals, don't care elsewhere).
void BM_UnateComplement20x16(benchmark::State& state)
{
    const int n = 16;
    std::mt19937 rng(7);
    FamilyPtr f = sf_new(20, 2 * n);
    SisSet s(2 * n);
    for (int c = 0; c < 20; ++c) {
        s.fill();
        int k = 2 + static_cast<int>(rng() % 4);
        // Signals are drawn with repetition, so a cube can have fewer than k zeros.
        for (int i = 0; i < k; ++i)
            s.set_value(static_cast<int>(rng() % n), SIS_VALUE_0);
        sf_addset(*f, s);
    }
    for (auto _ : state) {
        CubeListPtr t = cube1list(*f);
        // In espresso the mapping to a unate cover relies on the column counts gathered here, so
        // this comes first. The cover qualifies because every literal in it has value 0.
        massive_count(*t);
        FamilyPtr a = map_cover_to_unate(*t);
        free_cubelist(t);
        FamilyPtr a2 = unate_compl(std::move(a));
        FamilyPtr r = map_unate_to_cover(*a2);
        benchmark::DoNotOptimize(r->count());
    }
}
BENCHMARK(BM_UnateComplement20x16)->Unit(benchmark::kMillisecond);

// A 200-cube cover over 16 variables, 3 to 6 literals per cube.
void BM_Factor200Cubes(benchmark::State& state)
{
    const int n = 16;
    std::mt19937 rng(3);
    FamilyPtr f = sf_new(200, 2 * n);
    SisSet s(2 * n);
    for (int c = 0; c < 200; ++c) {
        s.fill();
        int k = 3 + static_cast<int>(rng() % 4);
        // A signal drawn twice keeps the later value, so k is an upper bound on the literals of
        // the cube.
        for (int i = 0; i < k; ++i)
            s.set_value(static_cast<int>(rng() % n), rng() % 2 ? SIS_VALUE_1 : SIS_VALUE_0);
        sf_addset(*f, s);
    }
    for (auto _ : state) {
        FactorPtr form = factor_cover(*f);
        benchmark::DoNotOptimize(factor_num_literal(*form));
    }
}
BENCHMARK(BM_Factor200Cubes)->Unit(benchmark::kMillisecond);

}  // namespace
