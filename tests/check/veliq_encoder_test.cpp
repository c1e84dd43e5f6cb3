// The VELIQ encoder on hand-built trees over the reachability checker's
// blocks: the polarity memo, the threshold edges, let sharing and the
// configuration blocks. A literal is judged by solving under each reachable
// configuration: once both directions are defined it must take exactly the
// value the explicit evaluation gives.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include "check/reachability_checker.h"
#include "check_options.h"
#include "runtime/exit_status.h"
#include "explicit_configurations.h"
#include "formats/pnml_input.h"

namespace {

struct PnModel {
    std::unique_ptr<LoadedInput> input;
    PnPrefix* prefix = nullptr;
    std::unique_ptr<PnPrefixReachabilityChecker> checker;

    // p0(1) -t2-> p2 -t3-> p3 and p0 -t1-> p1.
    PnModel()
    {
        g_exit_status = STATUS_OK;
        input = read_pnml_for_predicate(std::string(KX_TEST_DATA_DIR) + "/deadlock/chain2.pnml");
        prefix = &std::get<PnPrefix>(*input);
        checker = construct_pn_prefix_reachability_checker(*prefix, check_options(1, 0), "true");
    }

    VeliqExpr place(const char* name, uint32_t count = 0) const
    {
        for (const Place* p : prefix->places)
            if (p->name == name)
                return make_veliq_counted(VELIQ_STATE, count, make_veliq_place(p));
        return make_veliq_bool(false);
    }
    VeliqExpr enabled(const char* name) const
    {
        for (const Transition* t : prefix->transitions)
            if (t->name == name)
                return make_veliq_counted(VELIQ_ENABLED, 0, make_veliq_transition(t));
        return make_veliq_bool(false);
    }

    // Whether `l` can take `value` in the configuration of block 0.
    bool possible(const std::vector<uint8_t>& in, Literal l, bool value)
    {
        SatFormula& formula = checker->veliq_formula();
        int32_t group = formula.push_clause_group();
        LiteralVector units;
        const auto& slots = std::as_const(*checker).configurations()[0].slot_tables[SLOT_EVENT];
        for (const Event* e : prefix->events)
            if (!e->cutoff.is_cutoff() && slots[e->index].literal != LIT_UNSET)
                units.push_back(in[e->index] ? slots[e->index].literal
                                             : slots[e->index].literal.negated());
        units.push_back(value ? l : l.negated());
        formula.add_unit_clauses(units.size(), units.data(), group, false);
        bool sat = formula.solve();
        formula.delete_clause_group(group);
        return sat;
    }

