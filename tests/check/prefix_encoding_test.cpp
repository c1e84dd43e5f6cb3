// The configuration encodings against explicit answers: the configurations
// of random occurrence nets, the no-maximal-dummy rule, the conflict
// reduction, literal polarities and the enabling sets through dummies.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <variant>

#include "encode/enabling_sets.h"
#include "check/prefix_sat_problem.h"
#include "check_options.h"
#include "runtime/exit_status.h"
#include "formats/pnml_input.h"
#include "model/configuration.h"
#include "occurrence_nets.h"

namespace {

// Enumerates the configurations that the configuration clauses allow.
template <class Base>
class ConfigurationEnumerator : public Base {
public:
    using Base::Base;
    XmlNode* make_xml_result(XmlDocument& document) override
    {
        // The base is a template parameter, so the compiler does not look inside it for an
        // unqualified solutions(); this-> delays the lookup until Base is known.
        return this->solutions().write_xml_result(document, "found", "none");
    }
};

// Every configuration of the net: the causally closed conflict-free event
// sets, by explicit search over the firings.
std::set<std::vector<uint32_t>> explicit_configurations(const PnPrefix& prefix)
{
    // Both containers start with one element, the empty configuration, in which nothing has fired.
    // Every other configuration is reached from it by firing one event at a time.
    std::set<std::vector<uint32_t>> seen{{}};
    std::vector<std::vector<uint32_t>> stack{{}};
    while (!stack.empty()) {
        std::vector<uint32_t> fired = stack.back();
        stack.pop_back();
        std::vector<Event*> events;
        for (uint32_t e : fired)
            events.push_back(prefix.events[e]);
        // The cut is rebuilt from the fired events at each step, so the search carries no marking
        // that could drift from the event set.
        std::set<const Condition*> cut;
        for (const Condition* c : pn_configuration_cut(prefix, events))
            cut.insert(c);
        // A fired event has consumed its preset, so it is not enabled again and no index enters a
        // configuration twice. This relies on each event having at least one input condition,
        // which the generator ensures.
        for (const Event* e : prefix.events) {
            bool enabled = true;
            for (const Condition* c : e->preset)
                enabled = enabled && cut.count(c);
            if (!enabled)
                continue;
            std::vector<uint32_t> next = fired;
            // Inserting at the sorted position gives each event set one spelling: firing 0 then 2
            // and firing 2 then 0 both end as {0, 2}, so the second order is recognised as seen.
            next.insert(std::lower_bound(next.begin(), next.end(), e->index), e->index);
            // Only new sets are pushed; this bounds the search by the number of configurations
            // instead of the number of firing orders.
            if (seen.insert(next).second)
                stack.push_back(next);
        }
    }
    return seen;
}

// Runs the task and returns the event indices of each solution's first trace. The indices are kept
// in trace order, not sorted, so a comparison with sorted sets also requires the trace to list its
// events in ascending order.
template <class Enumerator>
std::set<std::vector<uint32_t>> enumerate_configurations(Enumerator& task)
{
    task.run();
    std::set<std::vector<uint32_t>> found;
    for (const auto& solution : task.solutions().items) {
        EXPECT_TRUE(task.validate_solution(*solution));
        std::vector<uint32_t> events;
        for (const TraceStep& step : solution->traces.at(0))
            events.push_back(step.event);
        found.insert(events);
    }
    // The set merges equal configurations, so equal sizes mean that the solver reported each
    // configuration once.
    EXPECT_EQ(found.size(), task.solutions().size());
    return found;
}

TEST(PrefixEncoding, ConfigurationsOfRandomOccurrenceNets)
{
    g_exit_status = STATUS_OK;
    // Fixed seeds make a failing net reproducible from the seed in the trace message.
    for (uint32_t seed = 100; seed < 150; ++seed) {
        PnPrefix prefix;
        make_random_occurrence_net(prefix, seed);
        for (int solver : {0, 1}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " solver " + std::to_string(solver));
            ConfigurationEnumerator<PnPrefixProblem> task(prefix, check_options(solver, 0, -1));
            EXPECT_EQ(enumerate_configurations(task), explicit_configurations(prefix));
        }
    }
}

