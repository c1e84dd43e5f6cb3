/*
 * Checks the literals that encode signal values, parities, excitation and next values of an STG
 * prefix against a direct evaluation of its configurations. A seeded random prefix is built,
 * subsets of its events that are not cut-offs are enumerated, and each one that is a conflict-free
 * configuration is imposed on the event variables by unit clauses in a temporary group. The
 * solver's model is then compared with what the events themselves say. Two smaller tests cover
 * appending literals already encoded and the memoised xor literal.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "../model/stg_fixture.h"
#include "boolean/sat_formula.h"
#include "encode/configuration_variables.h"
#include "check/conflict_core.h"
#include "check/conflict_core_set.h"
#include "encode/stg_signal_literals.h"
#include "model/configuration.h"

namespace {

using fixture::add_stg_condition;
using fixture::add_stg_event;
using fixture::add_stg_place;
using fixture::add_stg_transition;

// Three output signals with random initial values, each a chain of
// alternating edges on its own place; the first edge of signal 0 has a
// conflicting twin, and the last event of one chain may be a cut-off.
struct ConsistentPrefix {
    StgPrefix prefix;
    explicit ConsistentPrefix(unsigned seed)
    {
        // The generator's sequence is fixed by the standard, so a seed printed by a failing check
        // rebuilds the same prefix.
        std::mt19937 rng(seed);
        std::vector<Signal*> signals;
        for (int i = 0; i < 3; ++i)
            signals.push_back(add_signal(prefix, fixture::numbered("s", i), SIGNAL_OUTPUT));
        // Signals are taken by position from the prefix after this, as sorting may change their
        // order.
        prefix.sort_signals();
        std::vector<StgCondition*> initial;  // initial conditions come first
        for (int i = 0; i < 3; ++i)
            initial.push_back(
                add_stg_condition(prefix, add_stg_place(prefix, fixture::numbered("p", i), 1)));
        for (int i = 0; i < 3; ++i) {
            Signal* s = prefix.signals[i];
            s->initial_value = rng() % 2 ? VALUE_1 : VALUE_0;
            StgPlace* p = prefix.places[i];
            StgTransition* up = add_stg_transition(prefix, s->name + "+", s, SIGN_PLUS);
            StgTransition* down = add_stg_transition(prefix, s->name + "-", s, SIGN_MINUS);
            StgTransition* twin = add_stg_transition(prefix, s->name + "+/1", s, SIGN_PLUS);
            StgTransition* twin_down = add_stg_transition(prefix, s->name + "-/1", s, SIGN_MINUS);
            StgCondition* c = initial[i];
            // Tracks the signal's value along the chain: a high signal can only fall and a low one
            // only rise. Starting at 1 with length 3, the edges are minus, plus, minus.
            bool high = s->initial_value == VALUE_1;
            int length = 1 + static_cast<int>(rng() % 3);
            // The twin consumes the same initial condition as the chain's first event and has the
            // same sign, so the two exclude each other but change the signal alike. Its postset is
            // not followed, and c still names the initial condition for the chain below.
            if (i == 0)
                add_stg_event(prefix, high ? twin_down : twin, {c}, {p});
            // Each event consumes the condition its predecessor produced, which makes the chain
            // causally ordered.
            for (int k = 0; k < length; ++k, high = !high)
                c = add_stg_event(prefix, high ? down : up, {c}, {p})->postset[0];
        }
        // The last event ends the chain of signal 2, so no other event depends on it and marking
        // it as a cut-off leaves the rest of the prefix intact.
        if (rng() % 2)
            set_cutoff_initial(prefix.events.back()->cutoff);
    }
};

// Compares the presets of each pair of distinct events. An event is not compared with itself,
// since its own preset would count as shared.
bool conflict_free(const EventSet& events)
{
    for (const StgEvent* x : events)
        for (const StgEvent* y : events)
            if (x != y)
                for (const StgCondition* c : x->preset)
                    if (std::count(y->preset.begin(), y->preset.end(), c))
                        return false;
    return true;
}

// Each configuration, fixed by unit clauses, gives the values and parities
// that the events of the configuration say.
TEST(StgSignalLiterals, ValuesAndParitiesMatchEveryConfiguration)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        ConsistentPrefix f(seed);
        const StgPrefix& prefix = f.prefix;
        // Cut-offs are left out of the subsets. At most 3 chains of 3 events and the twin remain,
        // so there are no more than 2^10 = 1024 subsets to try.
        EventSet live;
        for (StgEvent* e : prefix.events)
            if (!e->cutoff.is_cutoff())
                live.push_back(e);
        for (int solver : {0, 1}) {
            SatFormula formula(solver, false, false);
            // Two blocks with their own event variables: one carries values, excitation and next
            // values, the other parities. Both must be fixed to the same subset below.
            ConfigurationVariables values, parities;
            values.init_for_stg(prefix, formula, false);
            parities.init_for_stg(prefix, formula, false);
            // Holds the definitions shared by all subsets. The group of each subset is pushed
            // after it and deleted alone, so the definitions stay.
            int32_t base = formula.push_clause_group();
            LiteralVector code =
                encode_signal_range_code(0, prefix.dummies_begin, prefix, values, base);
            std::vector<Literal> parity =
                encode_stg_signal_literals(prefix, parities, base, POLARITY_BOTH);
            LiteralVector excited =
                encode_signal_range_excitation(prefix, 0, 3, values, base, POLARITY_BOTH);
            const SignalChains chains = group_events_into_signal_chains(prefix);
            const auto signal_events = events_by_signal(prefix, true);
            std::vector<Literal> next;
            for (uint32_t s = 0; s < 3; ++s)
                next.push_back(encode_signal_state_literal(prefix.signals[s], chains,
                                                           signal_events[s], values, base,
                                                           POLARITY_BOTH, event_is_dummy));
            ASSERT_EQ(code.size(), 3u);
            ASSERT_EQ(parity.size(), 3u);
            // Memoised: asked again, the same literals.
            EXPECT_EQ(encode_signal_range_code(1, 2, prefix, values, base)[0], code[1]);
            for (uint32_t subset = 0; subset < (1u << live.size()); ++subset) {
                EventSet c;
                for (uint32_t i = 0; i < live.size(); ++i)
                    if (subset >> i & 1)
                        c.push_back(live[i]);
                // Only subsets that can really occur are imposed, because the solve below is
                // required to succeed.
                if (!is_configuration(c) || !conflict_free(c))
                    continue;
                int32_t group = formula.push_clause_group();
                for (uint32_t i = 0; i < live.size(); ++i) {
                    Literal units[2] = {values.slot_variable_literal(live[i]),
                                        parities.slot_variable_literal(live[i])};
                    // The last argument is true for an event outside the subset, which asserts its
                    // two literals negated. Every live event is thus fixed one way or the other.
                    formula.add_unit_clauses(2, units, group, !(subset >> i & 1));
                }
                ASSERT_TRUE(formula.solve());
                BitVector changed = signal_code(prefix, c);
                for (uint32_t s = 0; s < 3; ++s) {
                    bool odd = changed.test(s);
                    // An odd number of edges flips the initial value. With initial value 1 and one
                    // falling edge, odd is true and the value is true != true, that is 0.
                    bool value = odd != (prefix.signals[s]->initial_value == VALUE_1);
                    EXPECT_EQ(formula.model_literal_value(code[s]),
                              value ? SAT_VALUE_TRUE : SAT_VALUE_FALSE)
                        << seed << " " << subset << " " << s;
                    EXPECT_EQ(formula.model_literal_value(parity[s]),
                              odd ? SAT_VALUE_TRUE : SAT_VALUE_FALSE);
                    // Excited: an event of s (cut-offs too) has its preset in the cut.
                    const auto cut = stg_configuration_cut(prefix, c);
                    bool is_excited = false;
                    for (const StgEvent* e : signal_events[s])
                        is_excited =
                            is_excited ||
                            std::all_of(e->preset.begin(), e->preset.end(), [&](StgCondition* x) {
                                return std::count(cut.begin(), cut.end(), x) > 0;
                            });
                    EXPECT_EQ(formula.model_literal_value(excited[s]),
                              is_excited ? SAT_VALUE_TRUE : SAT_VALUE_FALSE)
                        << seed << " " << solver << " " << subset << " " << s;
                    // An excited signal is expected to flip and any other to keep its value: value
                    // 1 with an enabled edge gives 0.
                    EXPECT_EQ(formula.model_literal_value(next[s]),
                              value != is_excited ? SAT_VALUE_TRUE : SAT_VALUE_FALSE);
                }
                // Without this, the units of one subset would contradict those of the next.
                formula.delete_clause_group(group);
            }
        }
    }
}

// The range's signal-value literals are the ones encoded before, appended
// behind what the output held.
TEST(StgSignalLiterals, HeldSignalValueLiteralsAreAppended)
{
    ConsistentPrefix f(3);
    SatFormula formula(0, false, false);
    ConfigurationVariables block;
    block.init_for_stg(f.prefix, formula, false);
    int32_t base = formula.push_clause_group();
    // Must come before the append, which takes its literals from what this call left in the block.
    std::vector<Literal> parity = encode_stg_signal_literals(f.prefix, block, base, POLARITY_BOTH);
    ASSERT_EQ(parity.size(), 3u);
    LiteralVector out;
    // A marker that shows the append does not overwrite earlier content.
    out.push_back(LIT_TRUE);
    // The upper bound is excluded: 1 to 3 adds the literals of signals 1 and 2, and the range 2 to
    // 2 further down adds none.
    append_signal_value_literals(1, 3, out, block);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], LIT_TRUE);
    EXPECT_EQ(out[1], parity[1]);
    EXPECT_EQ(out[2], parity[2]);
    append_signal_value_literals(2, 2, out, block);
    EXPECT_EQ(out.size(), 3u);
}

struct Models {
    std::vector<std::vector<uint32_t>> rows;
};

// Callback for the enumeration: context is the Models passed along with it, and the row copies the
// values in projection order.
void record(const TernaryVector& model, void* context)
{
    std::vector<uint32_t> row;
    for (uint32_t i = 0; i < model.variable_count(); ++i)
        row.push_back(model.get(i));
    static_cast<Models*>(context)->rows.push_back(row);
}

TEST(StgSignalLiterals, XorSlot)
{
    for (int solver : {0, 1}) {
        SatFormula formula(solver, false, false);
        int32_t group = formula.push_clause_group();
        Literal a = formula.new_frozen_literal(false);
        Literal b = formula.new_frozen_literal(false);
        LiteralSlot slot = UNALLOCATED_LITERAL_SLOT;
        Literal t = xor_slot_literal(formula, slot, a, b, group, POLARITY_BOTH);
        // The first call filled the slot for both polarities, so asking for one of them returns
        // the same literal.
        EXPECT_EQ(xor_slot_literal(formula, slot, a, b, group, POLARITY_POSITIVE), t);
        LiteralVector projection;
        projection.push_back(a);
        projection.push_back(b);
        projection.push_back(t);
        Models models;
        // The limit of 100 is well above the 4 expected rows, so the count comes from the clauses.
        // A literal t left free for some a and b would add rows.
        formula.enumerate_models(projection, group, record, &models, 100);
        ASSERT_EQ(models.rows.size(), 4u);
        for (const auto& row : models.rows)
            EXPECT_EQ(row[2], row[0] ^ row[1]);
    }
}

}  // namespace