    // `l` is determined by every configuration and agrees with `truth`.
    void expect_exact(Literal l, const std::function<bool(const ExplicitConfigurations<PnPrefix>&,
                                                          const std::vector<uint8_t>&)>& truth)
    {
        ExplicitConfigurations<PnPrefix> world(*prefix, false);
        for (const auto& in : world.configurations) {
            bool v = truth(world, in);
            EXPECT_TRUE(possible(in, l, v));
            EXPECT_FALSE(possible(in, l, !v));
        }
    }
};

// Places p0 to p3 and transitions t1 to t3 in index order.
bool p0_marked(const ExplicitConfigurations<PnPrefix>& w, const std::vector<uint8_t>& in)
{
    return w.atom('$', 'P', 0, in);
}
bool p2_marked(const ExplicitConfigurations<PnPrefix>& w, const std::vector<uint8_t>& in)
{
    return w.atom('$', 'P', 2, in);
}
bool t3_enabled(const ExplicitConfigurations<PnPrefix>& w, const std::vector<uint8_t>& in)
{
    return w.atom('@', 'T', 2, in);
}

TEST(VeliqEncoder, OtherPolarityCompletesTheSameLiteral)
{
    for (int32_t first : {POLARITY_POSITIVE, POLARITY_NEGATIVE}) {
        PnModel m;
        std::vector<VeliqExpr> ops;
        ops.push_back(m.place("p0"));
        ops.push_back(make_veliq_unary(VELIQ_NOT, m.place("p2")));
        VeliqExpr node = make_veliq_unary(VELIQ_NOT, make_veliq_list(VELIQ_AND, std::move(ops)));
        VeliqEncoder<PnPrefix> encoder(*m.checker, GROUP_PERMANENT);
        LiteralSlot& once = encoder.literal(node, first);
        Literal l = once.literal;
        EXPECT_EQ(once.polarity, first);
        LiteralSlot& twice = encoder.literal(node, -first);
        EXPECT_EQ(&once, &twice);
        EXPECT_EQ(twice.literal, l);
        EXPECT_EQ(twice.polarity, POLARITY_BOTH);
        // ~(p0 & ~p2) holds exactly where p0 is unmarked or p2 is marked.
        m.expect_exact(
            l, [](const auto& w, const auto& in) { return !p0_marked(w, in) || p2_marked(w, in); });
    }
}

// One direction only: the literal implies the node, and is free to be
// false where the node holds.
TEST(VeliqEncoder, PositivePolarityDefinesOneDirection)
{
    PnModel m;
    std::vector<VeliqExpr> ops;
    ops.push_back(m.place("p0"));
    ops.push_back(m.enabled("t3"));
    VeliqExpr node = make_veliq_list(VELIQ_OR, std::move(ops));
    VeliqEncoder<PnPrefix> encoder(*m.checker, GROUP_PERMANENT);
    Literal l = encoder.literal(node, POLARITY_POSITIVE).literal;
    ASSERT_FALSE(l.is_constant());
    ExplicitConfigurations<PnPrefix> world(*m.prefix, false);
    for (const auto& in : world.configurations) {
        bool v = p0_marked(world, in) || t3_enabled(world, in);
        EXPECT_FALSE(m.possible(in, l, true) && !v);
        EXPECT_TRUE(m.possible(in, l, false));
    }
}

TEST(VeliqEncoder, ThresholdEdges)
{
    struct Case {
        int k;
        std::function<bool(const ExplicitConfigurations<PnPrefix>&, const std::vector<uint8_t>&)>
            truth;
        Literal constant;  // LIT_UNSET: not a constant
    } cases[] = {
        {0, nullptr, LIT_TRUE},
        {3, nullptr, LIT_FALSE},
        {-1, nullptr, LIT_TRUE},
        {1, [](const auto& w, const auto& in) { return p0_marked(w, in) || p2_marked(w, in); },
         LIT_UNSET},
        {2, [](const auto& w, const auto& in) { return p0_marked(w, in) && p2_marked(w, in); },
         LIT_UNSET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("k = " + std::to_string(c.k));
        PnModel m;
        std::vector<VeliqExpr> ops;
        ops.push_back(m.place("p0"));
        ops.push_back(m.place("p2"));
        VeliqExpr node = make_veliq_threshold_list(make_veliq_number(c.k), std::move(ops));
        VeliqEncoder<PnPrefix> encoder(*m.checker, GROUP_PERMANENT);
        LiteralSlot& slot = encoder.literal(node, POLARITY_POSITIVE);
        EXPECT_EQ(slot.polarity, POLARITY_BOTH);
        if (c.constant != LIT_UNSET) {
            EXPECT_EQ(slot.literal, c.constant);
        } else {
            EXPECT_FALSE(slot.literal.is_constant());
            m.expect_exact(slot.literal, c.truth);
        }
    }
}

// A variable used twice under a let is encoded once, and the let, the
// uses and the value share one memo entry.
TEST(VeliqEncoder, LetValueEncodedOnce)
{
    PnModel m;
    std::vector<VeliqExpr> ops;
    ops.push_back(make_veliq_variable("x"));
    ops.push_back(make_veliq_unary(VELIQ_NOT, make_veliq_variable("x")));
    ops.push_back(m.place("p2"));
    std::vector<VeliqExpr> value;
    value.push_back(m.place("p0"));
    value.push_back(m.enabled("t3"));
    VeliqExpr node =
        make_veliq_let(make_veliq_variable("x"), make_veliq_list(VELIQ_OR, std::move(value)),
                       make_veliq_list(VELIQ_XOR, std::move(ops)));
    VeliqEncoder<PnPrefix> encoder(*m.checker, GROUP_PERMANENT);
    Literal l = encoder.literal(node, POLARITY_POSITIVE).literal;
    const VeliqExpr& bound = node.ternary()->second;
    ASSERT_EQ(encoder.memo.count(&bound), 1u);
    EXPECT_EQ(encoder.memo.at(&bound).polarity, POLARITY_BOTH);
    EXPECT_EQ(encoder.memo.count(&node.ternary()->third.list()->operands[0]), 0u);
    // (x ^ ~x ^ p2) is ~p2 whatever x is.
    EXPECT_EQ(encoder.literal(node, POLARITY_NEGATIVE).literal, l);
    m.expect_exact(l, [](const auto& w, const auto& in) { return !p2_marked(w, in); });
}

// An atom of configuration 2 alone grows the blocks to three, each a
// configuration with its constraints; asking again adds nothing.
TEST(VeliqEncoder, BlocksUpToTheHighestConfiguration)
{
    PnModel m;
    VeliqExpr node = m.place("p2", 2);
    const auto& checker = std::as_const(*m.checker);
    EXPECT_TRUE(checker.configurations().empty());
    VeliqEncoder<PnPrefix> encoder(*m.checker, GROUP_PERMANENT);
    Literal l = encoder.literal(node, POLARITY_POSITIVE).literal;
    ASSERT_EQ(checker.configurations().size(), 3u);
    for (const ConfigurationVariables& block : checker.configurations()) {
        EXPECT_EQ(block.formula, &checker.formula());
        EXPECT_EQ(block.slot_tables.size(), 6u);
    }
    uint32_t variables = checker.formula().num_variables();
    VeliqExpr again = m.place("p2", 2);
    EXPECT_EQ(encoder.literal(again, POLARITY_POSITIVE).literal, l);
    EXPECT_EQ(checker.formula().num_variables(), variables);
    EXPECT_EQ(checker.configurations().size(), 3u);
}

TEST(VeliqEncoder, CheckerRunsOneTracePerBlock)
{
    g_exit_status = STATUS_OK;
    auto input = read_pnml_for_predicate(std::string(KX_TEST_DATA_DIR) + "/reach/pn_cycle.pnml");
    PnPrefix& prefix = std::get<PnPrefix>(*input);
    auto checker =
        construct_pn_prefix_reachability_checker(prefix, check_options(1, 0), "$$$P \"p2\"");
    EXPECT_TRUE(checker->run());
    ASSERT_EQ(checker->solutions().size(), 1u);
    const Solution& solution = *checker->solutions().items[0];
    ASSERT_EQ(solution.traces.size(), 3u);
    ASSERT_EQ(solution.traces[2].size(), 1u);
    EXPECT_EQ(*solution.traces[2][0].transition, "t1");
    EXPECT_LT(raise_exit_status(STATUS_OK), static_cast<uint32_t>(STATUS_ERROR));
}

}  // namespace

namespace {

// a+ -> d (dummy) -> b+: with -F the enabledness of b+ is its preset in the
// final cut; with -Fs it also holds where only the dummy is missing.
TEST(VeliqEncoder, StgEventEnabledThroughDummiesOnlyWithTheOption)
{
    g_exit_status = STATUS_OK;
    auto input = read_pnml_for_predicate(std::string(KX_TEST_DATA_DIR) + "/reach/stg_dummy.pnml");
    StgPrefix& prefix = std::get<StgPrefix>(*input);
    const StgEvent* b_plus = prefix.events[2];
    ASSERT_EQ(b_plus->transition->name, "b+");
    for (bool dummies : {false, true}) {
        auto checker =
            dummies ? construct_stg_dummy_reachability_checker(prefix, check_options(1, 0), "true")
                    : construct_stg_reachability_checker(prefix, check_options(1, 0), "true");
        VeliqExpr atom = make_veliq_counted(VELIQ_ENABLED, 0, make_veliq_event(b_plus));
        VeliqEncoder<StgPrefix> encoder(*checker, GROUP_PERMANENT);
        Literal enabled = encoder.literal(atom, POLARITY_BOTH).literal;
        Literal cut =
            checker->veliq_condition_in_cut(0, b_plus->preset[0], GROUP_PERMANENT, POLARITY_BOTH);
        EXPECT_EQ(enabled == cut, !dummies);
        // After a+ alone: d is still to fire.
        SatFormula& formula = checker->veliq_formula();
        int32_t group = formula.push_clause_group();
        Literal units[] = {checker->veliq_event_in_configuration(0, prefix.events[0]),
                           checker->veliq_event_in_configuration(0, prefix.events[1]).negated(),
                           enabled};
        formula.add_unit_clauses(3, units, group, false);
        EXPECT_EQ(formula.solve(), dummies);
        formula.delete_clause_group(group);
    }
}

}  // namespace
