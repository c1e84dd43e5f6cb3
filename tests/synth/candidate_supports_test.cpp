// Trigger lists of small prefixes, the difference sets of their functions
// against the reachable states, and the candidate supports made from
// difference sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "check/check_options.h"
#include "formats/pnml_input.h"
#include "logic/cube_text.h"
#include "synth/synthesis_task.h"
#include "stg_states.h"

namespace {

std::string names(const std::vector<Signal*>& signals)
{
    std::string text;
    for (const Signal* s : signals)
        text += (text.empty() ? "" : " ") + s->name;
    return text;
}

struct LoadedTask {
    LoadedInputPtr input;
    std::unique_ptr<SynthesisTask> task;

    explicit LoadedTask(const std::string& fixture, int type = 0)
        : input(read_pnml_for_stg_modes(std::string(KX_TEST_DATA_DIR) + "/" + fixture))
    {
        OptionMap options = check_options(0, 0);
        options.set("inclusion_constraints", -1);
        options.set("synthesis_type", type);
        if (input)
            task = std::make_unique<SynthesisTask>(std::get<StgPrefix>(*input), options);
    }
};

// Cubes of 0 at the listed positions, over n positions.
CubeList difference_sets(uint32_t n, const std::vector<std::vector<uint32_t>>& sets)
{
    CubeList list(n);
    for (const auto& set : sets) {
        TernaryVector cube(n);
        for (uint32_t i = 0; i < n; ++i)
            cube.set(i, 2);
        for (uint32_t i : set)
            cube.set(i, 0);
        list.cubes.push_back(cube);
    }
    return list;
}

using SignalSet = std::set<uint32_t>;

// Whether a state lies on the first side (ON, or the excitation region of
// the kind) or on the second side of the function the task compares, after
// the task's own constraints for each type.
bool first_side(const StgNet& net, const StgState& state, const Signal* s, int type,
                SynthesisFunctionKind kind)
{
    const bool value = state.code[s->index] != 0;
    const bool excited = signal_excited(net, state, s);
    if (type == 0)
        return !implied_value(net, state, s);
    return excited && value == (kind == FUNCTION_RESET);
}

bool second_side(const StgNet& net, const StgState& state, const Signal* s, int type,
                 SynthesisFunctionKind kind)
{
    if (type == 0)
        return implied_value(net, state, s);
    if (type == 2)
        return implied_value(net, state, s) == (kind == FUNCTION_RESET);
    return !first_side(net, state, s, type, kind);
}

// The minimal sets of non-trigger signals on which a first-side state and a
// second-side state that agree on the triggers differ, by explicit search.
std::set<SignalSet> explicit_difference_sets(const SynthesisTask& task, int type,
                                             const std::vector<StgState>& states)
{
    const StgNet& net = task.model;
    EXPECT_LT(net.dummies_begin, 64u);
    const Signal* s = net.signals[task.current_signal];
    const std::vector<Signal*>& triggers = task.current_triggers();
    auto is_trigger = [&](uint32_t t) {
        return std::find(triggers.begin(), triggers.end(), net.signals[t]) != triggers.end();
    };
    // The differences depend on the codes only, kept as bit masks over the
    // signals (the fixtures have fewer than 64); a pair that differs on a
    // trigger is no pair.
    auto mask_of = [&](const std::vector<uint8_t>& code) {
        uint64_t mask = 0;
        for (uint32_t t = 0; t < net.dummies_begin; ++t)
            if (code[t] != 0)
                mask |= uint64_t{1} << t;
        return mask;
    };
    std::vector<uint64_t> firsts;
    std::vector<uint64_t> seconds;
    for (const StgState& state : states) {
        if (first_side(net, state, s, type, task.function_kind))
            firsts.push_back(mask_of(state.code));
        if (second_side(net, state, s, type, task.function_kind))
            seconds.push_back(mask_of(state.code));
    }
    uint64_t trigger_mask = 0;
    for (uint32_t t = 0; t < net.dummies_begin; ++t)
        if (is_trigger(t))
            trigger_mask |= uint64_t{1} << t;
    // Each side's distinct codes, the second grouped by their trigger bits:
    // a first-side code pairs only with the group of its own.
    auto distinct = [](std::vector<uint64_t>& masks) {
        std::sort(masks.begin(), masks.end());
        masks.erase(std::unique(masks.begin(), masks.end()), masks.end());
    };
    distinct(firsts);
    distinct(seconds);
    std::map<uint64_t, std::vector<uint64_t>> seconds_by_triggers;
    for (uint64_t second : seconds)
        seconds_by_triggers[second & trigger_mask].push_back(second);
    std::vector<uint64_t> all;
    for (uint64_t first : firsts) {
        const auto group = seconds_by_triggers.find(first & trigger_mask);
        if (group == seconds_by_triggers.end())
            continue;
        for (uint64_t second : group->second)
            all.push_back(first ^ second);
    }
    distinct(all);
    // By size: a difference is minimal when no smaller minimal one lies
    // within it (a non-minimal one within it has a minimal one within).
    std::stable_sort(all.begin(), all.end(),
                     [](uint64_t a, uint64_t b) { return std::popcount(a) < std::popcount(b); });
    std::vector<uint64_t> smallest;
    for (uint64_t d : all) {
        bool minimal = true;
        for (uint64_t e : smallest)
            minimal = minimal && (e & ~d) != 0;
        if (minimal)
            smallest.push_back(d);
    }
    std::set<SignalSet> minimal;
    for (uint64_t d : smallest) {
        SignalSet set;
        for (uint32_t t = 0; t < net.dummies_begin; ++t)
            if ((d >> t) & 1u)
                set.insert(t);
        minimal.insert(set);
    }
    return minimal;
}

}  // namespace