TEST(PrefixEncoding, NoMaximalDummyRule)
{
    g_exit_status = STATUS_OK;
    // Captured so that whatever the loader prints stays out of the test log; the text itself is
    // discarded.
    testing::internal::CaptureStdout();
    LoadedInputPtr input =
        read_pnml_for_deadlock(std::string(KX_TEST_DATA_DIR) + "/deadlock/dummy_tail.pnml");
    testing::internal::GetCapturedStdout();
    // Ends the test before the dereference below if loading failed.
    ASSERT_TRUE(input);
    StgPrefix& prefix = std::get<StgPrefix>(*input);
    struct Case {
        int no_max_dummies;
        std::set<std::vector<uint32_t>> configurations;
    } cases[] = {
        {0, {{}, {0}, {0, 1}}},
        // The dummy event 1 has no follower, so no configuration ends with it.
        {1, {{}, {0}}},
    };
    for (const Case& c : cases) {
        // Options are built afresh for each case, so the rule set for one case does not carry over
        // to the next.
        Options options = check_options(1, 0, -1);
        options.no_max_dummies = c.no_max_dummies;
        ConfigurationEnumerator<StgPrefixProblem> task(prefix, options);
        EXPECT_EQ(enumerate_configurations(task), c.configurations) << c.no_max_dummies;
    }
}

// c0 -> e0, e1 (and e2 a cut-off), c1 -> e0, e1: the two conditions have the
// same non-cut-off consumers, so only c0 keeps its constraint.
TEST(PrefixEncoding, RedundantConflictConditions)
{
    // Indices follow creation order: c0 to c2 are conditions 0 to 2 and the four events are 0 to
    // 3. The empty postsets add no further conditions, so the bits tested below are exactly these
    // three.
    PnPrefix prefix;
    Condition* c0 = add_identity_condition(prefix, true);
    Condition* c1 = add_identity_condition(prefix, true);
    Condition* c2 = add_identity_condition(prefix, true);
    add_identity_event(prefix, {c0, c1}, 0);
    add_identity_event(prefix, {c0, c1}, 0);
    add_identity_event(prefix, {c2}, 0);
    add_identity_event(prefix, {c2}, 0);
    // Event 3 is the second consumer of c2; once it is a cut-off, only event 2 counts for c2, and
    // a single consumer has nothing to conflict with.
    set_cutoff_initial(prefix.events[3]->cutoff);
    BitVector redundant = pn_redundant_conflict_conditions(prefix);
    EXPECT_FALSE(redundant.test(0));
    EXPECT_TRUE(redundant.test(1));
    // c2 has one non-cut-off consumer left.
    EXPECT_TRUE(redundant.test(2));
}

TEST(PrefixEncoding, SlotsAreSharedAcrossPolarities)
{
    PnPrefix prefix;
    Condition* c0 = add_identity_condition(prefix, true);
    // Creates condition 1 on place 1 as the output of event 0, so place 1 is marked only through a
    // produced condition.
    add_identity_event(prefix, {c0}, 1);
    SatFormula formula(1, false, false);
    ConfigurationVariables block;
    // The block must be set up for the net before any literal is asked of it.
    init_for_net(block, prefix, formula);
    auto places = pn_prefix_conditions_by_place(prefix, true);
    Literal positive = encode_pn_place_marked(prefix.places[1], places[1], block, GROUP_PERMANENT,
                                              POLARITY_POSITIVE);
    // The same place is asked a second time through the other entry point. It has to return the
    // literal already in the slot and widen the recorded polarity to both, not create a second
    // variable.
    Literal negative =
        encode_place_marked_one_sided(prefix.places[1], places[1], block, GROUP_PERMANENT);
    EXPECT_EQ(positive, negative);
    EXPECT_EQ(block.slot_tables[SLOT_PLACE_MARKED][1].polarity, POLARITY_BOTH);
    // The same sharing is checked for a condition in the final cut, asked first in one polarity
    // and then in the other.
    Literal cut_positive =
        encode_condition_in_final_cut(block, c0, GROUP_PERMANENT, POLARITY_POSITIVE);
    Literal cut_negative =
        encode_condition_in_final_cut(block, c0, GROUP_PERMANENT, POLARITY_NEGATIVE);
    EXPECT_EQ(cut_positive, cut_negative);
    EXPECT_EQ(block.slot_tables[SLOT_CONDITION_IN_CUT][0].polarity, POLARITY_BOTH);
    // A place without listed conditions is never marked.
    EXPECT_EQ(encode_pn_place_marked(prefix.places[0], {}, block, GROUP_PERMANENT, POLARITY_BOTH),
              LIT_FALSE);
}

