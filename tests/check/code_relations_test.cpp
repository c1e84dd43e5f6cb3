/*
 * Checks clause encodings by enumerating their models and comparing these with a plain bitwise
 * predicate. A four-event prefix supplies two blocks of configuration variables; the relation is
 * encoded over them in a clause group, and the enumerator hands each projected model to a callback
 * that stores it. The stored rows are then counted and decoded back into bit masks. The
 * code-difference cases work the same way on bare variables, without a prefix.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../model/stg_fixture.h"
#include "boolean/sat_formula.h"
#include "check/code_relations.h"
#include "encode/configuration_variables.h"

namespace {

using fixture::add_stg_condition;
using fixture::add_stg_event;
using fixture::add_stg_place;
using fixture::add_stg_transition;

// Four events without causality constraints; the last is a cut-off.
struct Chain {
    StgPrefix prefix;
    Chain()
    {
        Signal* a = add_signal(prefix, "a", SIGNAL_OUTPUT);
        prefix.sort_signals();
        StgPlace* p = add_stg_place(prefix, "p", 1);
        StgTransition* t = add_stg_transition(prefix, "a+", a, SIGN_PLUS);
        StgCondition* c = add_stg_condition(prefix, p);
        // Each event consumes the condition that the one before it produced, so the indices 0 to 3
        // follow the firing order.
        for (int i = 0; i < 4; ++i)
            c = add_stg_event(prefix, t, {c}, {p})->postset[0];
        set_cutoff_initial(prefix.events[3]->cutoff);
    }
};

struct Count {
    std::vector<std::vector<uint32_t>> models;
};

// The context pointer must be the address of a Count, since the cast is unchecked. Values are
// stored in projection order, which the tests rely on when they decode a row.
void record(const TernaryVector& model, void* context)
{
    auto* count = static_cast<Count*>(context);
    std::vector<uint32_t> values;
    for (uint32_t i = 0; i < model.variable_count(); ++i)
        values.push_back(model.get(i));
    count->models.push_back(values);
}

// Every (a, b) pair of event sets over the three non-cut-off events is
// enumerated; the relation must admit exactly the pairs the predicate does.
TEST(CodeRelations, InclusionAndComparableAdmitExactlyTheirPairs)
{
    for (bool comparable : {false, true}) {
        Chain chain;
        for (int solver : {0, 1}) {
            SatFormula formula(solver, false, false);
            ConfigurationVariables a, b;
            a.init_for_stg(chain.prefix, formula, false);
            b.init_for_stg(chain.prefix, formula, false);
            int32_t group = formula.push_clause_group();
            if (comparable)
                encode_stg_comparable(chain.prefix, a, b, group);
            else
                encode_stg_inclusion(chain.prefix, a, b, group);
            // The order fixes the layout of a row: positions 0 to 2 are the bits of a, positions 3
            // to 5 those of b.
            LiteralVector projection;
            for (uint32_t i = 0; i < 3; ++i)
                projection.push_back(a.slot_variable_literal(i));
            for (uint32_t i = 0; i < 3; ++i)
                projection.push_back(b.slot_variable_literal(i));
            Count count;
            formula.enumerate_models(projection, group, record, &count, 1000);
            // Inclusion gives 27 pairs, as each event may be in neither set, only in b, or in both
            // (3*3*3). Comparable gives 27 + 27 - 8 = 46, the 8 equal pairs being counted once.
            // Both stay below the limit of 1000 models.
            uint32_t expected = 0;
            for (uint32_t x = 0; x < 8; ++x)
                for (uint32_t y = 0; y < 8; ++y)
                    if ((x & ~y) == 0 || (comparable && (y & ~x) == 0))
                        ++expected;
            EXPECT_EQ(count.models.size(), expected) << comparable << solver;
            for (const auto& m : count.models) {
                uint32_t x = 0, y = 0;
                for (uint32_t i = 0; i < 3; ++i) {
                    x |= m[i] << i;
                    y |= m[3 + i] << i;
                }
                // With x = 3 and y = 1, x & ~y is 2, so the pair passes only when comparable is
                // set, through y & ~x = 0.
                EXPECT_TRUE((x & ~y) == 0 || (comparable && (y & ~x) == 0));
            }
            // The cut-off event never gets a variable.
            EXPECT_EQ(a.slot_tables[SLOT_EVENT][3].literal, LIT_UNSET);
        }
    }
}

TEST(CodeRelations, CodeDifference)
{
    for (int solver : {0, 1}) {
        SatFormula formula(solver, false, false);
        int32_t group = formula.push_clause_group();
        // Two empty codes have no position in which to differ, so the group must be unsatisfiable.
        encode_code_difference(formula, LiteralVector(), LiteralVector(), group);
        EXPECT_FALSE(formula.solve());
    }
    // x of length 2, y of length 1 (its missing position is false): models
    // are the triples with x != (y, 0).
    for (int solver : {0, 1}) {
        SatFormula formula(solver, false, false);
        int32_t group = formula.push_clause_group();
        LiteralVector x, y;
        for (int i = 0; i < 3; ++i) {
            uint32_t v = formula.new_frozen_variable(false);
            (i < 2 ? x : y).push_back(make_literal(v));
        }
        encode_code_difference(formula, x, y, group);
        LiteralVector projection;
        projection.push_back(x[0]);
        projection.push_back(x[1]);
        projection.push_back(y[0]);
        Count count;
        formula.enumerate_models(projection, group, record, &count, 100);
        // Of the 8 triples, only 000 and 101 make x equal to y padded with false, which leaves 6.
        EXPECT_EQ(count.models.size(), 6u);
        for (const auto& m : count.models)
            EXPECT_TRUE(m[0] != m[2] || m[1] != 0);
    }
}

}  // namespace