TEST(DifferenceSets, TheMinimalSetsOfReachableStatePairs)
{
    // Near proofs (refutations by the clauses near the function) at the
    // task's own size bound, and at every size on the larger fixtures.
    struct Case {
        const char* fixture;
        bool near_proofs_always;
    };
    const Case cases[] = {
        {"synth/fx_c.pnml", false},           {"code/choice.pnml", false},
        {"reach/stg_choice.pnml", false},     {"normalcy/mixed.pnml", false},
        {"normalcy/mixed_dummy.pnml", false}, {"reach/stg_dummy.pnml", false},
        {"synth/muller10.pnml", false},       {"synth/fetch2_resolved.pnml", false},
        {"normalcy/mixed.pnml", true},        {"synth/muller10.pnml", true},
        {"synth/fetch2_resolved.pnml", true},
    };
    for (const Case& c : cases) {
        const char* fixture = c.fixture;
        for (int type : {0, 2, 3}) {
            LoadedTask loaded(fixture, type);
            ASSERT_TRUE(loaded.task) << fixture;
            SynthesisTask& task = *loaded.task;
            if (c.near_proofs_always)
                task.near_proof_variables = 0;
            const std::vector<StgState> states = reachable_states(task.model);
            const std::vector<SynthesisFunctionKind> kinds =
                type == 0 ? std::vector<SynthesisFunctionKind>{FUNCTION_NEXT_STATE}
                          : std::vector<SynthesisFunctionKind>{FUNCTION_SET, FUNCTION_RESET};
            for (uint32_t x = task.model.outputs_begin; x < task.model.dummies_begin; ++x) {
                for (SynthesisFunctionKind kind : kinds) {
                    task.current_signal = x;
                    task.current_item = static_cast<int32_t>(x);
                    task.function_kind = kind;
                    const std::string where =
                        std::string(fixture) + (c.near_proofs_always ? " near" : "") + " type " +
                        std::to_string(type) + " signal " + task.model.signals[x]->name;
                    const std::set<SignalSet> expected =
                        explicit_difference_sets(task, type, states);
                    ASSERT_EQ(expected.count(SignalSet()), 0u) << where << ": a conflict";
                    const CubeList found = task.enumerate_difference_sets();
                    std::set<SignalSet> sets;
                    for (const TernaryVector& cube : found.cubes) {
                        SignalSet set;
                        for (uint32_t t = 0; t < cube.variable_count(); ++t)
                            if (cube.get(t) == 0)
                                set.insert(t);
                        sets.insert(set);
                    }
                    EXPECT_EQ(sets.size(), found.cubes.size()) << where;
                    EXPECT_EQ(sets, expected) << where;
                }
            }
        }
    }
}

TEST(TriggerLists, RisingFallingAndThroughDummies)
{
    struct Case {
        const char* fixture;
        const char* signal;
        const char* set;
        const char* reset;
        const char* all;
    } cases[] = {
        {"synth/fx_c.pnml", "c", "a b", "a b", "a b"},
        {"code/csc4.pnml", "b", "a", "b", "a b"},
        {"reach/stg_dummy.pnml", "b", "a", "", "a"},
    };
    for (const Case& c : cases) {
        LoadedTask loaded(c.fixture);
        ASSERT_TRUE(loaded.task) << c.fixture;
        const StgPrefix& prefix = loaded.task->model;
        bool found = false;
        for (uint32_t s = prefix.outputs_begin; s < prefix.dummies_begin; ++s) {
            if (prefix.signals[s]->name != c.signal)
                continue;
            found = true;
            const TriggerLists& lists = loaded.task->trigger_lists[s - prefix.outputs_begin];
            EXPECT_EQ(names(lists.set_triggers), c.set) << c.fixture;
            EXPECT_EQ(names(lists.reset_triggers), c.reset) << c.fixture;
            EXPECT_EQ(names(lists.all_triggers), c.all) << c.fixture;
        }
        EXPECT_TRUE(found) << c.fixture;
    }
}

TEST(CandidateSupports, MinimalHittingSetsCutPastOneMoreThanTheSmallest)
{
    struct Case {
        std::vector<std::vector<uint32_t>> differences;
        std::string supports;
    } cases[] = {
        {{}, "----"},
        {{{0}, {1, 2}}, "11--\n1-1-"},
        {{{0}, {1, 2, 3}}, "11--\n1-1-\n1--1"},
        {{{0, 1}, {0, 2}}, "1---\n-11-"},
        {{{0, 1}, {0, 2}, {0, 3}}, "1---"},  // {1, 2, 3} has two more signals
    };
    LoadedTask loaded("code/two_conflicts.pnml");
    ASSERT_TRUE(loaded.task);
    ASSERT_EQ(loaded.task->model.dummies_begin, 4u);
    for (const Case& c : cases) {
        CubeList supports = loaded.task->candidate_supports(difference_sets(4, c.differences));
        EXPECT_EQ(supports.variable_count, 4u);
        EXPECT_EQ(cover_to_string(supports), c.supports) << c.supports;
    }
}

TEST(CandidateSupports, SupportOrder)
{
    TernaryVector a(3), b(3), c(3);
    for (uint32_t i = 0; i < 3; ++i) {
        a.set(i, 2);
        b.set(i, 2);
        c.set(i, 2);
    }
    a.set(0, 1);
    a.set(2, 1);  // {0, 2}
    b.set(1, 1);
    b.set(2, 1);  // {1, 2}
    c.set(2, 1);  // {2}
    EXPECT_TRUE(support_less(c, a));
    EXPECT_TRUE(support_less(a, b));
    EXPECT_FALSE(support_less(b, a));
    EXPECT_FALSE(support_less(a, a));
}
