// Trigger lists of small prefixes and the candidate supports made from
// difference sets.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "check/check_options.h"
#include "formats/pnml_input.h"
#include "logic/cube_text.h"
#include "synth/synthesis_task.h"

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

    explicit LoadedTask(const std::string& fixture)
        : input(read_pnml_for_stg_modes(std::string(KX_TEST_DATA_DIR) + "/" + fixture))
    {
        OptionMap options = check_options(0, 0);
        options.set("inclusion_constraints", -1);
        options.set("synthesis_type", 0);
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

}  // namespace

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
