/*
 * Checks how a set of conflict cores changes as cores are added, and that the clauses made from a
 * core forbid the two configurations it came from. A Task bundles one formula, two blocks of
 * configuration variables, the literal slots and the clause group, so that successive additions
 * work on the same state. The first tests use three independent events and hand-written answers;
 * the last draws random configurations, pins both blocks to them and expects the solver to find no
 * model.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "../model/stg_fixture.h"
#include "boolean/sat_formula.h"
#include "encode/configuration_variables.h"
#include "check/conflict_core_set.h"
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

// Three concurrent events a+, b+, c+ on their own places.
struct Concurrent {
    StgPrefix prefix;
    Concurrent()
    {
        for (const char* name : {"a", "b", "c"}) {
            Signal* s = add_signal(prefix, name, SIGNAL_OUTPUT);
            StgPlace* p = add_stg_place(prefix, std::string("p") + name, 1);
            StgTransition* t = add_stg_transition(prefix, std::string(name) + "+", s, SIGN_PLUS);
            // Each event gets its own fresh condition, so no event causes or excludes another and
            // any subset is a configuration.
            add_stg_event(prefix, t, {add_stg_condition(prefix, p)}, {p});
        }
        prefix.sort_signals();
    }
    StgEvent* e(int i) { return prefix.events[i]; }
};

struct Task {
    // Declared before the blocks because they are initialised on this formula; it also outlives
    // them on destruction.
    SatFormula formula{1, false, false};
    ConfigurationVariables block0, block1;
    std::vector<LiteralSlot> slots;
    int32_t group;
    explicit Task(const StgPrefix& prefix)
    {
        block0.init_for_stg(prefix, formula, false);
        block1.init_for_stg(prefix, formula, false);
        // One slot per event, all unallocated at first. They stay with the Task because later
        // additions use the same formula.
        slots.assign(prefix.events.size(), UNALLOCATED_LITERAL_SLOT);
        group = formula.push_clause_group();
    }
    void add(const ConflictCore& core, ConflictCoreSet& cores)
    {
        add_conflict_core(core, cores, slots, block0, block1, group,
                          [](const ConflictCore&) { return true; });
    }
};

// Keeps the iteration order of the set, so comparisons with the result also pin down that order.
std::vector<std::vector<uint32_t>> held(const ConflictCoreSet& cores)
{
    std::vector<std::vector<uint32_t>> out;
    for (const auto& core : cores)
        out.push_back(ids(core->difference));
    return out;
}

TEST(ConflictCoreSet, CompositeCoresGiveWayToTheirParts)
{
    using Held = std::vector<std::vector<uint32_t>>;
    // With the small core first, the big one must be split on arrival; with the big one first, it
    // must be replaced when the small one arrives. Both orders have to end with {0} and {1}.
    for (bool small_first : {true, false}) {
        Concurrent c;
        Task task(c.prefix);
        ConflictCoreSet cores;
        ConflictCore small = make_conflict_core({}, {c.e(0)});
        ConflictCore big = make_conflict_core({}, {c.e(0), c.e(1)});
        task.add(small_first ? small : big, cores);
        task.add(small_first ? big : small, cores);
        const Held expected{{0}, {1}};
        EXPECT_EQ(held(cores), expected) << small_first;
        // Held already: nothing changes.
        task.add(small, cores);
        EXPECT_EQ(held(cores), expected);
        readd_conflict_cores(cores, task.slots, task.block0, task.block1, task.group,
                             [](const ConflictCore&) { return true; });
        EXPECT_EQ(cores.size(), 2u);
    }
}

TEST(ConflictCoreSet, MakeConflictCoreOrdersByLength)
{
    Concurrent c;
    ConflictCore k = make_conflict_core({c.e(1), c.e(0)}, {c.e(2)});
    EXPECT_EQ(ids(k.smaller_events), std::vector<uint32_t>{2});
    EXPECT_EQ(ids(k.larger_events), (std::vector<uint32_t>{0, 1}));
    // With equal sizes the second argument becomes the smaller side.
    ConflictCore equal = make_conflict_core({c.e(0)}, {c.e(1)});
    EXPECT_EQ(ids(equal.smaller_events), std::vector<uint32_t>{1});
}

// The exclusion of a core rules out the very pair that gave it.
TEST(ConflictCoreSet, ExclusionRulesOutItsOwnPair)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        fixture::RandomPrefix f(seed, 14, seed % 2 == 0);
        const StgPrefix& prefix = f.prefix;
        std::mt19937 rng(seed);
        auto configuration = [&] {
            EventSet events;
            for (StgEvent* e : prefix.events)
                if (rng() % 4 == 0)
                    events.push_back(e);
            // The random picks may lack their causes; closing the set adds them. It can still
            // contain events in conflict, which the caller filters out.
            causal_closure(events);
            return events;
        };
        for (int round = 0; round < 10; ++round) {
            EventSet a = configuration(), b = configuration();
            if (in_conflict_with_closure(a, a) || in_conflict_with_closure(b, b))
                continue;
            ConflictCore core = make_conflict_core(a, b);
            if (core.difference.empty())
                continue;
            // A fresh formula for each pair, since the unit clauses of an earlier round would
            // contradict those of this one.
            Task task(prefix);
            encode_core_exclusion(core, task.slots, task.block0, task.block1, task.group);
            for (StgEvent* e : prefix.events) {
                // The binary search needs both sets in index order, so it relies on the closure
                // leaving them sorted.
                bool in_a = std::binary_search(a.begin(), a.end(), e, node_index_less<StgEvent>);
                bool in_b = std::binary_search(b.begin(), b.end(), e, node_index_less<StgEvent>);
                Literal la = task.block0.slot_variable_literal(e),
                        lb = task.block1.slot_variable_literal(e);
                // Every event is fixed, true if it is in the set and negated otherwise. Block 0
                // holds a and block 1 holds b, whichever of them the core took as its larger side.
                task.formula.add_unit_clauses(1, &la, task.group, !in_a);
                task.formula.add_unit_clauses(1, &lb, task.group, !in_b);
            }
            EXPECT_FALSE(task.formula.solve()) << seed << " " << core.to_string();
        }
    }
}

}  // namespace
