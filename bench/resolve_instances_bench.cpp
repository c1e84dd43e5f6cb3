// Instances of a full set of insertion records computed in one batch: on
// csc4 and on fork/join STGs of k branches of m transitions each, unfolded
// here (about k*m events). Reports the number of records, of instances
// and of configuration encodings built (at most two per batch).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "formats/pnml_input.h"
#include "model/prefix_records.h"
#include "model/stg_fixture.h"
#include "resolve/instance_search.h"
#include "unfold/prefix_unfolder.h"

namespace {

// f+ forks k branches; branch i toggles its signals s<i>_<j> up and down
// in turn; f- joins them and closes the cycle.
StgPrefix fork_join_prefix(int k, int m)
{
    StgNet net;
    Signal* f = add_signal(net, "f", SIGNAL_OUTPUT);
    std::vector<std::vector<Signal*>> signals(k);
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < m / 2; ++j)
            signals[i].push_back(
                add_signal(net, "s" + std::to_string(i) + "_" + std::to_string(j), SIGNAL_OUTPUT));
    net.sort_signals();
    StgPlace* start = fixture::add_stg_place(net, "p0", 1);
    StgTransition* fork = fixture::add_stg_transition(net, "f+", f, SIGN_PLUS);
    StgTransition* join = fixture::add_stg_transition(net, "f-", f, SIGN_MINUS);
    connect_place_to_transition(start, fork);
    connect_stg_transition_to_place(join, start);
    for (int i = 0; i < k; ++i) {
        StgTransition* last = fork;
        for (int j = 0; j < m; ++j) {
            StgPlace* p =
                fixture::add_stg_place(net, "q" + std::to_string(i) + "_" + std::to_string(j));
            connect_stg_transition_to_place(last, p);
            bool up = j % 2 == 0;
            Signal* s = signals[i][j / 2];
            last = fixture::add_stg_transition(net, s->name + (up ? "+" : "-"), s,
                                               up ? SIGN_PLUS : SIGN_MINUS);
            connect_place_to_transition(p, last);
        }
        StgPlace* p = fixture::add_stg_place(net, "r" + std::to_string(i));
        connect_stg_transition_to_place(last, p);
        connect_place_to_transition(p, join);
    }
    sort_place_arcs(net);
    sort_stg_transition_arcs(net);
    PrefixUnfolder unfolder(net, UnfolderOptions{});
    return unfolder.run_all();
}

// AFTER on each postset place and on the whole postset, BEFORE on each
// preset place, each pair of preset places and the whole preset, a
// concurrent insertion from every transition to the next, and general
// insertions from pairs of join predecessors to the join.
std::vector<SignalInsertion> all_records(StgPrefix& prefix)
{
    std::vector<SignalInsertion> out;
    const auto& ts = prefix.transitions;
    for (StgTransition* t : ts) {
        for (StgPlace* p : t->postset)
            out.push_back(SignalInsertion::after(t, {p}));
        out.push_back(SignalInsertion::after(t, {t->postset.begin(), t->postset.end()}));
        for (uint32_t i = 0; i < t->preset.size; ++i) {
            out.push_back(SignalInsertion::before(t, {t->preset[i]}));
            for (uint32_t j = i + 1; j < t->preset.size; ++j)
                out.push_back(SignalInsertion::before(t, {t->preset[i], t->preset[j]}));
        }
        out.push_back(SignalInsertion::before(t, {t->preset.begin(), t->preset.end()}));
    }
    for (size_t i = 0; i + 1 < ts.size(); ++i)
        out.push_back(SignalInsertion::concurrent(ts[i], i % 2 == 0, ts[i + 1]));
    for (StgTransition* t : ts) {
        if (t->preset.size < 2)
            continue;
        for (uint32_t i = 0; i + 1 < t->preset.size; ++i) {
            std::vector<StgTransition*> sources = {t->preset[i]->preset[0],
                                                   t->preset[i + 1]->preset[0]};
            if (sources[1]->index < sources[0]->index)
                std::swap(sources[0], sources[1]);
            BitVector marks(2);
            out.push_back(SignalInsertion::general(sources, marks, {t}));
        }
    }
    std::sort(out.begin(), out.end(), SignalInsertion::less);
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void run_batch(benchmark::State& state, StgPrefix& prefix)
{
    std::vector<SignalInsertion> records = all_records(prefix);
    std::vector<const SignalInsertion*> keys;
    for (const SignalInsertion& r : records)
        keys.push_back(&r);
    uint32_t encodings = 0;
    size_t instances = 0;
    for (auto _ : state) {
        std::vector<InsertionInstanceList> lists = report_instances(keys, prefix, &encodings);
        instances = 0;
        for (const auto& list : lists)
            instances += list.size();
        benchmark::DoNotOptimize(lists.data());
    }
    state.counters["events"] = static_cast<double>(prefix.events.size());
    state.counters["records"] = static_cast<double>(records.size());
    state.counters["instances"] = static_cast<double>(instances);
    state.counters["encodings"] = encodings;
}

void BM_InstancesCsc4(benchmark::State& state)
{
    LoadedInputPtr input = read_pnml_for_stg_modes(KX_SOURCE_DIR "/tests/data/code/csc4.pnml");
    if (!input) {
        state.SkipWithError("cannot load csc4.pnml");
        return;
    }
    run_batch(state, std::get<StgPrefix>(*input));
}
BENCHMARK(BM_InstancesCsc4)->Unit(benchmark::kMillisecond);

void BM_InstancesForkJoin(benchmark::State& state)
{
    StgPrefix prefix =
        fork_join_prefix(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    run_batch(state, prefix);
}
BENCHMARK(BM_InstancesForkJoin)
    ->Args({4, 8})
    ->Args({8, 16})
    ->Args({12, 24})
    ->Unit(benchmark::kMillisecond);

}  // namespace
