/*
 * Checks that the cost vector encoded for a prefix or a merged process, read as a binary number,
 * equals the number of events in the chosen configuration. Each test builds a net, gives its
 * blocks a formula and node tables, and only then encodes the cost, since the encoder reaches the
 * formula through the blocks. To evaluate a configuration, unit clauses fix every event variable,
 * the formula is solved and the vector is read from the model. Those clauses sit in a temporary
 * group while the counter is permanent, so one encoding serves many configurations.
 */
#include "encode/cost_counters.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "boolean/bit_vector_encoder.h"
#include "boolean/literal_slot.h"
#include "boolean/sat_formula.h"
#include "boolean/sat_solver.h"
#include "model/merged_process.h"
#include "model/prefix.h"

namespace {

// The value of the cost vector with exactly the given events true.
template <class Model>
uint64_t cost_of(SatFormula& formula, ConfigurationVariables& block, const Model& model,
                 const LiteralVector& cost, const std::vector<char>& in)
{
    // The choice of events gets a group of its own, so that deleting it below leaves the formula
    // ready for the next choice.
    const int32_t group = formula.push_clause_group();
    for (const auto* e : model.events) {
        Literal l = block.slot_variable_literal(e->index);
        // The last argument negates the literal: a flag of 1 forces the event's variable true, 0
        // forces it false. No event is left for the solver to pick.
        formula.add_unit_clauses(1, &l, group, !in[e->index]);
    }
    EXPECT_TRUE(formula.solve());
    BitVectorEncoder encoder(formula);
    const uint64_t value = encoder.model_value(cost);
    formula.delete_clause_group(group);
    return value;
}

// A random occurrence net: every event consumes one or two existing
// conditions not produced by a cut-off event and produces one or two new
// ones; some events are cut-offs.
void random_prefix(PnPrefix& prefix, std::mt19937& rng, int events)
{
    // A null producer makes an initial condition.
    auto new_condition = [&](Event* producer) {
        auto* c = new Condition;
        add_condition(prefix, c);
        if (producer)
            connect_event_to_condition(producer, c);
        return c;
    };
    // At least one initial condition exists, and having no producer it stays open for good. The
    // list of open conditions below is therefore never empty, and the modulo by its size never
    // divides by zero.
    const int initial = 1 + static_cast<int>(rng() % 3);
    for (int i = 0; i < initial; ++i)
        new_condition(nullptr);
    for (int i = 0; i < events; ++i) {
        // Collected anew for each event, because the previous one added conditions and may have
        // become a cut-off. Conditions that are already consumed stay in the list, which is how
        // conflicts between events arise.
        std::vector<Condition*> open;
        for (Condition* c : prefix.conditions)
            if (c->producer == nullptr || !c->producer->cutoff.is_cutoff())
                open.push_back(c);
        auto* e = new Event;
        add_event(prefix, e);
        const int pre = 1 + static_cast<int>(rng() % 2);
        for (int k = 0; k < pre; ++k) {
            // Both draws may hit the same condition; the check drops the second, and the event
            // then has a single input. The first draw always connects, so no event is left without
            // one.
            Condition* c = open[rng() % open.size()];
            if (std::find(e->preset.begin(), e->preset.end(), c) == e->preset.end())
                connect_condition_to_event(c, e);
        }
        const int post = 1 + static_cast<int>(rng() % 2);
        for (int k = 0; k < post; ++k)
            new_condition(e);
        if (rng() % 7 == 0)
            set_cutoff_initial(e->cutoff);
    }
}

bool is_configuration(const PnPrefix& prefix, const std::vector<char>& in)
{
    // A set of events is a configuration when each consumed condition is initial or has its
    // producer in the set, and no condition is consumed twice. In the net of chain_with_conflict,
    // {e1} fails because e0 is missing, and {e0, e3} fails because c0 reaches a count of 2. The
    // empty set passes.
    std::vector<int> consumed(prefix.conditions.size(), 0);
    for (const Event* e : prefix.events) {
        if (!in[e->index])
            continue;
        for (const Condition* c : e->preset) {
            if (c->producer && !in[c->producer->index])
                return false;
            if (++consumed[c->index] > 1)
                return false;
        }
    }
    return true;
}

TEST(CostCounters, PrefixCostIsTheConfigurationSizeOnRandomPrefixes)
{
    // The fixed seed gives the same nets on every run, so the round and mask in a failure message
    // are enough to find the case again.
    std::mt19937 rng(5);
    for (int round = 0; round < 60; ++round) {
        PnPrefix prefix;
        // At most 9 events, which keeps the loop over all subsets below to 512 masks per net.
        random_prefix(prefix, rng, 1 + static_cast<int>(rng() % 9));
        SatFormula formula(1, false, false);
        std::vector<ConfigurationVariables> blocks(1);
        blocks[0].formula = &formula;
        blocks[0].init_node_tables(static_cast<uint32_t>(prefix.events.size()),
                                   static_cast<uint32_t>(prefix.conditions.size()), 0, 0);
        LiteralVector cost;
        // Encoded once per net, in the permanent group, so the counter outlives the groups that
        // cost_of deletes.
        encode_pn_prefix_cost(cost, prefix, blocks, GROUP_PERMANENT, POLARITY_BOTH);
        const size_t n = prefix.events.size();
        for (uint32_t mask = 0; mask < (1u << n); ++mask) {
            std::vector<char> in(n);
            uint64_t size = 0;
            bool uses_cutoff = false;
            for (size_t i = 0; i < n; ++i) {
                // Bit i of the mask stands for event i: mask 5 is binary 101, takes events 0 and 2
                // and has size 2.
                in[i] = (mask >> i) & 1u;
                size += in[i];
                uses_cutoff |= in[i] && prefix.events[i]->cutoff.is_cutoff();
            }
            // The cost is compared only on configurations free of cut-offs, as cut-off events are
            // not counted. Mask 0 always gets through and must cost 0.
            if (uses_cutoff || !is_configuration(prefix, in))
                continue;
            ASSERT_EQ(cost_of(formula, blocks[0], prefix, cost, in), size)
                << "round " << round << " mask " << mask;
        }
    }
}

// c0 -> e0 -> c1 -> e1 -> c2 -> e2 -> c3, and a fourth event e3 in
// conflict with e0 on c0.
void chain_with_conflict(PnPrefix& prefix, bool with_conflict)
{
    std::vector<Condition*> c;
    for (int i = 0; i < 4; ++i) {
        c.push_back(new Condition);
        add_condition(prefix, c.back());
    }
    for (int i = 0; i < 3; ++i) {
        auto* e = new Event;
        add_event(prefix, e);
        connect_condition_to_event(c[i], e);
        connect_event_to_condition(e, c[i + 1]);
    }
    if (with_conflict) {
        // This event gets index 3 and produces nothing; it only competes for c0.
        auto* e = new Event;
        add_event(prefix, e);
        connect_condition_to_event(c[0], e);
    }
}

TEST(CostCounters, GroupsAndChainsOfSmallPrefixes)
{
    PnPrefix chain;
    chain_with_conflict(chain, false);
    EventGroupList groups = group_pn_prefix_events(chain);
    EXPECT_EQ(groups.size(), 3u);
    PnPrefix branching;
    chain_with_conflict(branching, true);
    groups = group_pn_prefix_events(branching);
    // Four events still make three groups: e0 and e3 both need c0, so at most one of them can
    // occur in a configuration and they share a group.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0]->events, (std::vector<uint32_t>{0, 3}));

    // Three chained events in the configuration count as bits 1, 1.
    SatFormula formula(1, false, false);
    std::vector<ConfigurationVariables> blocks(1);
    blocks[0].formula = &formula;
    blocks[0].init_node_tables(3, 4, 0, 0);
    LiteralVector cost;
    encode_pn_prefix_cost(cost, chain, blocks, GROUP_PERMANENT, POLARITY_BOTH);
    // Three events count from 0 to 3, which fits in two bits.
    ASSERT_EQ(cost.size(), 2u);
    EXPECT_EQ(cost_of(formula, blocks[0], chain, cost, {1, 1, 1}), 3u);
}

TEST(CostCounters, NoBlocksOrNoEventsGiveTheEmptyVector)
{
    PnPrefix chain;
    chain_with_conflict(chain, false);
    std::vector<ConfigurationVariables> none;
    // The vector starts non-empty so that the check shows the encoder clearing it. With no blocks
    // there is no formula to add clauses to either.
    LiteralVector cost{LIT_TRUE};
    encode_pn_prefix_cost(cost, chain, none, GROUP_PERMANENT, POLARITY_BOTH);
    EXPECT_TRUE(cost.empty());
    // With every event a cut-off nothing is left to count, so the result is empty even though a
    // block is present.
    for (Event* e : chain.events)
        set_cutoff_initial(e->cutoff);
    SatFormula formula(1, false, false);
    std::vector<ConfigurationVariables> blocks(1);
    blocks[0].formula = &formula;
    blocks[0].init_node_tables(3, 4, 0, 0);
    cost = LiteralVector{LIT_TRUE};
    encode_pn_prefix_cost(cost, chain, blocks, GROUP_PERMANENT, POLARITY_BOTH);
    EXPECT_TRUE(cost.empty());
}

TEST(CostCounters, MergedCostCountsTheEventsOfItsConfigurations)
{
    // c0 (one token) is consumed by e0 or e1, both produce c1, e2 consumes c1
    // and produces c2; then a two-block task over the same process.
    PnMergedProcess process;
    std::vector<MpCondition*> c;
    for (int i = 0; i < 3; ++i) {
        c.push_back(new MpCondition);
        add_condition(process, c.back());
    }
    // The token marks c0 at the start, so e0 and e1 can occur without any event before them.
    c[0]->tokens = 1;
    std::vector<MpEvent*> e;
    for (int i = 0; i < 3; ++i) {
        e.push_back(new MpEvent);
        add_event(process, e.back());
    }
    connect_mp_condition_to_event(c[0], e[0]);
    connect_mp_condition_to_event(c[0], e[1]);
    // Unlike in a prefix, c1 has two producers, and either one is enough for e2.
    connect_mp_event_to_condition(e[0], c[1]);
    connect_mp_event_to_condition(e[1], c[1]);
    connect_mp_condition_to_event(c[1], e[2]);
    connect_mp_event_to_condition(e[2], c[2]);

    SatFormula formula(1, false, false);
    // Each block has its own variables for the same three events, and the single cost vector adds
    // up both.
    std::vector<ConfigurationVariables> blocks(2);
    for (auto& b : blocks) {
        b.formula = &formula;
        b.init_node_tables(3, 3, 0, 0);
    }
    LiteralVector cost;
    encode_pn_merged_cost(cost, process, blocks, GROUP_PERMANENT, POLARITY_BOTH);
    // These are all the configurations of the net. Of the 8 subsets, {e2} lacks a producer for c1,
    // and {e0, e1}, with or without e2, would consume c0 twice.
    const std::vector<std::vector<char>> configurations = {
        {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 1}, {0, 1, 1}};
    for (const auto& a : configurations) {
        for (const auto& b : configurations) {
            const int32_t group = formula.push_clause_group();
            for (int i = 0; i < 3; ++i) {
                Literal la = blocks[0].slot_variable_literal(i),
                        lb = blocks[1].slot_variable_literal(i);
                formula.add_unit_clauses(1, &la, group, !a[i]);
                formula.add_unit_clauses(1, &lb, group, !b[i]);
            }
            ASSERT_TRUE(formula.solve());
            BitVectorEncoder encoder(formula);
            // The blocks are chosen independently, giving 25 pairs. The largest sum is 4, as for
            // {1, 0, 1} with {0, 1, 1}.
            const uint64_t expected = a[0] + a[1] + a[2] + b[0] + b[1] + b[2];
            EXPECT_EQ(encoder.model_value(cost), expected);
            // Without this the unit clauses of the next pair would contradict those of this one,
            // and solve would fail.
            formula.delete_clause_group(group);
        }
    }
}

}  // namespace
