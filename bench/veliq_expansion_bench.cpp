// Unrolling nested quantifiers: forall over the events, three deep (64,000
// instances over 40 events).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "model/prefix.h"
#include "veliq/read_veliq_property.h"
#include "veliq/veliq_environment.h"
#include "veliq/veliq_type.h"

namespace {

// A chain of n events over places p0 .. pn.
void build_chain(PnPrefix& prefix, int n)
{
    // One place more than there are events, since a chain needs a place at both ends: 40 events
    // use p0 to p40.
    for (int i = 0; i <= n; ++i) {
        Place* p = new Place;
        p->name = "p";
        p->name += std::to_string(i);
        add_place(prefix, p);
    }
    Condition* c = new Condition;
    c->place = prefix.places[0];
    add_condition(prefix, c);
    for (int i = 0; i < n; ++i) {
        Transition* t = new Transition;
        t->name = "t";
        t->name += std::to_string(i);
        add_transition(prefix, t);
        Event* e = new Event;
        e->transition = t;
        add_event(prefix, e);
        // At this point c is the condition produced last, so it has to be connected before the
        // variable moves on to the event's output. Arcs are made only between conditions and
        // events; places and transitions serve as their labels.
        connect_condition_to_event(c, e);
        c = new Condition;
        c->place = prefix.places[static_cast<size_t>(i) + 1];
        add_condition(prefix, c);
        connect_event_to_condition(e, c);
    }
}

VeliqExpr parse(const std::string& text)
{
    VeliqTypeScope scope;
    open_veliq_type_scope(scope);
    FILE* f = tmpfile();
    fwrite(text.data(), 1, text.size(), f);
    // Writing leaves the position at the end of the file, so without this the parser would find
    // nothing to read. The temporary file disappears when it is closed.
    rewind(f);
    VeliqExpr e;
    parse_veliq_file(f, scope, e);
    fclose(f);
    return e;
}

void BM_TripleForallOverEvents(benchmark::State& state)
{
    PnPrefix prefix;
    build_chain(prefix, 40);
    VeliqExpr predicate = parse(
        "forall x in EVENTS { forall y in EVENTS { forall z in EVENTS { #x + #y + #z > 2 | $x } } }");
    for (auto _ : state) {
        // Expansion works on the expression passed in, so each iteration starts from a copy of the
        // parsed predicate and parsing stays outside the timing.
        VeliqExpr e = predicate;
        VeliqEnvironment env(prefix);
        env.expand(e);
        benchmark::DoNotOptimize(e);
    }
}
BENCHMARK(BM_TripleForallOverEvents)->Unit(benchmark::kMillisecond);

}  // namespace
