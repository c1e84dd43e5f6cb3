/*
 * Sets up a ConfigurationVariables block over a small hand-made prefix and checks its slot tables
 * and when SAT variables come into being. init_for_stg leaves the slots unset; a slot gets its
 * literal when slot_variable_literal or append_event_literals first asks for it, and later
 * requests return the same literal.
 */
#include <gtest/gtest.h>

#include "boolean/sat_formula.h"
#include "encode/configuration_variables.h"
#include "model/prefix.h"

namespace {

// A prefix with 3 events, 2 conditions, 4 places, 5 transitions and signals
// of which the first two are not dummies.
void fill(StgPrefix& prefix)
{
    for (int i = 0; i < 3; ++i)
        add_event(prefix, new StgEvent);
    for (int i = 0; i < 2; ++i)
        add_condition(prefix, new StgCondition);
    for (uint32_t i = 0; i < 4; ++i) {
        // Places and transitions are pushed straight into their vectors, so their index is set by
        // hand to match the position.
        prefix.places.push_back(new StgPlace);
        prefix.places.back()->index = i;
    }
    for (uint32_t i = 0; i < 5; ++i) {
        prefix.transitions.push_back(new StgTransition);
        prefix.transitions.back()->index = i;
    }
    prefix.signals = {new Signal("a", SIGNAL_INPUT), new Signal("b", SIGNAL_OUTPUT),
                      new Signal("d", SIGNAL_DUMMY)};
    prefix.sort_signals();
}

TEST(ConfigurationVariables, TablesFollowTheModel)
{
    StgPrefix prefix;
    fill(prefix);
    SatFormula formula(1, false, false);
    ConfigurationVariables block;
    block.init_for_stg(prefix, formula, true);
    EXPECT_EQ(block.formula, &formula);
    EXPECT_TRUE(block.no_branch);
    // These follow the counts in fill: 3 events, 4 places, 5 transitions; 2 is the number of
    // conditions and also of signals without the dummy.
    const size_t sizes[] = {3, 3, 2, 2, 4, 5, 2, 2, 2};
    ASSERT_EQ(block.slot_tables.size(), 9u);
    for (size_t t = 0; t < 9; ++t) {
        EXPECT_EQ(block.slot_tables[t].size(), sizes[t]) << t;
        for (const LiteralSlot& slot : block.slot_tables[t]) {
            EXPECT_EQ(slot.literal, LIT_UNSET);
            EXPECT_EQ(slot.polarity, POLARITY_BOTH);
        }
    }
    // Built again, the old tables go.
    block.slot_variable_literal(0u);
    // The call above gave event slot 0 a literal, so finding it unset afterwards shows that the
    // slots were replaced, and a count still at nine that no tables were added to the old ones.
    block.init_for_stg(prefix, formula, false);
    EXPECT_EQ(block.slot_tables.size(), 9u);
    EXPECT_EQ(block.slot_tables[SLOT_EVENT][0].literal, LIT_UNSET);
}

TEST(ConfigurationVariables, EventVariablesAreMadeOnce)
{
    StgPrefix prefix;
    fill(prefix);
    SatFormula formula(1, false, false);
    ConfigurationVariables block;
    block.init_for_stg(prefix, formula, false);

    uint32_t before = formula.num_variables();
    // The literal already in the vector shows that the call appends and does not clear; the empty
    // range must add nothing and make no variable.
    LiteralVector out{LIT_TRUE};
    block.append_event_literals(prefix.events.begin(), prefix.events.begin(), out);
    EXPECT_EQ(out.size(), 1u);
    EXPECT_EQ(formula.num_variables(), before);

    Literal first = block.slot_variable_literal(prefix.events[1]);
    EXPECT_FALSE(first.is_negated());
    EXPECT_EQ(block.slot_variable_literal(prefix.events[1]), first);
    EXPECT_EQ(formula.num_variables(), before + 1);

    // Event 1 has its variable already, so only events 0 and 2 add one: before + 1 + 2. The vector
    // becomes LIT_TRUE, e0, e1, e2, which puts the earlier literal at position 2.
    block.append_event_literals(prefix.events.begin(), prefix.events.end(), out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[2], first);
    EXPECT_EQ(formula.num_variables(), before + 3);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(out[i + 1], block.slot_tables[SLOT_EVENT][i].literal);
}

}  // namespace
