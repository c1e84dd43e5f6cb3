// One -R step (cores, candidate insertions, their instances, the mutex
// relation and one solve of the choice) on a ring x1+ x1- x2+ x2- ... of n
// signals (x1 an input, the others outputs), unfolded by the built-in
// unfolder; its states repeat the all-zero code n times, so CSC conflicts
// abound. The whole -f loop on the same rings (all outputs) and on the test fixtures,
// with its steps, the time per step and the SAT share. Also the clique
// enumeration on random graphs of 20 vertices.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <variant>

#include "bench_options.h"
#include "boolean/sat_time.h"
#include "driver/command_line.h"
#include "formats/pnml_input.h"
#include "model/prefix_records.h"
#include "model/stg_check.h"
#include "resolve/encoding_resolution_task.h"
#include "resolve/maximal_cliques.h"
#include "runtime/verbosity.h"
#include "unfold/prefix_unfolder.h"

namespace {

// Builds the ring as a net by hand and returns its unfolded prefix. For n = 2 the cycle is x1+ x1-
// x2+ x2-, joined by the places p0 to p3. With all_outputs unset x1 is an input, which changes
// which signals may be altered to resolve conflicts.
StgPrefix ring_prefix(int n, bool all_outputs = false)
{
    StgNet net;
    std::vector<Signal*> signals;
    for (int i = 1; i <= n; ++i)
        signals.push_back(add_signal(net, "x" + std::to_string(i),
                                     i == 1 && !all_outputs ? SIGNAL_INPUT : SIGNAL_OUTPUT));
    // Sorting touches the net's own list; the local vector keeps creation order, so the ring
    // visits x1, x2 and so on however the net orders them.
    net.sort_signals();
    std::vector<StgTransition*> ring;
    for (Signal* s : signals)
        for (TransitionSign sign : {SIGN_PLUS, SIGN_MINUS}) {
            auto* t = new StgTransition;
            t->name = s->name + (sign == SIGN_PLUS ? "+" : "-");
            t->signal = s;
            t->sign = sign;
            add_transition(net, t);
            ring.push_back(t);
        }
    for (size_t i = 0; i < ring.size(); ++i) {
        auto* p = new StgPlace;
        p->name = "p" + std::to_string(i);
        // Only the last place holds a token, and the modulo below leads its outgoing arc back to
        // ring[0]. For n = 2, p3 feeds ring[4 % 4], so x1+ is the one transition enabled at the
        // start.
        p->tokens = i + 1 == ring.size() ? 1 : 0;
        add_place(net, p);
        connect_stg_transition_to_place(ring[i], p);
        connect_place_to_transition(p, ring[(i + 1) % ring.size()]);
    }
    sort_place_arcs(net);
    PrefixUnfolder unfolder(net, reunfolding_options());
    StgPrefix prefix = unfolder.run_all();
    check_stg(prefix);
    return prefix;
}

void BM_ResolveStep(benchmark::State& state)
{
    StgPrefix prefix = ring_prefix(static_cast<int>(state.range(0)));
    Options options = bench_options();
    g_verbosity = 0;
    for (auto _ : state) {
        // A new task for each iteration, so its construction is timed along with the solve and no
        // result carries over from the previous pass. The counters are overwritten each time and
        // end up showing the last iteration.
        EncodingResolutionTask task(prefix, options, CostCoefficients{});
        benchmark::DoNotOptimize(task.solve_once());
        state.counters["cores"] = static_cast<double>(task.cores().size());
        state.counters["candidates"] = static_cast<double>(task.candidate_insertions().size());
    }
}
BENCHMARK(BM_ResolveStep)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

// The loop writes kelvix.g and kelvix.mci: into a scratch directory.
void enter_scratch_directory()
{
    // Lasts for the whole process, so later benchmarks stay in the directory the first one
    // entered. It is set only after both calls succeed; after a failure the next benchmark tries
    // again.
    static bool entered = false;
    if (entered)
        return;
    std::string dir = (std::filesystem::temp_directory_path() / "kx_resolve_bench_XXXXXX").string();
    if (mkdtemp(dir.data()) != nullptr && chdir(dir.c_str()) == 0)
        entered = true;
}

template <class MakePrefix>
void run_loop(benchmark::State& state, MakePrefix make_prefix)
{
    enter_scratch_directory();
    Options options = bench_options();
    options.min_cost = true;
    g_verbosity = 0;
    double steps = 0, seconds = 0, sat = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each run gets a newly made prefix, built while the timer is paused, because inserting
        // signals must start from the unresolved input. The holder owns the prefix and is declared
        // before the task, so it outlives the task's use of it.
        auto holder = make_prefix();
        StgPrefix& prefix = holder.prefix();
        // Cleared for each run, so that the SAT time covers the same span as the start and end
        // readings below.
        g_sat_ticks = 0;
        state.ResumeTiming();
        const uint64_t start = read_performance_counter();
        EncodingResolutionTask task(prefix, options, CostCoefficients{});
        benchmark::DoNotOptimize(task.run());
        const uint64_t end = read_performance_counter();
        steps = static_cast<double>(task.inserted_signal_names().size());
        const double frequency = static_cast<double>(performance_counter_frequency());
        seconds = static_cast<double>(end - start) / frequency;
        sat = static_cast<double>(g_sat_ticks) / frequency;
    }
    state.counters["steps"] = steps;
    // With 3 steps in 0.6 s this gives 1000 * 0.6 / 3 = 200 ms. A run that inserts nothing reports
    // 0 instead of dividing by zero.
    state.counters["ms_per_step"] = steps > 0 ? 1000 * seconds / steps : 0;
    state.counters["sat_share"] = seconds > 0 ? sat / seconds : 0;
}

