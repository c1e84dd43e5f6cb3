// The unfolder with and without the SAT check for non-local cut-offs, on
// the scalable families, with one thread and with one per processor: the
// events of the prefix (never more with the check), the cut-offs whose
// correspondent is a list, and the time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <thread>

#include "unfold/prefix_unfolder.h"
#include "unfold_families.h"

namespace {

using namespace unfold_bench;

void unfold_family(benchmark::State& state, std::string (*family)(int))
{
    std::unique_ptr<LoadedStgNet> loaded = load_text(family(static_cast<int>(state.range(0))));
    UnfolderOptions o = reunfolding_options();
    o.non_local_correspondents = static_cast<uint32_t>(state.range(1));
    o.number_of_threads =
        state.range(2) == 0 ? clamp_thread_count(std::thread::hardware_concurrency()) : 1;
    size_t events = 0, lists = 0;
    for (auto _ : state) {
        PrefixUnfolder unfolder(std::get<StgNet>(*loaded), o);
        unfolder.run();
        events = unfolder.events().size();
        lists = static_cast<size_t>(
            std::count_if(unfolder.events().begin(), unfolder.events().end(),
                          [](const UnfoldEvent* e) { return e->cutoff == CUTOFF_SEVERAL; }));
    }
    state.counters["events"] = static_cast<double>(events);
    state.counters["list_cutoffs"] = static_cast<double>(lists);
    state.counters["threads"] = o.number_of_threads;
}

// Args: size, option, 1 for one thread or 0 for all.
void cases(benchmark::internal::Benchmark* b, std::initializer_list<int> sizes)
{
    for (int n : sizes)
        for (int option : {0, 1})
            for (int one : {1, 0})
                b->Args({n, option, one});
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}

void BM_NonLocalParHandshakes(benchmark::State& s)
{
    unfold_family(s, par_handshakes);
}
void BM_NonLocalMuller(benchmark::State& s)
{
    unfold_family(s, muller);
}
void BM_NonLocalPhil(benchmark::State& s)
{
    unfold_family(s, phil);
}

BENCHMARK(BM_NonLocalParHandshakes)->Apply([](auto* b) { cases(b, {10, 40}); });
BENCHMARK(BM_NonLocalPhil)->Apply([](auto* b) { cases(b, {10, 40}); });
BENCHMARK(BM_NonLocalMuller)->Apply([](auto* b) { cases(b, {5, 10}); });

}  // namespace
