// The merged-process configuration encoding against explicit search: the
// models of the formula (eager acyclicity, lazy acyclicity, both deadlock
// methods) are exactly the configurations of small merged processes of
// random safe nets; the self-loop and acyclic cases of the cycle
// constraints.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "encode/merged_deadlock_encoding.h"
#include "encode/merged_encoding.h"
#include "runtime/verbosity.h"
#include "merged_processes.h"
#include "random_merged_nets.h"

namespace {

// Ties one formula to the configuration encoding of one process, so a test can add further clauses
// through `block` and then list the models. The constructor does all the encoding; `lazy` decides
// whether cycles are excluded there or left to `rules.generator` after each solve.
struct Encoding {
    explicit Encoding(const PnMergedProcess& process, int solver = 1, bool lazy = false)
        : formula(solver, false, false)
    {
        init_for_net(block, process, formula);
        rules.backward_conflict_constraints = true;
        rules.incremental_acyclic_constraint = lazy;
        encode_pn_merged_configuration(rules, process, block, GROUP_PERMANENT);
        // This pass and the next use the same filter and the same order, so position i of
        // `projection` and of `events` means the same event. Both model readers below depend on
        // that. Cut-off events are in neither list and so do not appear in any model set.
        for (const MpEvent* e : process.events)
            if (!e->cutoff)
                projection.push_back(block.slot_variable_literal(e));
        for (const MpEvent* e : process.events)
            if (!e->cutoff)
                events.push_back(e->index);
    }

    // The events of the last model, sorted.
    EventSet model_events()
    {
        // Needs a solve that has just succeeded. The indices follow the order of process.events,
        // which gives the ascending vectors that the explicit search also produces, so the two can
        // be compared directly.
        EventSet out;
        for (size_t i = 0; i < events.size(); ++i)
            if (formula.model_literal_value(projection[static_cast<uint32_t>(i)]) == SAT_VALUE_TRUE)
                out.push_back(events[i]);
        return out;
    }

    std::set<EventSet> models()
    {
        std::set<EventSet> out;
        // The callback is a lambda without captures that gets one untyped pointer, so the encoding
        // and the output set travel together in this pair.
        std::pair<Encoding*, std::set<EventSet>*> context(this, &out);
        formula.enumerate_models(
            projection, GROUP_PERMANENT,
            [](const TernaryVector& model, void* context) {
                auto* self = static_cast<std::pair<Encoding*, std::set<EventSet>*>*>(context);
                EventSet set;
                // The model is read by position in the projection, not by variable number. A value
                // other than 1 counts as not fired.
                for (size_t i = 0; i < self->first->events.size(); ++i)
                    if (model.get(static_cast<uint32_t>(i)) == 1)
                        set.push_back(self->first->events[i]);
                self->second->insert(set);
            },
            &context, 100000);
        return out;
    }