// i0 -> e0 -> c1 -> e1 (dummy) -> c2 -> e2, with e3 competing for c1 and e4
// for c2.
TEST(PrefixEncoding, EnablingSetsWalkThroughSelectedEvents)
{
    PnPrefix prefix;
    Condition* i0 = add_identity_condition(prefix, true);
    add_identity_event(prefix, {i0}, 1);
    // The helper does not return the conditions it makes, so they are fetched by index: i0 is 0,
    // and the outputs of the first two events are 1 and 2.
    Condition* c1 = prefix.conditions[1];
    add_identity_event(prefix, {c1}, 1);
    Condition* c2 = prefix.conditions[2];
    add_identity_event(prefix, {c2}, 0);
    add_identity_event(prefix, {c1}, 0);
    add_identity_event(prefix, {c2}, 0);
    auto ids = [](const std::vector<Event*>& events) {
        std::vector<uint32_t> out;
        for (const Event* e : events)
            out.push_back(e->index);
        return out;
    };
    // Starting at event 2, a walk that stops at event 1 requires 1 and excludes the consumers of
    // c2, which are 2 and 4. Walking through event 1 requires 0 instead and adds 3, the competitor
    // for c1. Event 0 takes an initial condition, so it requires nothing.
    struct Case {
        uint32_t start;
        bool walk_e1;
        std::vector<uint32_t> required, excluded;
    } cases[] = {
        {2, false, {1}, {2, 4}},
        {2, true, {0}, {2, 3, 4}},
        {0, true, {}, {0}},
    };
    // Shared by all cases, so the call must replace the old contents; leftovers would fail the
    // next comparison.
    std::vector<Event*> required, excluded;
    for (const Case& c : cases) {
        collect_enabling_sets(
            prefix.events[c.start], [&c](const Event* e) { return c.walk_e1 && e->index == 1; },
            required, excluded);
        EXPECT_EQ(ids(required), c.required) << c.start << c.walk_e1;
        EXPECT_EQ(ids(excluded), c.excluded) << c.start << c.walk_e1;
    }
    // A cut-off start is never excluded.
    set_cutoff_initial(prefix.events[2]->cutoff);
    // The same start without walking gave {2, 4} above; as a cut-off, event 2 drops out and only
    // its competitor 4 remains.
    collect_enabling_sets(
        prefix.events[2], [](const Event*) { return false; }, required, excluded);
    EXPECT_EQ(ids(excluded), std::vector<uint32_t>{4});
}

// One walk reused over many starts, nets and predicates answers as a fresh
// walk does, with or without its lazy look at the past, and counts the
// causal past of the start.
TEST(PrefixEncoding, ReusedEnablingWalkMatchesFreshWalks)
{
    // Declared outside the loops so that marks left by an earlier start, predicate or net would
    // show up as a difference from the fresh walk.
    EnablingWalk<Event> walk;
    std::vector<Event*> required, excluded, fresh_required, fresh_excluded;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        PnPrefix prefix;
        make_random_occurrence_net(prefix, seed);
        for (uint32_t pass = 0; pass < 2; ++pass) {
            // The first pass stops at every producer; the second walks on through events with odd
            // indices.
            auto predicate = [pass](const Event* e) { return pass == 1 && e->index % 2 == 1; };
            // The condition tests k before decrementing it, so the unsigned index runs from the
            // last event down to 0 without wrapping. Later events come first.
            for (size_t k = prefix.events.size(); k-- > 0;) {
                Event* e = prefix.events[k];
                size_t below = walk.collect(e, predicate, required, excluded);
                collect_enabling_sets(e, predicate, fresh_required, fresh_excluded);
                EXPECT_EQ(required, fresh_required) << seed << " " << k;
                EXPECT_EQ(excluded, fresh_excluded) << seed << " " << k;
                const size_t size = local_configuration(e).size();
                // The local configuration contains the event itself, while the count returned by
                // the walk leaves it out.
                EXPECT_EQ(below + 1, size) << seed << " " << k;
                // The walk that looks only as deep as its questions need.
                walk.collect_sets(e, predicate, required, excluded);
                EXPECT_EQ(required, fresh_required) << seed << " " << k;
                EXPECT_EQ(excluded, fresh_excluded) << seed << " " << k;
                // Bounds lie below, at and above the true size; 1000 exceeds any net here, which
                // has at most ten events. With size 4, bound 3 answers 3 and bound 1000 answers 4.
                // For an event without predecessors size - 1 is 0, which is skipped.
                for (size_t bound : {size_t{1}, size - 1, size, size + 1, size_t{1000}})
                    if (bound > 0) {
                        EXPECT_EQ(walk.local_size_up_to(e, bound), std::min(size, bound))
                            << seed << " " << k;
                    }
            }
        }
    }
}

}  // namespace
