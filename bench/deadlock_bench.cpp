// Deadlock checking of generated prefixes: n independent cycles of length L,
// each unfolded once with its closing event a cut-off (deadlock-free), by
// both methods.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench_options.h"
#include "check/deadlock_checker.h"
#include "driver/command_line.h"

namespace {

// Builds the net first and then its unfolding. The second half finds nodes by position, so places
// and transitions must be added one component after another: node i of cycle k sits at k * length
// + i.
void make_cycles(PnPrefix& prefix, int components, int length)
{
    for (int k = 0; k < components; ++k) {
        std::vector<Place*> places;
        for (int i = 0; i < length; ++i) {
            auto* p = new Place;
            p->name = "p" + std::to_string(k) + "_" + std::to_string(i);
            p->tokens = i == 0 ? 1 : 0;
            add_place(prefix, p);
            places.push_back(p);
        }
        for (int i = 0; i < length; ++i) {
            auto* t = new Transition;
            t->name = "t" + std::to_string(k) + "_" + std::to_string(i);
            add_transition(prefix, t);
            connect_place_to_transition(places[i], t);
            connect_transition_to_place(t, places[(i + 1) % length]);
        }
    }
    // current[k] is the condition that now holds the token of cycle k, starting with the instance
    // of its marked place.
    std::vector<Condition*> current;
    for (int k = 0; k < components; ++k) {
        auto* c = new Condition;
        c->place = prefix.places[k * length];
        add_condition(prefix, c);
        current.push_back(c);
    }
    // Steps are the outer loop, so events are numbered by depth across the cycles: with two
    // cycles, t0_0, t1_0, t0_1, t1_1 and so on.
    for (int i = 0; i < length; ++i) {
        for (int k = 0; k < components; ++k) {
            auto* e = new Event;
            e->transition = prefix.transitions[k * length + i];
            add_event(prefix, e);
            connect_condition_to_event(current[k], e);
            auto* c = new Condition;
            c->place = prefix.places[k * length + (i + 1) % length];
            add_condition(prefix, c);
            connect_event_to_condition(e, c);
            current[k] = c;
            // The last event puts the token back in place 0, which repeats the initial marking.
            // Unmarked, the end of each cycle would look like a dead end.
            if (i == length - 1)
                set_cutoff_initial(e->cutoff);
        }
    }
}

void BM_DeadlockCycles(benchmark::State& state)
{
    PnPrefix prefix;
    make_cycles(prefix, static_cast<int>(state.range(0)), 10);
    Options options = bench_options();
    options.method = static_cast<int32_t>(state.range(1));
    for (auto _ : state) {
        PnPrefixDeadlockChecker checker(prefix, options);
        benchmark::DoNotOptimize(checker.run());
    }
}
// The pairs are number of cycles and method; at length 10, 100 cycles give 1000 events and 1100
// conditions.
BENCHMARK(BM_DeadlockCycles)->Args({100, 1})->Args({100, 2})->Args({1000, 1})->Args({1000, 2});

}  // namespace