    SatFormula formula;
    ConfigurationVariables block;
    MergedConfigurationRules rules;
    LiteralVector projection;
    std::vector<uint32_t> events;
};

std::set<EventSet> keys(const std::map<EventSet, MergedState>& configurations)
{
    std::set<EventSet> out;
    for (const auto& [set, state] : configurations)
        out.insert(set);
    return out;
}

// Method 1: no event (cut-offs included) has its preset marked.
bool dead_at_cut(const PnMergedProcess& process, const MergedState& s)
{
    // An event whose preset is only partly marked does not count as enabled. Cut-offs are tested
    // too: they are kept from firing in the search, but the state may still enable them.
    for (const MpEvent* e : process.events) {
        bool enabled = true;
        for (const MpCondition* c : e->preset)
            enabled = enabled && s.marked[c->index];
        if (enabled)
            return false;
    }
    return true;
}

// Method 2: no transition has its preset places marked.
bool dead_at_marking(const PnMergedProcess& process, const MergedState& s)
{
    // Depth is dropped here: a place is marked when any of its conditions is. A transition can
    // thus be enabled although no event of it fits the current depths, so a state can be dead at
    // its cut and still alive at its marking.
    std::vector<uint8_t> marked(process.places.size(), 0);
    for (const MpCondition* c : process.conditions)
        if (s.marked[c->index])
            marked[c->place->index] = 1;
    for (const Transition* t : process.transitions) {
        bool enabled = true;
        for (const Place* p : t->preset)
            enabled = enabled && marked[p->index];
        if (enabled)
            return false;
    }
    return true;
}

// The lazy loop: a model with a cycle gets constraints and is solved
// again, any other model is recorded and blocked.
std::set<EventSet> lazy_configurations(const PnMergedProcess& process,
                                       const std::set<EventSet>& expected, uint32_t& additions)
{
    Encoding encoding(process, 1, true);
    std::set<EventSet> found;
    // The round limit ends the loop if added clauses fail to exclude models. Missing
    // configurations are not noticed here but when the caller compares the returned set.
    for (uint32_t round = 0; round < 10000 && encoding.formula.solve(); ++round) {
        EventSet events = encoding.model_events();
        if (encoding.rules.generator->add_constraints_for_solution(events)) {
            EXPECT_FALSE(expected.count(events)) << "constraints added against a configuration";
            ++additions;
            continue;
        }
        EXPECT_TRUE(expected.count(events)) << "a cyclic model was accepted";
        EXPECT_TRUE(found.insert(events).second) << "a model repeated";
        // The clause asks for at least one event to differ from this model. With three events and
        // the model {0, 2} it reads: not e0, or e1, or not e2.
        LiteralVector blocking;
        for (size_t i = 0; i < encoding.events.size(); ++i) {
            Literal l = encoding.projection[static_cast<uint32_t>(i)];
            blocking.push_back(
                encoding.formula.model_literal_value(l) == SAT_VALUE_TRUE ? l.negated() : l);
        }
        encoding.formula.add_normalised_clause(blocking, GROUP_PERMANENT);
    }
    return found;
}

TEST(MergedEncoding, ModelsAreTheConfigurationsOfRandomMergedProcesses)
{
    // The fixed seed repeats the same nets on every run, which the minimum counts at the end of
    // the test rely on.
    std::mt19937 random(2024);
    uint32_t cyclic = 0;
    uint32_t multi_depth = 0;
    uint32_t tried = 0;
    uint32_t additions = 0;
    // Rejected nets count towards `tried` but not `built`, so the loop ends even if few nets are
    // usable. The process is declared inside because a rejected attempt leaves it partly filled.
    for (uint32_t built = 0; built < 150 && tried < 20000; ++tried) {
        PnMergedProcess process;
        if (!make_random_runs_process(random, process))
            continue;
        ++built;
        // Some events become cut-offs: they never fire.
        if (built % 3 == 0)
            for (MpEvent* e : process.events)
                e->cutoff = random() % 6 == 0;
        SCOPED_TRACE("process " + std::to_string(built));
        // The cut-off flags must be settled before this point, since both the explicit search and
        // each encoding read them.
        const auto configurations = explicit_merged_configurations(process);
        const std::set<EventSet> expected = keys(configurations);
        for (int solver : {0, 1}) {
            Encoding encoding(process, solver);
            // Counted for one of the two solvers, so that a process with cyclic components adds
            // one and not two.
            cyclic += solver == 1 && !encoding.rules.generator->components.empty();
            EXPECT_EQ(encoding.models(), expected) << "solver " << solver;
        }
        for (const MpCondition* c : process.conditions)
            multi_depth += c->depth > 2;
        EXPECT_EQ(lazy_configurations(process, expected, additions), expected);

        std::set<EventSet> dead_cut, dead_marking;
        for (const auto& [set, state] : configurations) {
            if (dead_at_cut(process, state))
                dead_cut.insert(set);
            if (dead_at_marking(process, state))
                dead_marking.insert(set);
        }
        // Each method gets its own encoding: the deadlock clauses are permanent and would
        // otherwise narrow the models of the next check.
        Encoding method1(process);
        encode_merged_deadlock_using_cutoffs(process, method1.block, GROUP_PERMANENT);
        EXPECT_EQ(method1.models(), dead_cut) << "method 1";
        // Method 2 skips transitions without events, which a bounded
        // exploration may leave out.
        if (transitions_without_events(process).words ==
            BitVector(uint32_t(process.transitions.size())).words) {
            // A transition without events can still be enabled in the marking test above, so the
            // two sides would disagree about such a process. Hence the condition around this
            // block.
            Encoding method2(process);
            encode_merged_deadlock_ignoring_cutoffs(process, method2.block, GROUP_PERMANENT);
            EXPECT_EQ(method2.models(), dead_marking) << "method 2";
        }
    }
    // The inputs must exercise cycles and deep places.
    EXPECT_GE(cyclic, 10u);
    // Without a single addition, the lazy comparison would have passed without meeting a cyclic
    // model.
    EXPECT_GT(additions, 0u);
    EXPECT_GE(multi_depth, 10u);
}

// c0 = p at depth 1 with one token; e0 consumes and produces c0.
void make_self_loop(PnMergedProcess& process)
{
    build_merged_process(process, 1, {{0, 1, 1}}, {{{0}, {0}}});
}

TEST(MergedEncoding, SelfLoopIsACycleOnBothPaths)
{
    PnMergedProcess process;
    make_self_loop(process);
    const uint32_t verbosity = g_verbosity;
    g_verbosity = 3;
    testing::internal::CaptureStderr();
    // The cycle constraints are built inside the constructor, so the verbosity and the capture
    // have to be in place before it runs.
    Encoding eager(process);
    std::string err = testing::internal::GetCapturedStderr();
    g_verbosity = verbosity;
    EXPECT_EQ(err,
              "\nExceeded the threshold on the number of chordless cycles: |SCC|=1, threshold=0");
    EXPECT_EQ(eager.models(), std::set<EventSet>{{}});

    Encoding lazy(process, 1, true);
    uint32_t added = 0;
    std::set<EventSet> found;
    // The order of the models does not matter. If {0} comes first it is excluded, then the empty
    // set is recorded and forcing e0 leaves nothing. If the empty set comes first, forcing e0
    // brings up {0}, whose constraints end the loop. Either way one addition is made; the limit of
    // five stops a generator that fails to exclude {0}.
    while (lazy.formula.solve() && added < 5) {
        EventSet events = lazy.model_events();
        if (lazy.rules.generator->add_constraints_for_solution(events)) {
            EXPECT_EQ(events, EventSet{0});
            ++added;
            continue;
        }
        found.insert(events);
        // Only the empty configuration is left: force e0 to look for more.
        lazy.formula.add_unit_clauses(1, &lazy.projection[0], GROUP_PERMANENT, false);
    }
    EXPECT_EQ(added, 1u);
    EXPECT_EQ(found, std::set<EventSet>{{}});
}

// A chain p0 -> e0 -> p1 -> e1 -> p2: no cyclic component, no line.
TEST(MergedEncoding, AcyclicProcessGetsNoCycleConstraints)
{
    PnMergedProcess process;
    build_merged_process(process, 3, {{0, 1, 1}, {1, 1, 0}, {2, 1, 0}}, {{{0}, {1}}, {{1}, {2}}});
    const uint32_t verbosity = g_verbosity;
    g_verbosity = 3;
    testing::internal::CaptureStderr();
    Encoding eager(process);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    g_verbosity = verbosity;
    EXPECT_TRUE(eager.rules.generator->components.empty());
    // Firing both events runs along the chain without returning to a condition, so there is
    // nothing to add.
    EXPECT_FALSE(eager.rules.generator->add_constraints_for_solution({0, 1}));
    // {1} alone is missing because e1 consumes p1, which e0 has to produce. The outer parentheses
    // keep the macro from splitting the braces at their commas.
    EXPECT_EQ(eager.models(), (std::set<EventSet>{{}, {0}, {0, 1}}));
}

}  // namespace
