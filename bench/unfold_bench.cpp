// Unfolding of the scalable families at growing sizes and 1/2/4/8 threads:
// events per second and the process's peak memory so far (sizes grow, so
// the peak is that of the largest run up to then).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "unfold/prefix_unfolder.h"
#include "unfold_families.h"

namespace {

using namespace unfold_bench;

// Linux reports this value in kilobytes. It is a high-water mark of the whole process and does not
// fall when an unfolder is destroyed.
long peak_kb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void unfold_family(benchmark::State& state, std::string (*family)(int))
{
    std::unique_ptr<LoadedStgNet> loaded = load_text(family(static_cast<int>(state.range(0))));
    UnfolderOptions o = reunfolding_options();
    o.number_of_threads = static_cast<uint32_t>(state.range(1));
    size_t events = 0;
    for (auto _ : state) {
        // The loaded net is reused, but each iteration unfolds it from scratch. The event count is
        // read before the unfolder goes out of scope.
        PrefixUnfolder unfolder(std::get<StgNet>(*loaded), o);
        unfolder.run();
        events = unfolder.events().size();
    }
    state.counters["events"] = static_cast<double>(events);
    state.counters["events_per_s"] = benchmark::Counter(
        static_cast<double>(events), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_kB"] = static_cast<double>(peak_kb());
}

// Sizes form the outer loop and must be passed in ascending order for the peak memory to be
// meaningful. Three sizes give 12 runs. Real time is used because the main thread's CPU time would
// miss the work of the other threads.
void threads(benchmark::internal::Benchmark* b, std::initializer_list<int> sizes)
{
    for (int n : sizes)
        for (int t : {1, 2, 4, 8})
            b->Args({n, t});
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}

void BM_UnfoldParHandshakes(benchmark::State& s)
{
    unfold_family(s, par_handshakes);
}
void BM_UnfoldMuller(benchmark::State& s)
{
    unfold_family(s, muller);
}
void BM_UnfoldPhil(benchmark::State& s)
{
    unfold_family(s, phil);
}

BENCHMARK(BM_UnfoldParHandshakes)->Apply([](auto* b) { threads(b, {250, 1000, 4000}); });
BENCHMARK(BM_UnfoldPhil)->Apply([](auto* b) { threads(b, {250, 1000, 4000}); });
BENCHMARK(BM_UnfoldMuller)->Apply([](auto* b) { threads(b, {40, 80, 150}); });

}  // namespace
