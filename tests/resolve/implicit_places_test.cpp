// Implicit place removal: the STG's firing sequences are unchanged (explicit
// search up to a depth), and the places and transitions that go are the
// ones that can go.
#include <gtest/gtest.h>

#include "net_behaviour.h"
#include "resolve/implicit_places.h"
#include "runtime/verbosity.h"

namespace {

std::vector<std::string> place_names(const StgNet& net)
{
    std::vector<std::string> out;
    for (const StgPlace* p : net.places)
        out.push_back(p->name);
    return out;
}

std::vector<std::string> transition_names(const StgNet& net)
{
    std::vector<std::string> out;
    for (const StgTransition* t : net.transitions)
        out.push_back(t->name);
    return out;
}

void expect_consistent(const StgPrefix& prefix)
{
    for (size_t i = 0; i < prefix.places.size(); ++i)
        EXPECT_EQ(prefix.places[i]->index, i);
    for (size_t i = 0; i < prefix.transitions.size(); ++i)
        EXPECT_EQ(prefix.transitions[i]->index, i);
    for (size_t i = 0; i < prefix.conditions.size(); ++i) {
        const StgCondition* c = prefix.conditions[i];
        EXPECT_EQ(c->index, i);
        EXPECT_EQ(prefix.places[c->place->index], c->place);
    }
    for (const StgEvent* e : prefix.events)
        for (const StgCondition* c : e->preset)
            EXPECT_EQ(prefix.conditions[c->index], c);
}

TEST(ImplicitPlaces, RemovalKeepsTheFiringSequences)
{
    const struct {
        const char* label;
        const char* text;
        std::vector<std::string> removed;
    } cases[] = {
        // q duplicates p1 -> p2 of the cycle.
        {"duplicate",
         R"(
a+: p0 -> p1 q
b+: p1 -> p2
a-: p2 q -> p3
b-: p3 -> p0
marking: p0
)",
         {"q"}},
        // p2 and s both order b+ after a+; p2 comes first in the place list
        // (places are listed in order of appearance) and goes.
        {"redundant order",
         R"(
a+: p0 -> p1 p2 s
b+: p2 s -> p3
a-: p1 -> p4
b-: p3 -> p5
c+: p4 p5 -> p6
c-: p6 -> p0
marking: p0
)",
         {"p2"}},
        // r is the only input place of b+: kept.
        {"only input",
         R"(
a+: p0 -> r
b+: r -> p1
a-: p1 -> p2
b-: p2 -> p0
marking: p0
)",
         {}},
        // z+ never fires: its output place has no condition and goes with it.
        {"dead",
         R"(
a+: p0 -> p1
b+: p1 -> p2
z+: p0 p2 -> p9
a-: p2 -> p3
b-: p3 -> p0
marking: p0
)",
         {"p9"}},
    };
    for (const auto& c : cases) {
        StgPrefix prefix = behaviour::unfold_text_stg(c.text);
        std::set<std::vector<std::string>> before = behaviour::traces(prefix, 8);
        std::vector<std::string> places = place_names(prefix);
        remove_implicit_places(prefix);
        expect_consistent(prefix);
        EXPECT_EQ(behaviour::traces(prefix, 8), before) << c.label;
        std::vector<std::string> expected;
        for (const std::string& p : places)
            if (std::find(c.removed.begin(), c.removed.end(), p) == c.removed.end())
                expected.push_back(p);
        EXPECT_EQ(place_names(prefix), expected) << c.label;
        for (const StgTransition* t : prefix.transitions)
            EXPECT_NE(t->name, "z+") << c.label;
    }
}

TEST(ImplicitPlaces, TransitionWithoutEventsGoesEvenWithoutImplicitPlaces)
{
    // z+ needs p1 and p2, which are never marked together, and produces
    // nothing.
    StgPrefix prefix = behaviour::unfold_text_stg(R"(
a+: p0 -> p1
b+: p1 -> p2
z+: p1 p2 ->
a-: p2 -> p3
b-: p3 -> p0
marking: p0
)");
    std::vector<std::string> places = place_names(prefix);
    uint32_t saved = g_verbosity;
    g_verbosity = 4;
    testing::internal::CaptureStderr();
    remove_implicit_places(prefix);
    std::string err = testing::internal::GetCapturedStderr();
    g_verbosity = saved;
    EXPECT_EQ(err, "\n No implicit places found");
    EXPECT_EQ(place_names(prefix), places);
    std::vector<std::string> left = transition_names(prefix);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"a+", "a-", "b+", "b-"}));
    expect_consistent(prefix);
}

TEST(ImplicitPlaces, VerboseListOfRemovedPlaces)
{
    StgPrefix prefix = behaviour::unfold_text_stg(R"(
a+: p0 -> p1 q
b+: p1 -> p2
a-: p2 q -> p3
b-: p3 -> p0
marking: p0
)");
    uint32_t saved = g_verbosity;
    g_verbosity = 4;
    testing::internal::CaptureStderr();
    remove_implicit_places(prefix);
    std::string err = testing::internal::GetCapturedStderr();
    g_verbosity = saved;
    EXPECT_EQ(err, "\n 1 implicit places removed: q");
}

}  // namespace
