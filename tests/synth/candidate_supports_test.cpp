// Trigger lists of small prefixes, the difference sets of their functions
// against the reachable states (all of them, and those the supports need),
// and the candidate supports made from difference sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "check/check_options.h"
#include "formats/pnml_input.h"
#include "logic/cover_operations.h"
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
        Options options = check_options(0, 0);
        options.inclusion_constraints = -1;
        if (input)
            task = std::make_unique<SynthesisTask>(std::get<StgPrefix>(*input), options,
                                                   static_cast<SynthesisType>(type));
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

// What the explicit search needs of a reachable state for one signal: its
// code as a bit mask over the signals (the fixtures have fewer than 64),
// the signal's value, whether it is excited and its implied value.
struct StateFacts {
    uint64_t code;
    bool value, excited, implied;
};

std::vector<StateFacts> state_facts(const StgNet& net, const std::vector<StgState>& states,
                                    const Signal* s)
{
    EXPECT_LT(net.dummies_begin, 64u);
    std::vector<StateFacts> facts;
    for (const StgState& state : states) {
        uint64_t code = 0;
        for (uint32_t t = 0; t < net.dummies_begin; ++t)
            if (state.code[t] != 0)
                code |= uint64_t{1} << t;
        const bool excited = signal_excited(net, state, s);
        const bool value = state.code[s->index] != 0;
        facts.push_back({code, value, excited, value != excited});
    }
    return facts;
}

// Whether a state lies on the first side (ON, or the excitation region of
// the kind) or on the second side of the function the task compares, after
// the task's own constraints for each type.
bool first_side(const StateFacts& state, int type, SynthesisFunctionKind kind)
{
    if (type == 0)
        return !state.implied;
    return state.excited && state.value == (kind == FUNCTION_RESET);
}

bool second_side(const StateFacts& state, int type, SynthesisFunctionKind kind)
{
    if (type == 0)
        return state.implied;
    if (type == 2)
        return state.implied == (kind == FUNCTION_RESET);
    return !first_side(state, type, kind);
}

