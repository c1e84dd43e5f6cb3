// Loading the built-in gate library and matching every 3-input function
// (256 targets) against its usable gates, inversions allowed.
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
        const GateLibraryCosts costs = load_gate_library(nullptr);
        GateMatcher matcher;
        matcher.gate_names = library_gate_names(costs, true, 4);
        matcher.prepare(true, true);
        unsigned matched = 0;
        for (unsigned table = 0; table < 256; ++table) {
            BddHandle f = function_of(table, x);
            const GateMatch m = match_function_to_gates(matcher, costs, BDDCover(f, bdd_not(f)));
            matched += m.gate_name.empty() ? 0 : 1;
        }
        state.counters["matched"] = matched;
    }
}
BENCHMARK(BM_LoadAndMatchAllThreeInputFunctions)->Unit(benchmark::kMillisecond);

}  // namespace
