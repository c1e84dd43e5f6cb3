// The USC and CSC checkers against a brute-force search over all pairs of
// configurations of small generated STG occurrence nets, for both methods,
// with and without the inclusion relation, for one solution, all solutions
// and the minimum cost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "../model/stg_fixture.h"
#include "check/check_options.h"
#include "check/csc_checker.h"
#include "check/usc_checker.h"
#include "formats/pnml_input.h"
#include "generated_code_nets.h"
#include "stg_event_sets.h"
#include "trace_events.h"

namespace {

using fixture::add_stg_condition;
using fixture::add_stg_event;
using fixture::add_stg_place;
using fixture::add_stg_transition;
using Events = std::vector<StgEvent*>;

// What one configuration shows: code, final marking and excited local
// signals.
struct State {
    std::vector<int> code;
    std::set<const StgPlace*> marking;
    std::set<const Signal*> excited;
};

struct BruteForce {
    const StgPrefix& prefix;
    std::vector<Events> configurations;
    std::vector<State> states;

    explicit BruteForce(const StgPrefix& p) : prefix(p)
    {
        for (const Events& c : cutoff_free_configurations(prefix))
            if (no_maximal_dummy(c)) {
                configurations.push_back(c);
                states.push_back(state(c));
            }
    }

    // No dummy event of the configuration is without a follower in it.
    static bool no_maximal_dummy(const Events& c)
    {
        for (const StgEvent* e : c) {
            if (!event_is_dummy(e))
                continue;
            bool followed = false;
            for (const StgCondition* x : e->postset)
                for (const StgEvent* f : x->consumers)
                    followed = followed || contains(c, f);
            if (!followed)
                return false;
        }
        return true;
    }

    State state(const Events& c) const
    {
        State s;
        for (uint32_t i = 0; i < prefix.dummies_begin; ++i) {
            int v = prefix.signals[i]->initial_value == VALUE_1 ? 1 : 0;
            for (const StgEvent* e : c)
                v ^= e->transition->signal == prefix.signals[i] ? 1 : 0;
            s.code.push_back(v);
        }
        for (const StgCondition* x : prefix.conditions) {
            bool consumed = false;
            for (const StgEvent* y : x->consumers)
                consumed = consumed || contains(c, y);
            if ((x->producer == nullptr || contains(c, x->producer)) && !consumed)
                s.marking.insert(x->place);
        }
        // e is excited when it can fire after dummy events not in c.
        for (StgEvent* e : prefix.events) {
            const Signal* signal = e->transition->signal;
            if (contains(c, e) || signal->kind == SIGNAL_INPUT || signal->kind == SIGNAL_DUMMY)
                continue;
            Events all = c;
            bool through_dummies = true;
            for (StgEvent* f : local_events(e)) {
                if (contains(c, f))
                    continue;
                all.push_back(f);
                through_dummies = through_dummies && (f == e || event_is_dummy(f));
            }
            if (through_dummies && conflict_free(all))
                s.excited.insert(signal);
        }
        return s;
    }

    const State* find(const Events& c) const
    {
        for (size_t i = 0; i < configurations.size(); ++i)
            if (configurations[i] == c)
                return &states[i];
        return nullptr;
    }

    static bool usc(const State& x, const State& y)
    {
        return x.code == y.code && x.marking != y.marking;
    }
    static bool csc(const State& x, const State& y)
    {
        return x.code == y.code && x.excited != y.excited;
    }

