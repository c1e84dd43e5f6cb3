// Adequate orders, the dummy rule and the cut-off table on hand-made events.
#include <gtest/gtest.h>

#include "unfold/cutoff_table.h"

namespace {

// Transitions 0..2 are signal edges, 3 and 4 dummies.
UnfoldNet small_net()
{
    UnfoldNet net;
    net.add_place("p", 1);
    for (int i = 0; i < 3; ++i)
        net.add_transition("t" + std::to_string(i), i, false);
    net.add_transition("d3", 0, true);
    net.add_transition("d4", 0, true);
    return net;
}

// Events chained through one condition each; `chain` lists transitions.
struct Chain {
    std::vector<std::unique_ptr<UnfoldEvent>> events;
    std::vector<std::unique_ptr<UnfoldCondition>> conditions;
    Configuration config;
};

Chain chain(const std::vector<uint32_t>& transitions, uint32_t first_index)
{
    Chain c;
    UnfoldEvent* prev = nullptr;
    uint32_t dummies = 0;
    for (size_t i = 0; i < transitions.size(); ++i) {
        auto e = std::make_unique<UnfoldEvent>();
        e->index = first_index + static_cast<uint32_t>(i);
        e->transition = transitions[i];
        auto cond = std::make_unique<UnfoldCondition>();
        cond->producer = prev;
        e->preset.push_back(cond.get());
        e->depth = static_cast<uint32_t>(i + 1);
        e->local_size = static_cast<uint32_t>(i + 1);
        if (transitions[i] >= 3)
            ++dummies;
        e->local_dummies = dummies;
        prev = e.get();
        c.config.push_back(e.get());
        c.conditions.push_back(std::move(cond));
        c.events.push_back(std::move(e));
    }
    return c;
}

// Two concurrent events (depth 1) followed by one joining event (depth 2).
Configuration foata(const std::vector<std::unique_ptr<UnfoldEvent>>& store)
{
    Configuration c;
    for (const auto& e : store)
        c.push_back(e.get());
    return c;
}

TEST(Orders, PartialAndTotalComparators)
{
    UnfoldNet net = small_net();
    Chain a = chain({0, 1}, 0), b = chain({2, 1}, 10), c = chain({1, 0}, 20),
          big = chain({0, 1, 2}, 30);
    struct Case {
        uint32_t order;
        const Configuration* x;
        const Configuration* y;
        int expected;
    } cases[] = {
        {ORDER_SIZE, &a.config, &b.config, 0},
        {ORDER_SIZE, &a.config, &big.config, -1},
        {ORDER_SIZE_INCLUSION, &a.config, &big.config, 0},  // a is not inside big's events
        {ORDER_SIZE_INCLUSION, &a.config, &b.config, 0},
        {ORDER_SIZE_PARIKH, &a.config, &b.config, -1},
        {ORDER_SIZE_PARIKH, &b.config, &a.config, 1},
        {ORDER_SIZE_PARIKH, &a.config, &c.config, 0},         // same multiset
        {ORDER_SIZE_PARIKH_FOATA, &a.config, &c.config, -1},  // level 1: t0 before t1
        {ORDER_SIZE_PARIKH_FOATA, &c.config, &a.config, 1},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ORDER_COMPARATORS[k.order](*k.x, *k.y, net), k.expected) << "order " << k.order;
    Configuration prefix_of_big(big.config.begin(), big.config.begin() + 2);
    EXPECT_EQ(ORDER_COMPARATORS[ORDER_SIZE_INCLUSION](prefix_of_big, big.config, net), -1);
    EXPECT_EQ(ORDER_COMPARATORS[ORDER_SIZE_INCLUSION](big.config, prefix_of_big, net), 1);

    // Foata levels decide where the sequences are equal: {t0, t1} at level 1
    // beats t0 then t1 (a longer first level is greater).
    std::vector<std::unique_ptr<UnfoldEvent>> par;
    for (uint32_t t : {0u, 1u}) {
        par.push_back(std::make_unique<UnfoldEvent>());
        par.back()->transition = t;
        par.back()->depth = 1;
    }
    EXPECT_EQ(ORDER_COMPARATORS[ORDER_SIZE_PARIKH_FOATA](a.config, foata(par), net), -1);
}

TEST(Orders, DummyRule)
{
    UnfoldNet net = small_net();
    // e = t0 d3 d4 (dummy), m = its first event: only dummies in between.
    Chain e = chain({0, 3, 4}, 0);
    Configuration lc_e(e.config.rbegin(), e.config.rend());
    StgAdequateOrder order(net, ORDER_SIZE, false);
    EXPECT_GT(order.compare(e.events[2].get(), lc_e, e.events[0].get()), 0);
    // A non-dummy event between them: no cut-off unless dummy_cutoffs.
    Chain f = chain({0, 1, 4}, 0);
    Configuration lc_f(f.config.rbegin(), f.config.rend());
    EXPECT_EQ(order.compare(f.events[2].get(), lc_f, f.events[0].get()), 0);
    StgAdequateOrder plain(net, ORDER_SIZE, true);
    EXPECT_GT(plain.compare(f.events[2].get(), lc_f, f.events[0].get()), 0);
    // A smaller candidate never makes a dummy member a cut-off.
    Chain g = chain({1}, 40);
    EXPECT_EQ(order.compare(g.events[0].get(), g.config, e.events[2].get()), 0);
    EXPECT_LT(order.compare(g.events[0].get(), g.config, f.events[1].get()), 0);
    // Against the empty configuration (a null member): a dummy candidate is
    // above it only when every event of [e] is a dummy.
    Chain dummies = chain({3, 4}, 50);
    Configuration lc_d(dummies.config.rbegin(), dummies.config.rend()), lc_t0{e.events[0].get()};
    struct Case {
        StgAdequateOrder* order;
        const UnfoldEvent* e;
        const Configuration* lc;
        int expected;
    } cases[] = {
        {&order, e.events[2].get(), &lc_e, 0},        // t0 d3 d4
        {&order, dummies.events[1].get(), &lc_d, 1},  // d3 d4
        {&order, e.events[0].get(), &lc_t0, 1},       // t0
        {&plain, e.events[2].get(), &lc_e, 1},        // the rule switched off
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.order->compare(c.e, *c.lc, nullptr), c.expected) << c.e->transition;
}

UnfoldState state(uint32_t place)
{
    UnfoldState s;
    s.assign({place}, {}, 64, 8);
    s.hash = place * 2654435761u;
    return s;
}

TEST(CutoffTable, InitialStateAndReplacement)
{
    UnfoldNet net = small_net();
    CutoffTable table(state(0));
    {
        std::unique_lock<std::mutex> lock;
        table.find_group(nullptr, lock).push_back(nullptr);
    }
    StgAdequateOrder order(net, ORDER_SIZE, false);
    // The first candidate with the initial state is a cut-off of the empty
    // configuration.
    Chain back = chain({0}, kNoIndex);
    back.events[0]->state = state(0);
    table.test_and_insert(order, back.events[0].get(), back.config);
    EXPECT_EQ(back.events[0]->cutoff, CUTOFF_INITIAL);

    // Two members of equal size (order 1 leaves them undecided), then a
    // smaller candidate: it takes the first slot and removes the second.
    Chain m1 = chain({0, 1}, 0), m2 = chain({1, 2}, 10), e = chain({2}, 20);
    m1.events[1]->state = state(5);
    m2.events[1]->state = state(5);
    e.events[0]->state = state(5);
    Configuration lc1(m1.config.rbegin(), m1.config.rend()),
        lc2(m2.config.rbegin(), m2.config.rend());
    table.test_and_insert(order, m1.events[1].get(), lc1);
    table.test_and_insert(order, m2.events[1].get(), lc2);
    EXPECT_FALSE(m1.events[1]->is_cutoff());
    EXPECT_FALSE(m2.events[1]->is_cutoff());
    table.test_and_insert(order, e.events[0].get(), e.config);
    EXPECT_FALSE(e.events[0]->is_cutoff());
    EXPECT_EQ(m1.events[1]->cutoff, CUTOFF_SINGLE);
    EXPECT_EQ(m1.events[1]->correspondent, e.events[0].get());
    EXPECT_EQ(m2.events[1]->correspondent, e.events[0].get());
    const CutoffTable::Group* g = table.group_of(e.events[0].get());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(std::vector<UnfoldEvent*>(g->begin(), g->end()),
              std::vector<UnfoldEvent*>{e.events[0].get()});
    EXPECT_EQ(order.decisive_comparisons, 3u);  // the initial cut-off counts too
}

TEST(CutoffTable, StateHash)
{
    UnfoldState empty_code;
    empty_code.assign({0}, {}, 1, 0);
    // A code without words leaves its part at 12345.
    uint32_t h = hash_marking_ids({0});
    EXPECT_EQ(h, 3923360037u);
    EXPECT_EQ(hash_marking_ids({1, 2}), 3263776825u);
    EXPECT_EQ(hash_configuration_state(empty_code),
              h ^ (12345u + 0x9e3779b9u + (h << 6) + (h >> 2)));
}

}  // namespace