struct RingHolder {
    StgPrefix value;
    StgPrefix& prefix() { return value; }
};

// Keeps the loaded input alive while run_loop works on the prefix inside it. std::get throws if
// the input holds another kind of model.
struct FileHolder {
    LoadedInputPtr input;
    StgPrefix& prefix() { return std::get<StgPrefix>(*input); }
};

void BM_ResolveLoopRing(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    // All outputs: an input x1 would make the cores irreducible.
    run_loop(state, [n] { return RingHolder{ring_prefix(n, true)}; });
}
BENCHMARK(BM_ResolveLoopRing)->Arg(2)->Arg(4)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_ResolveLoopFixture(benchmark::State& state, const char* file)
{
    const std::string path = std::string(KX_SOURCE_DIR) + "/tests/data/" + file;
    run_loop(state, [&] { return FileHolder{read_pnml_for_stg_modes(path)}; });
}
BENCHMARK_CAPTURE(BM_ResolveLoopFixture, two_outputs, "resolve/two_outputs.pnml")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ResolveLoopFixture, two_conflicts, "code/two_conflicts.pnml")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ResolveLoopFixture, csc4, "code/csc4.pnml")->Unit(benchmark::kMillisecond);

void BM_AllCliques(benchmark::State& state)
{
    // The fixed seed gives the same graph on every run. The argument is the edge chance in percent
    // for each of the 190 vertex pairs, so 30 yields about 57 edges.
    std::mt19937 rng(1);
    UndirectedGraph g;
    const uint32_t n = 20;
    for (uint32_t i = 0; i < n; ++i)
        g.add_vertex(i);
    for (uint32_t a = 0; a < n; ++a)
        for (uint32_t b = a + 1; b < n; ++b)
            if (rng() % 100 < static_cast<uint32_t>(state.range(0)))
                g.add_edge(a, b);
    g.sort_adjacency();
    std::vector<Clique> out;
    for (auto _ : state) {
        all_cliques(g, out);
        state.counters["cliques"] = static_cast<double>(out.size());
    }
}
BENCHMARK(BM_AllCliques)->Arg(30)->Arg(60)->Arg(80)->Unit(benchmark::kMillisecond);

}  // namespace
