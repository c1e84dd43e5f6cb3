// A candidate's data worked out from its generating event g (the events of
// [c] outside [g], found by index order or by g's row of the concurrency
// relation) equals the data of a full walk of [c]. The rows used here come
// from a brute-force co relation, not from the unfolder's.
#include <gtest/gtest.h>

#include <algorithm>

#include "generated_nets.h"
#include "nets.h"
#include "stg_builder.h"
#include "unfold/unfold_configuration.h"

using namespace unfold_test;

namespace {

// The sorted indices of [e], or an empty list for null. The order is needed by std::set_union in
// co_by_pasts.
std::vector<uint32_t> past_indices(ConfigurationScratch& s, const UnfoldEvent* e)
{
    std::vector<uint32_t> v;
    if (e == nullptr)
        return v;
    Configuration lc;
    s.local_configuration(e, lc);
    for (const UnfoldEvent* x : lc)
        v.push_back(x->index);
    std::sort(v.begin(), v.end());
    return v;
}

// Conditions a and b are concurrent when [a] and [b] together form a
// configuration in whose cut both lie.
bool co_by_pasts(const std::vector<UnfoldEvent*>& events, const std::vector<uint32_t>& pa,
                 const std::vector<uint32_t>& pb, const UnfoldCondition* a,
                 const UnfoldCondition* b)
{
    if (a == b)
        return false;
    std::vector<uint32_t> u;
    // The union keeps an event shared by both pasts once. Counted twice, it would seem to consume
    // its own preset twice and be taken for a conflict.
    std::set_union(pa.begin(), pa.end(), pb.begin(), pb.end(), std::back_inserter(u));
    std::set<const UnfoldCondition*> consumed;
    for (uint32_t i : u)
        for (const UnfoldCondition* c : events[i]->preset)
            if (!consumed.insert(c).second)
                return false;  // two consumers: conflict
    // With no conflict, a consumed a or b means that one lies in the causal past of the other, so
    // the two are ordered, not concurrent.
    return consumed.count(a) == 0 && consumed.count(b) == 0;
}

// pasts[i]: the sorted indices of [event i]; pasts.back() is empty.
RelationRow brute_force_row(const PrefixUnfolder& u,
                            const std::vector<std::vector<uint32_t>>& pasts, const UnfoldEvent* g)
{
    const auto& conditions = u.conditions();
    // The row reaches up to the last condition g produces. If that has index 40, bits is 41 and
    // words has 41 / 32 + 1 = 2 entries; condition 37 is then bit 5 of word 1.
    const uint32_t bits = g->postset.back()->index + 1;
    std::vector<uint32_t> words(bits / 32 + 1, 0);
    const std::vector<uint32_t>& pg = pasts[g->index];
    // Only conditions numbered before g's first one are tested. A bit is set when the condition is
    // concurrent with every condition of g's postset, not just with one.
    for (uint32_t i = 0; i < g->postset.front()->index; ++i) {
        const UnfoldCondition* b = conditions[i];
        const std::vector<uint32_t>& pb = b->producer ? pasts[b->producer->index] : pasts.back();
        bool all = true;
        for (const UnfoldCondition* d : g->postset)
            if (!co_by_pasts(u.events(), pb, pg, b, d))
                all = false;
        if (all)
            words[i >> 5] |= 1u << (i & 31);
    }
    return relation_row_from_words(words, bits);
}

// Rebuilds a finished event as a fresh candidate: same transition and preset, the preset ordered
// by place, and new conditions for the postset. The data to be compared is not copied, so it has
// to be computed again. The caller owns the result and frees it with destroy_candidate.
UnfoldEvent* copy_as_candidate(const UnfoldEvent* e, const UnfoldNet& net)
{
    UnfoldEvent* c = new UnfoldEvent;
    c->transition = e->transition;
    c->preset = e->preset;
    std::sort(
        c->preset.begin(), c->preset.end(),
        [](const UnfoldCondition* a, const UnfoldCondition* b) { return a->place < b->place; });
    for (uint32_t p : net.transitions[e->transition].postset) {
        UnfoldCondition* b = new UnfoldCondition;
        b->producer = c;
        b->place = p;
        c->postset.push_back(b);
    }
    return c;
}

std::vector<uint32_t> sorted_indices(const Configuration& lc)
{
    std::vector<uint32_t> v;
    for (const UnfoldEvent* x : lc)
        v.push_back(x->index);
    std::sort(v.begin(), v.end());
    return v;
}

// For each event with a usable latest producer, one candidate is filled by a full walk and serves
// as the reference; two more are filled from the base g, one without and one with a row. All data
// and the event set itself must agree.
TEST(CandidateFromBase, EqualsFullWalkWithAndWithoutRow)
{
    std::vector<NamedNet> nets = small_nets();
    nets.push_back({"philosophers_3", philosophers(3)});
    nets.push_back({"handshakes_3", handshakes(3)});
    nets.push_back({"counters", counters(2, 2, false)});
    for (const NamedNet& n : nets) {
        SCOPED_TRACE(n.name);
        auto stg = build_stg(n.text);
        PrefixUnfolder u(*stg, options(1));
        u.run();
        const UnfoldNet& net = u.net();
        ConfigurationScratch full(net);
        std::vector<std::vector<uint32_t>> pasts;
        for (const UnfoldEvent* e : u.events())
            pasts.push_back(past_indices(full, e));
        // The extra empty past stands for conditions without a producer; brute_force_row reads it
        // as pasts.back().
        pasts.emplace_back();
        for (const UnfoldEvent* e : u.events()) {
            const UnfoldEvent* g = e->latest_producer;
            // Events that consume only initial conditions have no base to start from. The test for
            // an empty postset guards the front() and back() calls in brute_force_row.
            if (g == nullptr || g->postset.empty())
                continue;
            SCOPED_TRACE("e" + std::to_string(e->index));
            UnfoldEvent* want = copy_as_candidate(e, net);
            Configuration lc;
            full.local_configuration(want, lc);
            full.fill_candidate_data(want, lc);
            std::vector<uint32_t> want_events = sorted_indices(lc);
            RelationRow row = brute_force_row(u, pasts, g);
            const RelationRow* rows[] = {nullptr, &row};
            for (const RelationRow* r : rows) {
                SCOPED_TRACE(r == nullptr ? "by index order" : "by row");
                // A new scratch for each round, so the second way cannot lean on anything the
                // first left behind.
                ConfigurationScratch s(net);
                UnfoldEvent* c = copy_as_candidate(e, net);
                // The base must be set before fill_from_base, and base_configuration is read
                // before clear_base drops it.
                s.set_base(g, r);
                ASSERT_TRUE(s.fill_from_base(c));
                EXPECT_EQ(c->local_size, want->local_size);
                EXPECT_EQ(c->local_dummies, want->local_dummies);
                EXPECT_EQ(c->depth, want->depth);
                EXPECT_EQ(c->latest_producer, want->latest_producer);
                std::vector<uint32_t> got_ids, want_ids;
                c->state.marking(got_ids);
                want->state.marking(want_ids);
                EXPECT_EQ(got_ids, want_ids);
                c->state.code(got_ids);
                want->state.code(want_ids);
                EXPECT_EQ(got_ids, want_ids);
                EXPECT_TRUE(c->state.same_contents(want->state));
                EXPECT_EQ(c->state.hash, want->state.hash);
                Configuration got;
                s.base_configuration(got);
                EXPECT_EQ(sorted_indices(got), want_events);
                s.clear_base();
                destroy_candidate(c);
            }
            destroy_candidate(want);
        }
    }
}

}  // namespace