    // The least |C1| + |C2| over conflicting pairs; -1 when there is none.
    long min_conflict_cost(bool csc_kind) const
    {
        long best = -1;
        for (size_t i = 0; i < states.size(); ++i)
            for (size_t j = 0; j < states.size(); ++j)
                if (csc_kind ? csc(states[i], states[j]) : usc(states[i], states[j])) {
                    long cost =
                        static_cast<long>(configurations[i].size() + configurations[j].size());
                    if (best < 0 || cost < best)
                        best = cost;
                }
        return best;
    }
};

Events trace_set(const StgPrefix& prefix, const Trace& trace)
{
    Events out;
    for (uint32_t e : sorted_trace_events(trace))
        out.push_back(prefix.events[e]);
    return out;
}

struct Regime {
    int method;
    int inclusion;
    int all_solutions;
    int min_cost;
};

// Runs the check under every regime: a solution exists exactly when brute
// force finds a conflict, every solution is a pair of configurations in
// conflict (a CSC solution names a signal excited in one of them only), and
// a minimum-cost solution has the least cost. Returns whether there is a
// conflict.
bool check_regimes(const StgPrefix& prefix, const BruteForce& brute, bool csc_kind,
                   const std::vector<Regime>& regimes, unsigned seed)
{
    const long least = brute.min_conflict_cost(csc_kind);
    for (const Regime& r : regimes) {
        Options options = check_options(1, r.method, r.all_solutions);
        options.inclusion_constraints = r.inclusion;
        options.min_cost = r.min_cost;
        StgPrefix& model = const_cast<StgPrefix&>(prefix);
        std::unique_ptr<CodeConflictProblem> task;
        if (csc_kind)
            task = std::make_unique<CscChecker>(model, options);
        else
            task = std::make_unique<UscChecker>(model, options);
        bool found = task->run();
        std::string where = "seed " + std::to_string(seed) + (csc_kind ? " -C" : " -U") + " -m" +
                            std::to_string(r.method) + " l" + std::to_string(r.inclusion) + " a" +
                            std::to_string(r.all_solutions) + " f" + std::to_string(r.min_cost);
        EXPECT_EQ(found, least >= 0) << where;
        for (const auto& solution : task->solutions().items) {
            EXPECT_EQ(solution->traces.size(), 2u) << where;
            if (solution->traces.size() != 2)
                continue;
            EXPECT_TRUE(task->validate_solution(*solution)) << where;
            const State* x = brute.find(trace_set(prefix, solution->traces[0]));
            const State* y = brute.find(trace_set(prefix, solution->traces[1]));
            EXPECT_TRUE(x != nullptr && y != nullptr) << where;
            if (x == nullptr || y == nullptr)
                continue;
            EXPECT_TRUE(csc_kind ? BruteForce::csc(*x, *y) : BruteForce::usc(*x, *y)) << where;
            if (csc_kind) {
                const auto& name = static_cast<const CscConflictSolution&>(*solution).signal_name;
                const Signal* named = nullptr;
                for (const Signal* s : prefix.signals)
                    named = s->name == name ? s : named;
                EXPECT_NE(named, nullptr) << where;
                if (named != nullptr) {
                    EXPECT_NE(x->excited.count(named), y->excited.count(named)) << where;
                }
            }
        }
        if (r.min_cost && found && !task->solutions().empty()) {
            EXPECT_EQ(static_cast<long>(task->solutions().items.back()->total_cost()), least)
                << where;
        }
    }
    return least >= 0;
}

// Checks the nets of seeds 1 to `seeds` in every regime against brute force.
void agree_with_brute_force_on_generated_nets(unsigned seeds)
{
    // Some nets have a signal with two enabled events in one state and one
    // in the other: excited in both, not the named signal of a conflict.
    const std::vector<Regime> regimes = {{1, 0, 0, 0},  {2, 0, 0, 0},  {0, -1, 0, 0},
                                         {1, -1, 0, 0}, {1, 0, -1, 0}, {2, 0, -1, 0},
                                         {2, 0, 2, 0},  {1, 0, 0, 1},  {2, 0, 0, 1}};
    int conflicts_seen[2] = {0, 0};
    for (unsigned seed = 1; seed <= seeds; ++seed) {
        GeneratedNet net(seed, 2, 7, true);
        BruteForce brute(net.prefix);
        for (bool csc_kind : {false, true})
            conflicts_seen[csc_kind] +=
                check_regimes(net.prefix, brute, csc_kind, regimes, seed) ? 1 : 0;
    }
    // The generator is not degenerate: both verdicts occur for both checks.
    const int some = static_cast<int>(seeds / 10);
    EXPECT_GT(conflicts_seen[0], some);
    EXPECT_GT(conflicts_seen[1], some);
    EXPECT_LT(conflicts_seen[1], static_cast<int>(seeds));
}

TEST(CodeConflictCheckers, AgreeWithBruteForceOnGeneratedNets)
{
    agree_with_brute_force_on_generated_nets(100);
}

TEST(CodeConflictCheckersSlow, AgreeWithBruteForceOnGeneratedNets)
{
    agree_with_brute_force_on_generated_nets(500);
}

TEST(CodeConflictCheckers, AllSolutionsOfLargerNetsAreConflicts)
{
    // Some cores split into parts whose two states differ only in how many
    // events of a signal are enabled (seed 195): such a part is not a
    // conflict. Odd seeds give every condition a place of its own.
    const std::vector<Regime> regimes = {{1, 0, -1, 0}, {2, 0, -1, 0}, {2, -1, -1, 0}};
    for (unsigned seed = 1; seed <= 250; ++seed) {
        GeneratedNet net(seed, 5, 6, seed % 2 == 0);
        BruteForce brute(net.prefix);
        for (bool csc_kind : {false, true})
            check_regimes(net.prefix, brute, csc_kind, regimes, seed);
    }
}

// A CSC checker whose two configurations the test fixes event by event.
class PinnedCscChecker : public CscChecker {
public:
    using CscChecker::CscChecker;

