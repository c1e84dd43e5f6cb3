// Concurrency reductions on n branches forked by a+ and joined by a-, each
// branch one output x_i+ (then the same for the falling edges): the
// enumeration of the candidate reductions (the target x1+ has n-1
// concurrent transitions), and the re-unfolding after the reduction
// x1+ --> x2+ with one thread and with one per processor (the resolve
// tests check that both give the same prefix).
#include <benchmark/benchmark.h>

#include <string>

#include "runtime/options.h"
#include "model/prefix_records.h"
#include "model/stg_fixture.h"
#include "model/stg_check.h"
#include "resolve/candidate_reductions.h"
#include "resolve/reunfold.h"
#include "resolve/transition_concurrency.h"
#include "unfold/prefix_unfolder.h"

namespace {

StgPrefix fork_join_prefix(int n)
{
    StgNet net;
    Signal* a = add_signal(net, "a", SIGNAL_OUTPUT);
    std::vector<Signal*> xs;
    for (int i = 1; i <= n; ++i)
        xs.push_back(add_signal(net, "x" + std::to_string(i), SIGNAL_OUTPUT));
    net.sort_signals();
    StgTransition* up = fixture::add_stg_transition(net, "a+", a, SIGN_PLUS);
    StgTransition* down = fixture::add_stg_transition(net, "a-", a, SIGN_MINUS);
    for (int i = 0; i < n; ++i) {
        std::string k = std::to_string(i + 1);
        StgTransition* rise = fixture::add_stg_transition(net, "x" + k + "+", xs[i], SIGN_PLUS);
        StgTransition* fall = fixture::add_stg_transition(net, "x" + k + "-", xs[i], SIGN_MINUS);
        StgPlace* p[4] = {
            fixture::add_stg_place(net, "p" + k, 0), fixture::add_stg_place(net, "q" + k, 0),
            fixture::add_stg_place(net, "r" + k, 0), fixture::add_stg_place(net, "u" + k, 1)};
        connect_stg_transition_to_place(up, p[0]);
        connect_place_to_transition(p[0], rise);
        connect_stg_transition_to_place(rise, p[1]);
        connect_place_to_transition(p[1], down);
        connect_stg_transition_to_place(down, p[2]);
        connect_place_to_transition(p[2], fall);
        connect_stg_transition_to_place(fall, p[3]);
        connect_place_to_transition(p[3], up);
    }
    sort_place_arcs(net);
    UnfolderOptions o = reunfolding_options();
    PrefixUnfolder unfolder(net, o);
    StgPrefix prefix = unfolder.run_all();
    check_stg(prefix);
    return prefix;
}

void BM_CandidateReductions(benchmark::State& state)
{
    StgPrefix prefix = fork_join_prefix(static_cast<int>(state.range(0)));
    Options options;
    size_t count = 0;
    for (auto _ : state)
        count = count_valid_reductions(prefix, options).size();
    state.counters["reductions"] = static_cast<double>(count);
}
BENCHMARK(BM_CandidateReductions)->Arg(4)->Arg(6)->Arg(12)->Unit(benchmark::kMillisecond);

void BM_Reunfold(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    UnfolderOptions o = reunfolding_options();
    if (state.range(1) == 1)
        o.number_of_threads = 1;
    size_t events = 0;
    for (auto _ : state) {
        state.PauseTiming();
        StgPrefix prefix = fork_join_prefix(n);
        ConcurrencyReduction r;
        for (StgTransition* t : prefix.transitions) {
            if (t->name == "x1+")
                r.sources.push_back(t);
            if (t->name == "x2+")
                r.target = t;
        }
        state.ResumeTiming();
        reunfold_after_concurrency_reduction(r, prefix, o);
        events = prefix.events.size();
    }
    state.counters["events"] = static_cast<double>(events);
}
BENCHMARK(BM_Reunfold)
    ->Args({12, 1})
    ->Args({12, 0})
    ->Args({200, 1})
    ->Args({200, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
