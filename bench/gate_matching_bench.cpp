// Loading the built-in gate library and matching every 3-input function
// (256 targets) against its usable gates, inversions allowed; matching
// functions of up to eight inputs against SIS's asynch library, whose cells
// reach eight invertible pins.
#include <benchmark/benchmark.h>

#include "boolean/bdd_operations.h"
#include "logic/gate_library.h"
#include "logic/gate_matching.h"

namespace {

using namespace kxbdd;

BddHandle function_of(unsigned table, const std::vector<BddHandle>& x)
{
    BddHandle f = BddHandle::constant(false);
    for (unsigned m = 0; m < 8; ++m) {
        if (!((table >> m) & 1))
            continue;
        BddHandle term = BddHandle::constant(true);
        for (unsigned i = 0; i < 3; ++i)
            term = bdd_and(term, (m >> i) & 1 ? x[i] : bdd_not(x[i]));
        f = bdd_or(f, term);
    }
    return f;
}

void BM_LoadAndMatchAllThreeInputFunctions(benchmark::State& state)
{
    std::vector<BddHandle> x = {BddHandle::variable(60), BddHandle::variable(61),
                                BddHandle::variable(62)};
    for (auto _ : state) {
        const GateLibrary library = load_gate_library(nullptr);
        GateMatcher matcher;
        matcher.gates = library.gates(true, 4);
        matcher.prepare(library, true, true);
        unsigned matched = 0;
        for (unsigned table = 0; table < 256; ++table) {
            BddHandle f = function_of(table, x);
            const GateMatch m = match_function_to_gates(matcher, BDDCover(f, bdd_not(f)));
            matched += m.gate ? 1 : 0;
        }
        state.counters["matched"] = matched;
    }
}
BENCHMARK(BM_LoadAndMatchAllThreeInputFunctions)->Unit(benchmark::kMillisecond);

// The AND-OR of the first 2k variables taken in pairs, the pair i's second
// literal negated when bit i of `negated` is set.
BddHandle and_or(unsigned k, unsigned negated, const std::vector<BddHandle>& x)
{
    BddHandle f = BddHandle::constant(false);
    for (unsigned i = 0; i < k; ++i)
        f = bdd_or(f, bdd_and(x[2 * i], (negated >> i) & 1 ? bdd_not(x[2 * i + 1]) : x[2 * i + 1]));
    return f;
}

void BM_MatchWideCells(benchmark::State& state)
{
    const GateLibrary library = load_gate_library(KX_SOURCE_DIR "/tests/data/genlib/asynch.genlib");
    std::vector<BddHandle> x;
    for (unsigned i = 0; i < 8; ++i)
        x.push_back(BddHandle::variable(60 + i));
    std::vector<BddHandle> targets;
    for (unsigned k = 1; k <= 4; ++k)
        for (unsigned negated = 0; negated<(1u << k); negated += k> 2 ? 3 : 1) {
            targets.push_back(and_or(k, negated, x));
            targets.push_back(bdd_not(and_or(k, negated, x)));
        }
    // Functions no cell has: every cell is tried.
    targets.push_back(bdd_xor(bdd_xor(x[0], x[1]), bdd_xor(x[2], x[3])));
    targets.push_back(bdd_xor(and_or(4, 0, x), x[0]));
    for (auto _ : state) {
        GateMatcher matcher;
        matcher.gates = library.gates(true, 8);
        matcher.prepare(library, true, true);
        unsigned matched = 0;
        for (const BddHandle& f : targets)
            matched += match_function_to_gates(matcher, BDDCover(f, bdd_not(f))).gate ? 1 : 0;
        state.counters["matched"] = matched;
    }
}
BENCHMARK(BM_MatchWideCells)->Unit(benchmark::kMillisecond);

}  // namespace