    // The event is outside C1, and in C2 exactly when `in_second`.
    void pin(const StgEvent* e, bool in_second)
    {
        Literal first = configurations()[0].slot_variable_literal(e).negated();
        Literal second = configurations()[1].slot_variable_literal(e);
        if (!in_second)
            second = second.negated();
        formula().add_unit_clauses(1, &first, GROUP_PERMANENT, false);
        formula().add_unit_clauses(1, &second, GROUP_PERMANENT, false);
    }
    bool solve_pinned() { return formula().solve(); }
};

TEST(CodeConflictCheckers, CompositeCoreWithKnownPartsBlocksItsModel)
{
    // Two independent conflicts {a+, a-} and {c+, c-}, both held without
    // their exclusions; the pair ({}, {a+, a-, c+, c-}) gives a composite
    // core whose parts are known, so the set does not grow and only the
    // blocked model keeps the search from finding the same pair again.
    LoadedInputPtr input =
        read_pnml_for_stg_modes(std::string(KX_TEST_DATA_DIR) + "/code/two_conflicts.pnml");
    ASSERT_TRUE(input);
    StgPrefix& prefix = std::get<StgPrefix>(*input);
    Options options = check_options(1, 1, -1);
    options.inclusion_constraints = 0;
    PinnedCscChecker task(prefix, options);
    task.emit_constraints(GROUP_PERMANENT);
    auto events_named = [&](std::initializer_list<const char*> names) {
        Events out;
        for (const char* name : names)
            for (StgEvent* e : prefix.events)
                if (e->transition->name == name)
                    out.push_back(e);
        std::sort(out.begin(), out.end(), [](auto* x, auto* y) { return x->index < y->index; });
        return out;
    };
    task.add_known_core(make_conflict_core({}, events_named({"a+", "a-"})));
    task.add_known_core(make_conflict_core({}, events_named({"c+", "c-"})));
    const Events second = events_named({"a+", "a-", "c+", "c-"});
    for (StgEvent* e : prefix.events)
        if (!e->cutoff.is_cutoff())
            task.pin(e, contains(second, e));
    ASSERT_TRUE(task.solve_pinned());
    task.record_solution();
    task.add_core_of_last_solution();
    EXPECT_EQ(task.conflict_cores().size(), 2u);
    EXPECT_FALSE(task.solve_pinned());
}

TEST(CodeConflictCheckers, ConstructorResolvesInclusionAndMethod)
{
    // The message goes out only when -l is left to the prefix and the
    // prefix is conflict-free; a given -l and -m are kept.
    struct Case {
        const char* file;
        int inclusion;
        int method;
        int resolved_inclusion;
        int resolved_method;
        bool message;
    } cases[] = {
        {"code/csc4.pnml", -1, 0, 1, 2, true},    {"code/csc4.pnml", -1, 1, 1, 1, true},
        {"code/csc4.pnml", 0, 0, 0, 2, false},    {"code/csc4.pnml", 1, 1, 1, 1, false},
        {"code/choice.pnml", -1, 0, 0, 2, false}, {"code/choice.pnml", 1, 2, 1, 2, false},
    };
    for (const Case& c : cases) {
        const std::string where = std::string(c.file) + " l" + std::to_string(c.inclusion) + " m" +
                                  std::to_string(c.method);
        LoadedInputPtr input =
            read_pnml_for_stg_modes(std::string(KX_TEST_DATA_DIR) + "/" + c.file);
        ASSERT_TRUE(input) << where;
        StgPrefix& prefix = std::get<StgPrefix>(*input);
        Options options = check_options(1, c.method);
        options.inclusion_constraints = c.inclusion;
        for (bool csc_kind : {false, true}) {
            testing::internal::CaptureStdout();
            std::unique_ptr<CodeConflictProblem> task;
            if (csc_kind)
                task = std::make_unique<CscChecker>(prefix, options);
            else
                task = std::make_unique<UscChecker>(prefix, options);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message ? kConflictFreeMessage : "")
                << where;
            EXPECT_EQ(task->options().inclusion_constraints, c.resolved_inclusion) << where;
            EXPECT_EQ(task->options().method, c.resolved_method) << where;
        }
    }
}

}  // namespace
