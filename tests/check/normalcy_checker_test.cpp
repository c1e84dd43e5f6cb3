// The normalcy search against a brute-force check over all pairs of
// configurations of small random consistent STG prefixes: the verdict of
// both methods, every witness replayed, enumeration and minimum cost.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "../model/stg_fixture.h"
#include "check/normalcy_checker.h"
#include "check_options.h"
#include "runtime/exit_status.h"
#include "model/stg_check.h"
#include "stg_event_sets.h"
#include "trace_events.h"

namespace {

using Events = std::vector<StgEvent*>;

// Inputs a, b and outputs x, y with random initial values; events in causal
// order, each on one or two existing conditions (conflicts allowed). An
// event takes a signal none of whose events is concurrent to it, with the
// edge its local configuration gives, so the prefix is consistent. The last
// event may be a cut-off.
struct RandomStgPrefix {
    StgPrefix prefix;
    explicit RandomStgPrefix(unsigned seed)
    {
        // Every choice below draws from this one generator, so a seed named in a failure rebuilds
        // its prefix. Adding, dropping or reordering a draw changes all later ones, and
        // std::shuffle may order differently under another standard library.
        std::mt19937 rng(seed);
        auto pick = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
        add_signal(prefix, "a", SIGNAL_INPUT);
        add_signal(prefix, "b", SIGNAL_INPUT);
        add_signal(prefix, "x", SIGNAL_OUTPUT);
        add_signal(prefix, "y", SIGNAL_OUTPUT);
        prefix.sort_signals();
        for (Signal* s : prefix.signals)
            s->initial_value = pick(2) ? VALUE_1 : VALUE_0;
        size_t initial = 2 + pick(2);
        for (size_t i = 0; i < initial; ++i)
            fixture::add_stg_condition(
                prefix, fixture::add_stg_place(prefix, fixture::numbered("p", int(i)), 1));
        // Three to eight attempts, not events: an attempt is dropped when its preset cannot be
        // marked together or when no signal fits, so the prefix may end up smaller or even without
        // events.
        size_t events = 3 + pick(6);
        for (size_t k = 0; k < events; ++k) {
            std::vector<StgCondition*> preset;
            // One or two draws; drawing the same condition twice leaves a preset of one, never a
            // duplicate arc.
            for (size_t n = 1 + pick(2); n > 0; --n) {
                StgCondition* c = prefix.conditions[pick(prefix.conditions.size())];
                if (std::find(preset.begin(), preset.end(), c) == preset.end())
                    preset.push_back(c);
            }
            std::sort(preset.begin(), preset.end(),
                      [](auto* l, auto* r) { return l->index < r->index; });
            // The causal past of the new event: the local configurations of the producers of its
            // preset, merged. Initial conditions have no producer and add nothing.
            Events past;
            for (StgCondition* c : preset)
                if (c->producer)
                    past = union_of(past, local_events(c->producer));
            // A preset condition that the past has already used up can no longer hold a token when
            // the event should fire. With c0 consumed by e0 and c3 produced by e0, the preset {c0,
            // c3} is rejected here, because e0 is in the past and takes c0.
            bool consumed = false;
            for (StgEvent* f : past)
                for (StgCondition* c : f->preset)
                    consumed = consumed || std::count(preset.begin(), preset.end(), c) > 0;
            if (consumed || !conflict_free(past))
                continue;
            std::vector<Signal*> order(prefix.signals.begin(),
                                       prefix.signals.begin() + prefix.dummies_begin);
            std::shuffle(order.begin(), order.end(), rng);
            // Takes the first signal in the shuffled order that fits; when none does, the loop
            // runs out and the attempt adds nothing.
            for (Signal* s : order) {
                bool fits = true;
                size_t before = 0;
                for (StgEvent* f : prefix.events) {
                    if (f->transition->signal != s)
                        continue;
                    // Every earlier event of the signal must be a causal predecessor of the new
                    // event or in conflict with it. Only the predecessors are counted, since they
                    // alone have changed the signal by the time the new event fires.
                    bool causal = contains(past, f);
                    before += causal ? 1 : 0;
                    Events both = union_of(past, local_events(f));
                    bool conflicting = !conflict_free(both);
                    // The new event does not exist yet, so the test on the merged pasts cannot see
                    // a conflict it causes itself. That conflict shows as a preset condition
                    // shared with f or with an event in the past of f.
                    for (StgEvent* g : local_events(f))
                        for (StgCondition* c : g->preset)
                            conflicting =
                                conflicting || std::count(preset.begin(), preset.end(), c) > 0;
                    fits = fits && (causal || conflicting);
                }
                if (!fits)
                    continue;
                // The signal's value just before the event: the initial value, flipped once per
                // predecessor. From initial 0 with one predecessor it is 1, so the edge must be
                // falling; from initial 1 with one predecessor it is 0 and the edge rises.
                bool high = (s->initial_value == VALUE_1) != (before % 2 == 1);
                std::string name = s->name;
                name += high ? "-/" : "+/";
                name += std::to_string(prefix.transitions.size());
                StgTransition* t =
                    fixture::add_stg_transition(prefix, name, s, high ? SIGN_MINUS : SIGN_PLUS);
                // Each output condition gets a fresh place, so no two conditions of the prefix
                // share one.
                std::vector<StgPlace*> post;
                for (size_t n = 1 + pick(2); n > 0; --n)
                    post.push_back(fixture::add_stg_place(
                        prefix, fixture::numbered("q", int(prefix.places.size()))));
                StgEvent* e = fixture::add_stg_event(prefix, t, preset, post);
                // The same arcs again at the level of the net, between the transition and the
                // places of the event's conditions.
                for (StgCondition* c : preset)
                    connect_place_to_transition(c->place, t);
                for (StgCondition* c : e->postset)
                    connect_stg_transition_to_place(t, c->place);
                break;
            }
        }
        // One non-empty prefix in three, on average, ends in a cut-off. Being the last one added,
        // that event has no successors.
        if (!prefix.events.empty() && pick(3) == 0)
            set_cutoff_initial(prefix.events.back()->cutoff);
    }
};

// One reachable state: the configuration (sorted by index), its code and
// the next-state value of every signal.
struct State {
    // Must stay sorted: std::includes in comparable() requires it, and find_state() compares whole
    // vectors for equality.
    std::vector<uint32_t> events;
    std::vector<bool> code;
    std::vector<bool> next;
};

// One state per cut-off-free configuration, computed straight from the definitions without the
// solver, so that it can serve as the reference for the checker's answers.
std::vector<State> reachable_states(const StgPrefix& prefix)
{
    std::vector<State> states;
    for (const Events& c : cutoff_free_configurations(prefix)) {
        std::vector<bool> in(prefix.events.size(), false);
        for (const StgEvent* e : c)
            in[e->index] = true;
        State s;
        for (StgEvent* e : c)
            s.events.push_back(e->index);
        // A condition is in the cut when it has been produced, or is initial, and no event of the
        // configuration has consumed it.
        auto in_cut = [&](const StgCondition* b) {
            if (b->producer && !in[b->producer->index])
                return false;
            for (const StgEvent* f : b->consumers)
                if (in[f->index])
                    return false;
            return true;
        };
        for (uint32_t i = 0; i < prefix.dummies_begin; ++i) {
            const Signal* sig = prefix.signals[i];
            bool value = sig->initial_value == VALUE_1;
            bool excited = false;
            // Events inside the configuration flip the value, and as only their parity matters the
            // order of the visit is irrelevant. Events outside it excite the signal when their
            // whole preset lies in the cut. Cut-off events count here too, although no
            // configuration contains them.
            for (StgEvent* e : prefix.events) {
                if (e->transition->signal != sig)
                    continue;
                if (in[e->index])
                    value = !value;
                else
                    excited = excited || std::all_of(e->preset.begin(), e->preset.end(), in_cut);
            }
            s.code.push_back(value);
            // An excited signal is about to change, so its next value is the opposite of the
            // current one: value 1 and excited gives 0, value 1 and not excited gives 1.
            s.next.push_back(value != excited);
        }
        states.push_back(s);
    }
    return states;
}

bool comparable(const State& a, const State& b)
{
    auto subset = [](const std::vector<uint32_t>& x, const std::vector<uint32_t>& y) {
        return std::includes(y.begin(), y.end(), x.begin(), x.end());
    };
    return subset(a.events, b.events) || subset(b.events, a.events);
}

// Bitwise order of the codes: 01 is below 11, while 01 and 10 are unordered. Equal codes are below
// each other in both directions.
bool code_below(const State& a, const State& b)
{
    for (size_t i = 0; i < a.code.size(); ++i)
        if (a.code[i] && !b.code[i])
            return false;
    return true;
}

// The signal violates its hypothesis on the pair (C1, C2).
bool violates(const NormalcyHypotheses& h, uint32_t signal, const State& c1, const State& c2)
{
    // The test depends on the order of the pair, so callers searching for a violation have to try
    // both (C1, C2) and (C2, C1).
    if (!code_below(c1, c2))
        return false;
    // With an opposite-sign example the next value must not rise from 0 to 1 as the code grows;
    // any other signal is held to the reverse, that it must not fall from 1 to 0.
    if (h.opposite_sign_examples.count(signal))
        return !c1.next[signal] && c2.next[signal];
    return c1.next[signal] && !c2.next[signal];
}

// A cost of UINT64_MAX means that no such pair was found.
struct Expectation {
    bool violated = false;
    uint64_t min_violation_cost = UINT64_MAX;
    uint64_t min_csc_cost = UINT64_MAX;
};

Expectation brute_force(const StgPrefix& prefix, const NormalcyHypotheses& h,
                        const std::vector<State>& states, bool inclusion)
{
    Expectation x;
    // Goes over ordered pairs because violates() is not symmetric. A pair with equal codes but
    // different next values violates either hypothesis in one of its two orders, so a finite CSC
    // cost implies that violated is set.
    for (const State& c1 : states)
        for (const State& c2 : states) {
            if (inclusion && !comparable(c1, c2))
                continue;
            // Events shared by both configurations are paid for twice: sizes 3 and 2 cost 5 even
            // if the smaller lies within the larger.
            uint64_t cost = c1.events.size() + c2.events.size();
            for (uint32_t s = prefix.outputs_begin; s < prefix.dummies_begin; ++s) {
                if (violates(h, s, c1, c2)) {
                    x.violated = true;
                    x.min_violation_cost = std::min(x.min_violation_cost, cost);
                }
                if (c1.code == c2.code && c1.next[s] != c2.next[s])
                    x.min_csc_cost = std::min(x.min_csc_cost, cost);
            }
        }
    return x;
}

// Null when the events of the trace form none of the listed configurations. The result points into
// the given vector.
const State* find_state(const std::vector<State>& states, const Trace& trace)
{
    const std::vector<uint32_t> events = sorted_trace_events(trace);
    for (const State& s : states)
        if (s.events == events)
            return &s;
    return nullptr;
}

// A SAT witness: two reachable configurations with code(C1) <= code(C2)
// on which the named signal violates its hypothesis, of the right kind.
void expect_valid_witness(const StgPrefix& prefix, const NormalcyChecker& checker,
                          const NormalcySolution& solution, const std::vector<State>& states,
                          bool inclusion)
{
    ASSERT_TRUE(solution.kind == NORMALCY_KIND_CSC_CONFLICT ||
                solution.kind == NORMALCY_KIND_OTHER);
    // A witness of the other kind carries one more trace in front, so C1 and C2 are then at
    // positions 1 and 2 of three instead of 0 and 1 of two.
    size_t first = solution.kind == NORMALCY_KIND_OTHER ? 1 : 0;
    ASSERT_EQ(solution.traces.size(), first + 2);
    const State* c1 = find_state(states, solution.traces[first]);
    const State* c2 = find_state(states, solution.traces[first + 1]);
    ASSERT_TRUE(c1 && c2) << "not a configuration";
    const Signal* signal = find_signal(prefix, solution.signal_name);
    ASSERT_TRUE(signal);
    EXPECT_TRUE(violates(checker.hypotheses(), signal->index, *c1, *c2)) << solution.signal_name;
    if (inclusion) {
        EXPECT_TRUE(comparable(*c1, *c2));
    }
    // The expected kind depends on the current output values alone: a pair whose codes differ just
    // in inputs still has to be reported as a CSC conflict.
    bool outputs_differ = false;
    for (uint32_t s = prefix.outputs_begin; s < prefix.dummies_begin; ++s)
        outputs_differ = outputs_differ || c1->code[s] != c2->code[s];
    EXPECT_EQ(solution.kind, outputs_differ ? NORMALCY_KIND_OTHER : NORMALCY_KIND_CSC_CONFLICT);
}

Options normalcy_options(int solver, int method, bool inclusion, int all_solutions, bool min_cost)
{
    Options options = check_options(solver, method, all_solutions);
    options.no_max_dummies = false;
    options.inclusion_constraints = inclusion ? 1 : 0;
    options.min_cost = min_cost ? 1 : 0;
    return options;
}

const NormalcySolution& solution_at(const NormalcyChecker& checker, size_t i)
{
    return static_cast<const NormalcySolution&>(*checker.solutions().items[i]);
}

TEST(NormalcyChecker, AgreesWithBruteForceOnRandomPrefixes)
{
    int searched = 0, violated = 0;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE(seed);
        g_exit_status.store(0);
        RandomStgPrefix random(seed);
        StgPrefix& prefix = random.prefix;
        ASSERT_TRUE(check_stg(prefix));
        NormalcyHypotheses h;
        compute_normalcy_hypotheses(prefix, h);
        // Prefixes already settled while the hypotheses are computed never reach the search and
        // are not counted. Clearing the status keeps the last such seed from leaving it set after
        // the loop.
        if (g_exit_status.load() != 0 || h.early_kind != NORMALCY_NO_EARLY_VIOLATION) {
            g_exit_status.store(0);
            continue;
        }
        ++searched;
        const std::vector<State> states = reachable_states(prefix);
        for (bool inclusion : {false, true}) {
            Expectation expected = brute_force(prefix, h, states, inclusion);
            violated += expected.violated ? 1 : 0;
            for (int solver : {0, 1})
                for (int method : {1, 2}) {
                    SCOPED_TRACE(testing::Message() << "inclusion " << inclusion << " solver "
                                                    << solver << " method " << method);
                    NormalcyChecker one(prefix,
                                        normalcy_options(solver, method, inclusion, 0, false));
                    EXPECT_EQ(one.run(), expected.violated);
                    ASSERT_EQ(one.solutions().size(), expected.violated ? 1u : 0u);
                    if (expected.violated)
                        expect_valid_witness(prefix, one, solution_at(one, 0), states, inclusion);

                    // Each solution found must be a valid witness; their number is not compared
                    // with the brute force.
                    NormalcyChecker all(prefix,
                                        normalcy_options(solver, method, inclusion, -1, false));
                    EXPECT_EQ(all.run(), expected.violated);
                    for (size_t i = 0; i < all.solutions().size(); ++i)
                        expect_valid_witness(prefix, all, solution_at(all, i), states, inclusion);

                    NormalcyChecker cheapest(prefix,
                                             normalcy_options(solver, method, inclusion, 0, true));
                    EXPECT_EQ(cheapest.run(), expected.violated);
                    if (expected.violated) {
                        ASSERT_EQ(cheapest.solutions().size(), 1u);
                        const NormalcySolution& s = solution_at(cheapest, 0);
                        // A CSC conflict takes precedence over a cheaper violation of another
                        // kind: with a cheapest conflict of 6 and a cheapest violation of 4, the
                        // expected cost is 6.
                        EXPECT_EQ(s.total_cost(), expected.min_csc_cost != UINT64_MAX
                                                      ? expected.min_csc_cost
                                                      : expected.min_violation_cost);
                    }
                    EXPECT_LT(g_exit_status.load(), uint32_t(STATUS_ERROR));
                }
        }
    }
    // The generator must reach the SAT search, with and without violations.
    EXPECT_GE(searched, 20);
    EXPECT_GT(violated, 0);
    // Each searched prefix is counted up to twice, with and without inclusion, so staying below
    // this bound means at least one combination had no violation.
    EXPECT_LT(violated, 2 * searched);
}

}  // namespace
