/*
 * Tests conflict cores and the event-set operations beneath them. Small hand-built cases on two
 * concurrent branches fix the fields, the text form, the splitting of composite cores, transition
 * parity and the verdict on dummy cut-offs. The set operations run on random prefixes instead,
 * where expected answers come from direct loops over presets and a separately computed causal
 * past. Events are compared by index, so most expectations are index lists in ascending order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "../model/stg_fixture.h"
#include "check/conflict_core.h"
#include "model/configuration.h"

namespace {

using fixture::add_stg_condition;
using fixture::add_stg_event;
using fixture::add_stg_place;
using fixture::add_stg_transition;

std::vector<uint32_t> ids(const EventSet& events)
{
    return event_indices(events);
}

// e < f in the causal order (f lies in the future of e), by fixpoint.
std::vector<std::set<uint32_t>> brute_past(const StgPrefix& prefix)
{
    std::vector<std::set<uint32_t>> past(prefix.events.size());
    for (const StgEvent* e : prefix.events) {  // events come in causal order
        for (const StgCondition* c : e->preset)
            if (c->producer) {
                // The producer comes earlier, so its own past is already complete and one pass is
                // enough. If e2 follows e1 and e1 follows e0, past[2] receives 1 and then 0.
                // Conditions without a producer add nothing.
                past[e->index].insert(c->producer->index);
                past[e->index].insert(past[c->producer->index].begin(),
                                      past[c->producer->index].end());
            }
    }
    return past;
}

// Takes each event with a chance of about one in one_in, which must not be zero. The result
// follows the order of the prefix, which the sorted-set operations below depend on.
EventSet random_subset(const StgPrefix& prefix, std::mt19937& rng, unsigned one_in)
{
    EventSet out;
    for (StgEvent* e : prefix.events)
        if (rng() % one_in == 0)
            out.push_back(e);
    return out;
}

TEST(ConflictCore, HashesOfIdVectors)
{
    struct Case {
        std::vector<uint32_t> ids;
        uint32_t vector_hash;
    };
    for (const Case& c : {Case{{}, 12345u}, Case{{0}, 3923360037u}, Case{{1, 2}, 3263776825u}})
        EXPECT_EQ(hash_id_vector(c.ids), c.vector_hash);
    // The vector and range hashes agree on empty input, 12345, but differ for the single id 0, so
    // one cannot stand in for the other.
    const uint32_t zero = 0;
    EXPECT_EQ(hash_id_range(&zero, &zero + 1), 2655233086u);
    EXPECT_EQ(hash_id_range(&zero, &zero), 12345u);
}

struct TwoCycles {
    // Two concurrent branches from p0 and q0: e0 = a+ (p0), e1 = b+ (q0),
    // e2 = a- after e0, and a dummy e3 after e1.
    StgPrefix prefix;
    StgEvent* e[4];
    TwoCycles()
    {
        Signal* a = add_signal(prefix, "a", SIGNAL_OUTPUT);
        Signal* b = add_signal(prefix, "b", SIGNAL_OUTPUT);
        Signal* d = add_signal(prefix, "d", SIGNAL_DUMMY);
        prefix.sort_signals();
        StgPlace* p = add_stg_place(prefix, "p", 1);
        StgPlace* q = add_stg_place(prefix, "q", 1);
        StgTransition* ap = add_stg_transition(prefix, "a+", a, SIGN_PLUS);
        StgTransition* am = add_stg_transition(prefix, "a-", a, SIGN_MINUS);
        StgTransition* bp = add_stg_transition(prefix, "b+", b, SIGN_PLUS);
        StgTransition* dt = add_stg_transition(prefix, "d", d, SIGN_TOGGLE);
        StgCondition* c0 = add_stg_condition(prefix, p);
        StgCondition* c1 = add_stg_condition(prefix, q);
        // Creation order gives e[i] the index i, and the expected index lists below rely on that.
        e[0] = add_stg_event(prefix, ap, {c0}, {p});
        e[1] = add_stg_event(prefix, bp, {c1}, {q});
        e[2] = add_stg_event(prefix, am, {e[0]->postset[0]}, {p});
        e[3] = add_stg_event(prefix, dt, {e[1]->postset[0]}, {q});
    }
};

TEST(ConflictCore, FieldsAndText)
{
    TwoCycles t;
    // Identical sets count as nested, as each contains the other, and leave nothing in the
    // difference.
    ConflictCore same({t.e[0]}, {t.e[0]});
    EXPECT_TRUE(same.nested);
    EXPECT_TRUE(same.difference.empty());
    EXPECT_EQ(same.to_string(), "{}");

    // Equal sizes: the second set given becomes the smaller one.
    ConflictCore apart({t.e[0]}, {t.e[1]});
    EXPECT_EQ(apart.smaller_events, EventSet({t.e[1]}));
    EXPECT_FALSE(apart.nested);
    EXPECT_EQ(ids(apart.difference), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(apart.to_string(), "{e0 : e1}");
    auto [closed_first, closed_second] = apart.closed_differences();
    EXPECT_EQ(closed_first, EventSet({t.e[0]}));
    EXPECT_EQ(closed_second, EventSet({t.e[1]}));

    // The larger side contains the whole smaller one, so the difference is one-sided and the text
    // has no colon.
    ConflictCore grown({t.e[0], t.e[1], t.e[2]}, {t.e[0]});
    EXPECT_TRUE(grown.nested);
    EXPECT_EQ(grown.to_string(), "{e1, e2}");
    auto [first, second] = grown.differences();
    EXPECT_EQ(ids(first), (std::vector<uint32_t>{1, 2}));
    EXPECT_TRUE(second.empty());
    // Closing {e1, e2} brings in e0, because e2 consumes its output. Taking the difference away
    // from that closure leaves {e0}.
    auto [without, closure] = grown.closed_differences();
    EXPECT_EQ(ids(closure), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(ids(without), (std::vector<uint32_t>{0}));
}

TEST(ConflictCore, CompositeSplit)
{
    TwoCycles t;
    // The predicate decides whether a remainder is accepted as a core of its own; when it refuses,
    // the split yields nothing.
    auto yes = [](const ConflictCore&) { return true; };
    auto no = [](const ConflictCore&) { return false; };
    ConflictCore x({}, {t.e[0], t.e[1]});
    // A core is not split by itself, as no remainder would be left.
    EXPECT_TRUE(split_composite_core(x, x, yes).empty());

    // {e0, e1} splits because of {e0} into the core {e1}.
    ConflictCore y({}, {t.e[0]});
    auto parts = split_composite_core(x, y, yes);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(ids(parts[0].difference), (std::vector<uint32_t>{1}));
    // The removed part moves to the common side: the remainder is the pair {e0} against {e0, e1},
    // which differs in e1 alone.
    EXPECT_EQ(parts[0].smaller_events, EventSet({t.e[0]}));
    EXPECT_TRUE(split_composite_core(x, y, no).empty());
    // Not a part: y's events are not all in x's.
    EXPECT_TRUE(split_composite_core(y, x, yes).empty());

    // The rest {e3} is a dummy event only: not composite.
    ConflictCore with_dummy({}, {t.e[1], t.e[3]});
    ConflictCore b_only({}, {t.e[1]});
    EXPECT_TRUE(split_composite_core(with_dummy, b_only, yes).empty());

    // Neither nested: {e0 : e1} because of {e0}-only? y is nested, so the
    // side holding e0 loses it.
    ConflictCore apart({t.e[0]}, {t.e[1]});
    auto split = split_composite_core(apart, y, yes);
    ASSERT_EQ(split.size(), 1u);
    EXPECT_EQ(ids(split[0].difference), (std::vector<uint32_t>{1}));
}

TEST(ConflictCore, EventSetOperationsMatchBruteForce)
{
    for (unsigned seed = 1; seed <= 30; ++seed) {
        // Brute force stays affordable because the prefixes are small: the nested loops below
        // compare pairs of events and their presets.
        fixture::RandomPrefix f(seed, 20, true);
        const StgPrefix& prefix = f.prefix;
        const auto past = brute_past(prefix);
        std::mt19937 rng(seed);
        for (int round = 0; round < 20; ++round) {
            EventSet s = random_subset(prefix, rng, 4);
            const std::vector<uint32_t> s_ids = ids(s);
            const std::set<uint32_t> in_s(s_ids.begin(), s_ids.end());

            bool closed = true;
            // The expected future starts with the set itself, so causal_future has to keep the
            // given events and not only add later ones.
            std::set<uint32_t> max_expected, min_expected, future_expected = in_s;
            for (uint32_t e : in_s) {
                for (uint32_t p : past[e])
                    closed = closed && in_s.count(p);
                bool maximal = true, minimal = true;
                // The past is strict, so comparing an event with itself disqualifies it from
                // neither the maximal nor the minimal events.
                for (uint32_t f2 : in_s) {
                    if (past[f2].count(e))
                        maximal = false;
                    if (past[e].count(f2))
                        minimal = false;
                }
                if (maximal)
                    max_expected.insert(e);
                if (minimal)
                    min_expected.insert(e);
            }
            for (const StgEvent* g : prefix.events)
                for (uint32_t e : in_s)
                    if (past[g->index].count(e))
                        future_expected.insert(g->index);

            // The expected value looks at causes only. A set that is closed but holds two
            // conflicting events still has to be accepted here.
            EXPECT_EQ(is_configuration(s), closed) << seed;
            EXPECT_EQ(ids(maximal_events(s)),
                      std::vector<uint32_t>(max_expected.begin(), max_expected.end()));
            EXPECT_EQ(ids(minimal_events(s)),
                      std::vector<uint32_t>(min_expected.begin(), min_expected.end()));
            EventSet future = s;
            // The argument is extended in place, and the returned set must have the same number of
            // elements.
            const auto future_set = causal_future(future);
            EXPECT_EQ(ids(future),
                      std::vector<uint32_t>(future_expected.begin(), future_expected.end()));
            EXPECT_EQ(future_set.size(), future.size());

            // Conflict between a configuration and the closure of a set.
            EventSet a = s;
            causal_closure(a);
            // Two different events that consume the same condition exclude each other. The first
            // argument of in_conflict_with_closure is meant to be a configuration, so rounds where
            // the closure of s has such a pair are skipped, together with the set operations
            // further down.
            bool a_conflict_free = true;
            for (const StgEvent* x : a)
                for (const StgEvent* y : a)
                    if (x != y)
                        for (const StgCondition* c : x->preset)
                            if (std::count(y->preset.begin(), y->preset.end(), c))
                                a_conflict_free = false;
            if (!a_conflict_free)
                continue;
            EventSet b = random_subset(prefix, rng, 6);
            // The function receives b unclosed and must account for its causes itself; the
            // brute-force loops use the closed copy.
            EventSet closed_b = b;
            causal_closure(closed_b);
            bool expected = false;
            for (const StgEvent* x : a)
                for (const StgEvent* y : closed_b)
                    if (x != y)
                        for (const StgCondition* c : x->preset)
                            if (std::count(y->preset.begin(), y->preset.end(), c))
                                expected = true;
            EXPECT_EQ(in_conflict_with_closure(a, b), expected) << seed;

            // Subtraction and intersection must divide s without loss. For s = {1, 4, 6} and
            // closed_b = {0, 1, 4}, v becomes {6} and w becomes {1, 4}, and merging them restores
            // s.
            EventSet v = s;
            subtract_sorted_ids(v, closed_b);
            EventSet w = s;
            intersect_sorted_events(w, closed_b);
            EXPECT_EQ(v.size() + w.size(), s.size());
            EXPECT_EQ(merge_event_sets(v, w), s);
            EventSet appended;
            append_intersection(s.begin(), s.end(), closed_b.begin(), closed_b.end(), appended);
            EXPECT_EQ(appended, w);
        }
    }
}

TEST(ConflictCore, TransitionParity)
{
    TwoCycles t;
    // Each of the three events fires its transition once, an odd count, so the bits of a+, a- and
    // d are set while that of b+ stays clear.
    BitVector bits = transition_parity_bits(t.prefix, {t.e[0], t.e[2], t.e[3]});
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(bits.test(i), t.prefix.transitions[i]->name != "b+") << i;
}

TEST(ConflictCore, UnreliableDummyCutoffs)
{
    struct Case {
        const char* what;
        int cutoff;  // index of the cut-off event, -1 for none
        CutoffState state;
        bool unreliable;
    };
    const Case cases[] = {
        {"no cut-off", -1, CUTOFF_NONE, false},
        {"non-dummy cut-off", 2, CUTOFF_INITIAL, false},
        {"dummy cut-off without correspondent", 3, CUTOFF_UNKNOWN, true},
        {"dummy cut-off after a non-dummy event", 3, CUTOFF_INITIAL, true},
        {"dummy cut-off matching its non-dummy past", 3, CUTOFF_SINGLE, false},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so a cut-off mark does not carry over to the next one.
        TwoCycles t;
        if (c.cutoff >= 0) {
            StgEvent* e = t.e[c.cutoff];
            // A single correspondent is given as an event, the other states as a bare value. Here
            // e1 is the non-dummy cause of e3, so the two differ only by the dummy itself.
            if (c.state == CUTOFF_SINGLE)
                set_cutoff_raw(e->cutoff, t.e[1]);
            else
                set_cutoff_raw(e->cutoff, c.state);
        }
        EXPECT_EQ(has_unreliable_dummy_cutoffs(t.prefix), c.unreliable) << c.what;
    }
}

}  // namespace
