/*
 * Compares the tests that relate insertions, event sets and conflict cores with slow versions
 * written as plain set operations, over all configurations of a seven-event prefix. Small helpers
 * compute pasts, strip dummies and find competing events, and the expected answer of each
 * combination is put together from them. Counters make sure that positive answers occur too, so
 * the agreement is not one of constant refusals. A separate test uses a short hand-made list to
 * check when an insertion counts as marked by a set of transitions.
 */
#include "resolve/core_instance_tests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "../model/stg_fixture.h"

namespace {

using fixture::add_stg_condition;
using fixture::add_stg_event;
using fixture::add_stg_place;
using fixture::add_stg_transition;
using Events = std::vector<StgEvent*>;

// a+ (e0) and b+ (e1) compete for p0; a dummy e2 runs from q0; a- (e3)
// joins e0 and e2; b- (e4) follows e1; a dummy e5 follows e3; a+ (e6) after
// e3 is a cut-off.
struct Fixture {
    StgPrefix prefix;
    // Filled in creation order, so e[i] is the event called e followed by i above. Later events
    // take their presets from the postsets of earlier ones, which fixes the order of construction.
    Events e;
    Fixture()
    {
        Signal* a = add_signal(prefix, "a", SIGNAL_OUTPUT);
        Signal* b = add_signal(prefix, "b", SIGNAL_OUTPUT);
        Signal* d = add_signal(prefix, "d", SIGNAL_DUMMY);
        prefix.sort_signals();
        StgPlace* p0 = add_stg_place(prefix, "p0", 1);
        StgPlace* p1 = add_stg_place(prefix, "p1");
        StgPlace* p2 = add_stg_place(prefix, "p2");
        StgPlace* q0 = add_stg_place(prefix, "q0", 1);
        StgPlace* q1 = add_stg_place(prefix, "q1");
        StgTransition* ap = add_stg_transition(prefix, "a+", a, SIGN_PLUS);
        StgTransition* am = add_stg_transition(prefix, "a-", a, SIGN_MINUS);
        StgTransition* bp = add_stg_transition(prefix, "b+", b, SIGN_PLUS);
        StgTransition* bm = add_stg_transition(prefix, "b-", b, SIGN_MINUS);
        StgTransition* dt = add_stg_transition(prefix, "d", d, SIGN_TOGGLE);
        StgCondition* c0 = add_stg_condition(prefix, p0);
        StgCondition* c1 = add_stg_condition(prefix, q0);
        e.push_back(add_stg_event(prefix, ap, {c0}, {p1}));
        e.push_back(add_stg_event(prefix, bp, {c0}, {p2}));
        e.push_back(add_stg_event(prefix, dt, {c1}, {q1}));
        // The order of the places matters: postset[0] of e3 is the condition on p0, used by the
        // cut-off a+, and postset[1] is the one on q0, used by the dummy e5.
        e.push_back(add_stg_event(prefix, am, {e[0]->postset[0], e[2]->postset[0]}, {p0, q0}));
        e.push_back(add_stg_event(prefix, bm, {e[1]->postset[0]}, {p0}));
        e.push_back(add_stg_event(prefix, dt, {e[3]->postset[1]}, {q1}));
        e.push_back(add_stg_event(prefix, ap, {e[3]->postset[0]}, {p1}));
        set_cutoff_initial(e[6]->cutoff);
    }
};

bool has(const Events& s, const StgEvent* x)
{
    return std::find(s.begin(), s.end(), x) != s.end();
}

bool meet(const Events& a, const Events& b)
{
    return std::any_of(a.begin(), a.end(), [&](StgEvent* x) { return has(b, x); });
}

Events sorted(Events s)
{
    // Removing duplicates works on neighbours only, so the sort has to come first. The result is
    // one standard form for each set.
    std::sort(s.begin(), s.end(), [](StgEvent* x, StgEvent* y) { return x->index < y->index; });
    s.erase(std::unique(s.begin(), s.end()), s.end());
    return s;
}

// Breadth-first past of a set.
Events closure(Events s)
{
    // The vector grows while it is walked, so the loop uses an index and reads the size again each
    // time. Initial conditions have no producer, and an event already present is not added again,
    // so the loop ends.
    for (size_t i = 0; i < s.size(); ++i)
        for (StgCondition* c : s[i]->preset)
            if (c->producer && !has(s, c->producer))
                s.push_back(c->producer);
    return sorted(s);
}

Events without(Events s, const Events& w)
{
    std::erase_if(s, [&](StgEvent* x) { return has(w, x); });
    return s;
}

// Dummies replaced by the producers of their presets until none is left.
Events dummy_free(Events s)
{
    // One dummy may lead to another, hence the repeated rounds. From {e5} the first round gives
    // {e3}, the producer of its q0 condition, and the second finds nothing to replace. {e2}
    // becomes empty, since its condition is an initial one.
    bool changed = true;
    while (changed) {
        changed = false;
        Events next;
        for (StgEvent* x : s) {
            if (!event_is_dummy(x)) {
                next.push_back(x);
                continue;
            }
            changed = true;
            for (StgCondition* c : x->preset)
                if (c->producer)
                    next.push_back(c->producer);
        }
        s = sorted(next);
    }
    return s;
}

// Some event of a and a different event of b consume one condition.
bool competing(const Events& a, const Events& b)
{
    // Equal events are skipped, so a set can be compared with one that overlaps it. For example
    // {e0} and {e1} compete for the condition on p0, while {e0} does not compete with itself.
    for (StgEvent* x : a)
        for (StgEvent* y : b)
            if (x != y)
                for (StgCondition* c : x->preset)
                    if (std::find(y->preset.begin(), y->preset.end(), c) != y->preset.end())
                        return true;
    return false;
}

std::vector<Events> configurations(const StgPrefix& prefix)
{
    std::vector<Events> out;
    const uint32_t n = static_cast<uint32_t>(prefix.events.size());
    // Each bit of the mask selects one event, so seven events give 128 subsets to filter.
    for (uint32_t mask = 0; mask < (1u << n); ++mask) {
        Events s;
        for (uint32_t i = 0; i < n; ++i)
            if (mask >> i & 1)
                s.push_back(prefix.events[i]);
        // A configuration contains its own past: {e3} fails because its closure is {e0, e2, e3},
        // three events against one. The loop after it rejects sets in which two events consume the
        // same condition.
        bool ok = closure(s).size() == s.size();
        for (size_t i = 0; ok && i < s.size(); ++i)
            ok = !competing({s[i]}, s);
        if (ok)
            out.push_back(s);
    }
    return out;
}

std::vector<Events> small_sets(const Events& all)
{
    // The empty set, the singles and the pairs: for seven events 1 + 7 + 21 = 29 sets.
    std::vector<Events> out = {{}};
    for (size_t i = 0; i < all.size(); ++i) {
        out.push_back({all[i]});
        for (size_t j = i + 1; j < all.size(); ++j)
            out.push_back({all[i], all[j]});
    }
    return out;
}

TEST(CoreInstanceTests, AgreeWithTheirDefinitionsOverAllConfigurations)
{
    Fixture f;
    const std::vector<Events> configs = configurations(f.prefix);
    ASSERT_GT(configs.size(), 10u);
    const std::vector<Events> sources = small_sets(f.e);
    // The empty target comes first, so targets[i + 1] is the set of e[i] alone. The quadruple loop
    // below therefore uses no target, b+, a- and b-.
    std::vector<Events> targets = {{}};
    for (StgEvent* x : f.e)
        targets.push_back({x});

    uint32_t compatible = 0, touching = 0;
    for (const Events& a : configs)
        for (const Events& b : configs)
            for (const Events& s : sources)
                for (const Events& t : {targets[0], targets[2], targets[4], targets[5]}) {
                    // What a still lacks of the source's past, after dummies in the source are
                    // replaced. The pair is compatible if this can be added to b without overlap
                    // or competition and gives a causally closed set, and if a neither contains a
                    // target nor competes with the source's past. With source {e3} and a = {e0,
                    // e2} only e3 is lacking: b = {e0, e2} passes, but the empty b fails, as the
                    // closure of {e3} has three events.
                    const Events p = without(closure(dummy_free(s)), a);
                    Events joined = p;
                    joined.insert(joined.end(), b.begin(), b.end());
                    const bool expected = !meet(t, a) && !competing(a, closure(s)) && !meet(p, b) &&
                                          !competing(b, closure(p)) &&
                                          closure(joined).size() == joined.size();
                    ASSERT_EQ(insertion_compatible_with_pair(a, s, t, b), expected);
                    compatible += expected;
                }
    EXPECT_GT(compatible, 0u);

    uint32_t combinable = 0;
    for (const Events& c1 : configs)
        for (const Events& c2 : configs) {
            const ConflictCore core(c1, c2);
            for (const Events& a : configs) {
                // Events in the past of the difference that a lacks may only be dummies or members
                // of the difference. Any other lacking event makes the core incompatible with a.
                const Events outside = without(closure(core.difference), a);
                const bool expected = !competing(a, closure(core.difference)) &&
                                      std::all_of(outside.begin(), outside.end(), [&](StgEvent* x) {
                                          return event_is_dummy(x) || has(core.difference, x);
                                      });
                ASSERT_EQ(core_compatible_with_events(a, core), expected);
                combinable += expected;
            }
            for (const Events& s : sources)
                for (const Events& t : targets) {
                    // A source event counts directly or through the events that replace it when it
                    // is a dummy, so a source {e5} also touches a core whose difference holds e3.
                    const bool expected = meet(s, core.difference) ||
                                          meet(dummy_free(s), core.difference) ||
                                          meet(t, core.difference);
                    ASSERT_EQ(insertion_touches_core(sorted(s), t, core), expected);
                    touching += expected;
                }
        }
    EXPECT_GT(combinable, 0u);
    EXPECT_GT(touching, 0u);
}

TEST(CoreInstanceTests, InsertionNodeMarked)
{
    Fixture f;
    StgTransition* a_plus = f.e[0]->transition;  // index 0
    StgTransition* b_plus = f.e[1]->transition;
    BitVector bits(static_cast<uint32_t>(f.prefix.transitions.size()));
    bits.set(a_plus->index);
    const std::vector<StgPlace*> places(a_plus->postset.begin(), a_plus->postset.end());
    // Only a+ has its bit set. It counts as the transition of an AFTER and as the target of a
    // concurrent insertion, but not as the source of one, and a general insertion is unmarked even
    // with a+ on both sides.
    const struct {
        SignalInsertion record;
        bool marked;
    } cases[] = {
        {SignalInsertion::after(a_plus, places), true},
        {SignalInsertion::concurrent(b_plus, false, a_plus), true},  // the target counts
        {SignalInsertion::concurrent(a_plus, false, b_plus), false},
        {SignalInsertion::general({a_plus}, BitVector(1), {a_plus}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(insertion_node_marked(c.record, bits), c.marked) << c.record.kind;
}

}  // namespace