// The minimal sets of non-trigger signals on which a first-side state and a
// second-side state that agree on the triggers differ, by explicit search.
std::set<SignalSet> explicit_difference_sets(const SynthesisTask& task, int type,
                                             const std::vector<StateFacts>& states)
{
    const StgNet& net = task.model();
    const std::vector<Signal*>& triggers = task.current_triggers();
    uint64_t trigger_mask = 0;
    for (uint32_t t = 0; t < net.dummies_begin; ++t)
        if (std::find(triggers.begin(), triggers.end(), net.signals[t]) != triggers.end())
            trigger_mask |= uint64_t{1} << t;
    // The differences depend on the codes only; a pair that differs on a
    // trigger is no pair: the second side's distinct codes by their trigger
    // bits.
    std::set<uint64_t> firsts;
    std::map<uint64_t, std::set<uint64_t>> seconds;
    for (const StateFacts& state : states) {
        if (first_side(state, type, task.function_kind()))
            firsts.insert(state.code);
        if (second_side(state, type, task.function_kind()))
            seconds[state.code & trigger_mask].insert(state.code);
    }
    // The minimal differences so far: a difference within none of them
    // replaces those within it.
    std::vector<uint64_t> smallest;
    for (uint64_t first : firsts) {
        const auto group = seconds.find(first & trigger_mask);
        if (group == seconds.end())
            continue;
        for (uint64_t second : group->second) {
            const uint64_t d = first ^ second;
            bool covered = false;
            for (uint64_t e : smallest)
                covered = covered || (e & ~d) == 0;
            if (covered)
                continue;
            std::erase_if(smallest, [d](uint64_t e) { return (d & ~e) == 0; });
            smallest.push_back(d);
        }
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
                task.set_near_proof_variables(0);
            // The same questions answered from the reachable-state set
            // (where it can be made: not with dummies).
            LoadedTask symbolic_loaded(fixture, type);
            ASSERT_TRUE(symbolic_loaded.task) << fixture;
            SynthesisTask& symbolic = *symbolic_loaded.task;
            symbolic.set_reachable_codes(true, true);
            const std::vector<StgState> states = reachable_states(task.model());
            const std::vector<SynthesisFunctionKind> kinds =
                type == 0 ? std::vector<SynthesisFunctionKind>{FUNCTION_NEXT_STATE}
                          : std::vector<SynthesisFunctionKind>{FUNCTION_SET, FUNCTION_RESET};
            for (uint32_t x = task.model().outputs_begin; x < task.model().dummies_begin; ++x) {
                const std::vector<StateFacts> facts =
                    state_facts(task.model(), states, task.model().signals[x]);
                for (SynthesisFunctionKind kind : kinds) {
                    task.select_function(x, kind);
                    const std::string where =
                        std::string(fixture) + (c.near_proofs_always ? " near" : "") + " type " +
                        std::to_string(type) + " signal " + task.model().signals[x]->name;
                    const std::set<SignalSet> expected =
                        explicit_difference_sets(task, type, facts);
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
                    // The sets the supports need: some of the minimal ones,
                    // with the supports of all of them.
                    symbolic.select_function(x, kind);
                    for (SynthesisTask* asked : {&task, &symbolic}) {
                        const CubeList needed = asked->difference_sets_for_supports();
                        const std::string how = asked == &task ? " solver" : " set";
                        for (const TernaryVector& cube : needed.cubes) {
                            SignalSet set;
                            for (uint32_t t = 0; t < cube.variable_count(); ++t)
                                if (cube.get(t) == 0)
                                    set.insert(t);
                            EXPECT_EQ(expected.count(set), 1u) << where << how;
                        }
                        EXPECT_EQ(cover_to_string(asked->candidate_supports(needed)),
                                  cover_to_string(task.candidate_supports(found)))
                            << where << how;
                    }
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
        const StgPrefix& prefix = loaded.task->model();
        bool found = false;
        for (uint32_t s = prefix.outputs_begin; s < prefix.dummies_begin; ++s) {
            if (prefix.signals[s]->name != c.signal)
                continue;
            found = true;
            const TriggerLists& lists = loaded.task->trigger_lists_of(s);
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
    ASSERT_EQ(loaded.task->model().dummies_begin, 4u);
    for (const Case& c : cases) {
        CubeList supports = loaded.task->candidate_supports(difference_sets(4, c.differences));
        EXPECT_EQ(supports.variable_count, 4u);
        EXPECT_EQ(cover_to_string(supports), c.supports) << c.supports;
    }
}

// The whole unate complement of the sets (every minimal hitting set), put in
// support order and cut past one signal more than the smallest, against the
// search that visits only the small ones: the same list in the same order.
TEST(CandidateSupports, SmallHittingSetsAreTheCutComplement)
{
    auto cut_complement = [](const CubeList& family) {
        CubeList all = unate_cover_complement(family);
        std::sort(all.cubes.begin(), all.cubes.end(), support_less);
        auto size = [](const TernaryVector& cube) {
            uint32_t count = 0;
            for (uint32_t i = 0; i < cube.variable_count(); ++i)
                count += cube.get(i) == 1 ? 1 : 0;
            return count;
        };
        if (!all.cubes.empty()) {
            const uint32_t k = size(all.cubes.front());
            while (size(all.cubes.back()) > k + 1)
                all.cubes.pop_back();
        }
        return all;
    };
    std::mt19937 random(81);
    for (int round = 0; round < 400; ++round) {
        // Up to 130 signals, so that the sets span words; the members are
        // drawn from a window of them, duplicates and supersets allowed.
        const uint32_t n = round % 4 == 3 ? 130 : 5 + round % 9;
        const uint32_t window = std::min<uint32_t>(n, 14);
        const uint32_t offset = n - window;
        const uint32_t members = 1 + random() % 14;
        std::vector<std::vector<uint32_t>> sets;
        for (uint32_t m = 0; m < members; ++m) {
            const uint32_t size = 1 + random() % std::min<uint32_t>(window, 6);
            std::vector<uint32_t> set;
            for (uint32_t j = 0; j < size; ++j)
                set.push_back(offset + random() % window);
            sets.push_back(set);
        }
        const CubeList family = difference_sets(n, sets);
        const CubeList expected = cut_complement(family);
        const CubeList found = smallest_supports(family);
        EXPECT_EQ(found.variable_count, n);
        ASSERT_EQ(cover_to_string(found), cover_to_string(expected)) << "round " << round << ":\n"
                                                                     << cover_to_string(family);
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
