// The concurrency relation, rebuilt over a finished prefix batch by batch,
// against co computed from pasts and conflicts of the prefix's events.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>
#include <utility>

#include "generated_nets.h"
#include "nets.h"
#include "stg_builder.h"
#include "unfold/concurrency_relation.h"

using namespace unfold_test;

namespace {

using Bits = std::vector<uint64_t>;

bool test_bit(const Bits& b, uint32_t i)
{
    return (b[i >> 6] >> (i & 63)) & 1u;
}
void set_bit(Bits& b, uint32_t i)
{
    b[i >> 6] |= uint64_t{1} << (i & 63);
}
bool meet(const Bits& a, const Bits& b)
{
    for (size_t w = 0; w < a.size(); ++w)
        if ((a[w] & b[w]) != 0)
            return true;
    return false;
}

// Co of the conditions of the non-cut-off events (and the initial ones):
// neither is consumed in the other's producer's past, and the two pasts
// hold no two different events sharing a preset condition.
class BruteCo {
public:
    explicit BruteCo(const std::vector<const UnfoldEvent*>& events) : n_(events.size())
    {
        const size_t words = n_ / 64 + 1;
        past_.assign(n_, Bits(words, 0));
        rivals_.assign(n_, Bits(words, 0));
        for (const UnfoldEvent* e : events) {
            Bits& p = past_[e->index];
            set_bit(p, e->index);
            for (const UnfoldCondition* c : e->preset)
                if (c->producer != nullptr)
                    for (size_t w = 0; w < words; ++w)
                        p[w] |= past_[c->producer->index][w];
        }
        for (const UnfoldEvent* e : events) {
            Bits direct(words, 0);
            for (const UnfoldCondition* c : e->preset)
                for (const UnfoldEvent* x : c->consumers)
                    if (x != e && x->index < n_)
                        set_bit(direct, x->index);
            for (const UnfoldEvent* y : events)
                if (test_bit(past_[y->index], e->index))
                    for (size_t w = 0; w < words; ++w)
                        rivals_[y->index][w] |= direct[w];
        }
        empty_.assign(words, 0);
    }

