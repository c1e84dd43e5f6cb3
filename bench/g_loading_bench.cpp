// The serial start of an unfolding run on the scalable families: reading
// the .g text with the loader's checks, and setting up the unfolder on the
// net read. Memory is left to the unfold tool's peak (time -f %M).
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <string>

#include "compose/g_reader.h"
#include "compose/stg_loader.h"
#include "unfold/prefix_unfolder.h"
#include "unfold_families.h"

namespace {

using namespace unfold_bench;

void load_family(benchmark::State& state, std::string (*family)(int))
{
    const std::string text = family(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::istringstream input(text);
        std::unique_ptr<StgNet> net = parse_g(input, "bench.g");
        if (!net || !check_loaded_stg(*net))
            state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(net.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void set_up_family(benchmark::State& state, std::string (*family)(int))
{
    std::istringstream input(family(static_cast<int>(state.range(0))));
    std::unique_ptr<StgNet> net = parse_g(input, "bench.g");
    UnfolderOptions o = reunfolding_options();
    o.number_of_threads = 1;
    for (auto _ : state) {
        StgNet copy;
        copy.copy_from(*net);
        const auto start = std::chrono::steady_clock::now();
        auto unfolder = std::make_unique<PrefixUnfolder>(std::move(copy), o);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(unfolder.get());
    }
}

// One signal of `n` characters: the scanner's refills must stay linear in
// the length of a token.
std::string long_name_stg(int n)
{
    const std::string a(static_cast<size_t>(n), 'a');
    return ".inputs " + a + "\n.graph\n" + a + "+ " + a + "-\n" + a + "- " + a + "+\n.marking { <" +
           a + "-," + a + "+> }\n.end\n";
}

void BM_LoadParHandshakes(benchmark::State& s)
{
    load_family(s, par_handshakes);
}
void BM_LoadPhil(benchmark::State& s)
{
    load_family(s, phil);
}
void BM_LoadMuller(benchmark::State& s)
{
    load_family(s, muller);
}
void BM_SetUpParHandshakes(benchmark::State& s)
{
    set_up_family(s, par_handshakes);
}
void BM_SetUpPhil(benchmark::State& s)
{
    set_up_family(s, phil);
}
void BM_SetUpMuller(benchmark::State& s)
{
    set_up_family(s, muller);
}

void BM_LoadLongName(benchmark::State& s)
{
    load_family(s, long_name_stg);
}

BENCHMARK(BM_LoadLongName)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadParHandshakes)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPhil)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMuller)->Arg(150)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetUpParHandshakes)
    ->Arg(4000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_SetUpPhil)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SetUpMuller)->Arg(150)->Arg(4000)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