    bool co(const UnfoldCondition* a, const UnfoldCondition* b) const
    {
        const Bits& pa = past_of(a->producer);
        const Bits& pb = past_of(b->producer);
        for (const UnfoldEvent* x : a->consumers)
            if (x->index < n_ && test_bit(pb, x->index))
                return false;
        for (const UnfoldEvent* x : b->consumers)
            if (x->index < n_ && test_bit(pa, x->index))
                return false;
        return a->producer == nullptr || !meet(rivals_[a->producer->index], pb);
    }

private:
    const Bits& past_of(const UnfoldEvent* e) const
    {
        return e == nullptr ? empty_ : past_[e->index];
    }
    size_t n_;
    std::vector<Bits> past_;    // [e] by event
    std::vector<Bits> rivals_;  // events sharing a preset condition with some event of [e]
    Bits empty_;
};

struct Case {
    const char* name;
    std::string text;
    // Rows checked: every stride-th and the last (all pairs of each).
    size_t stride = 1;
};

std::vector<Case> cases()
{
    std::vector<Case> list;
    for (const NamedNet& n : small_nets())
        list.push_back({n.name, n.text});
    // A condition newer than e's preset row, not co with it only through a
    // chain of events: y takes p from e, h follows y.
    list.push_back({"conflict_behind_chain",
                    "u1: t0 -> t1\n u2: t1 -> s\n e: p s -> o\n y: p -> x\n h: x -> i\n"
                    "marking: p t0"});
    list.push_back({"conflict_behind_chain_swapped",
                    "y: p -> x\n h: x -> i\n e: p s -> o\n u1: t0 -> t1\n"
                    "u2: t1 -> s\n marking: t0 p"});
    // Likewise through a zero of p's row: k follows b, which takes c from
    // p's producer a.
    list.push_back({"conflict_before_row",
                    "a: c -> p\n b: c -> q\n k: q -> i\n u1: t0 -> t1\n u2: t1 -> s\n"
                    "e: p s -> o\n marking: c t0"});
    // Enough conditions for rows of many blocks, with conflicts.
    list.push_back({"philosophers_200", philosophers(200)});
    list.push_back({"counters_mutex", counters(2, 2, true)});
    list.push_back({"handshakes_120", handshakes(120)});
    // Rows of more than one group of blocks, some shared, some the row's own.
    list.push_back({"philosophers_2800", philosophers(2800), 97});
    return list;
}

class RelationAgainstPasts : public testing::TestWithParam<Case> {};

TEST_P(RelationAgainstPasts, EveryPairOfConditions)
{
    auto net = build_stg(GetParam().text);
    PrefixUnfolder u(*net, options(2));
    u.run();
    std::vector<const UnfoldEvent*> events;
    for (const UnfoldEvent* e : u.events())
        if (!e->is_cutoff())
            events.push_back(e);
    ASSERT_FALSE(events.empty());
    for (size_t i = 0; i < events.size(); ++i)
        ASSERT_EQ(events[i]->index, i);
    BruteCo brute(events);
    uint32_t initial = 0;
    while (initial < u.conditions().size() && u.conditions()[initial]->producer == nullptr)
        ++initial;
    std::vector<const UnfoldCondition*> covered;
    for (const UnfoldCondition* c : u.conditions())
        if (c->producer == nullptr || !c->producer->is_cutoff())
            covered.push_back(c);
    const size_t stride = GetParam().stride;
    auto checked = [&](size_t i) { return i % stride == 0 || i + 1 == covered.size(); };
    std::vector<bool> expected;  // pairs (i, j), j < i, checked row after row
    for (size_t i = 0; i < covered.size(); ++i)
        if (checked(i))
            for (size_t j = 0; j < i; ++j)
                expected.push_back(brute.co(covered[i], covered[j]));

    // Batches as the unfolder made them (one local-configuration size each),
    // then one event per batch; by either way of settling and the cheaper.
    using Settling = ConcurrencyRelation::Settling;
    for (auto [singletons, settling] :
         {std::pair{false, Settling::kCheaper}, std::pair{true, Settling::kCheaper},
          std::pair{false, Settling::kTestOnes}, std::pair{true, Settling::kTestOnes},
          std::pair{false, Settling::kWalkZeros}, std::pair{true, Settling::kWalkZeros}}) {
        const char* how = settling == Settling::kCheaper    ? "cheaper"
                          : settling == Settling::kTestOnes ? "ones"
                                                            : "zeros";
        ConcurrencyRelation rel(u.conditions(), 40000);
        rel.set_settling(settling);
        rel.init_initial_row(initial);
        uint32_t next_condition = initial;
        for (size_t first = 0; first < events.size();) {
            size_t last = first + 1;
            while (!singletons && last < events.size() &&
                   events[last]->local_size == events[first]->local_size)
                ++last;
            const uint32_t n = static_cast<uint32_t>(last - first);
            rel.begin_batch(next_condition, n);
            for (size_t k = first; k < last; ++k)
                rel.compute_row(events[k]);
            for (size_t k = first; k < last; ++k)
                rel.settle_batch_bits(static_cast<uint32_t>(k - first), events[k]);
            for (size_t k = first; k < last; ++k)
                rel.merge_batch_bits(static_cast<uint32_t>(k - first), events[k]);
            for (size_t k = first; k < last; ++k)
                next_condition += static_cast<uint32_t>(events[k]->postset.size());
            first = last;
        }
        ASSERT_EQ(covered.size(), next_condition);
        size_t wrong = 0, pair = 0;
        for (size_t i = 0; i < covered.size(); ++i)
            for (size_t j = 0; checked(i) && j < i; ++j, ++pair) {
                if (rel.conditions_co(covered[i], covered[j]) == expected[pair])
                    continue;
                if (++wrong <= 5)
                    ADD_FAILURE() << (singletons ? "singleton batches" : "unfolder's batches")
                                  << ", " << how << ": conditions " << covered[i]->index << " and "
                                  << covered[j]->index << " co should be " << expected[pair];
            }
        EXPECT_EQ(wrong, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Nets, RelationAgainstPasts, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
