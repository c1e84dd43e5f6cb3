/*
 * Checks the marks and place counts that ConfigurationWalker keeps while configurations are added
 * and withdrawn. Events are pushed, then close_past marks their causal past with the current level
 * and everything in conflict with it with the negated level; pushing the same events again and
 * calling retract_marks undoes this. Levels nest through open_level and close_level, and a mark of
 * 0 means untouched. The counts give, for each place, the number of conditions whose mark is 0.
 * Random prefixes are checked against a direct computation, and small ones against values worked
 * out by hand.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "runtime/exit_status.h"
#include "model/configuration.h"
#include "model/configuration_walker.h"
#include "stg_fixture.h"

namespace {

using Events = std::vector<StgEvent*>;

// Expects a list without repetitions, since an event listed twice would clash with itself over its
// own preset. The caller passes the output of causal_closure, which has none.
bool conflict_free(const Events& events)
{
    std::set<const StgCondition*> consumed;
    for (const StgEvent* e : events)
        for (const StgCondition* c : e->preset)
            if (!consumed.insert(c).second)
                return false;
    return true;
}

// Expected marks after including the configuration `config` at level s:
// its events and their presets +s; every other event that shares a preset
// condition with it, and everything after such events, -s (with the
// conditions they produce).
void expect_marks(const ConfigurationWalker& w, const StgPrefix& prefix, const Events& config,
                  int16_t s)
{
    std::vector<int16_t> events(prefix.events.size(), 0), conditions(prefix.conditions.size(), 0);
    for (const StgEvent* e : config) {
        events[e->index] = s;
        for (const StgCondition* c : e->preset)
            conditions[c->index] = s;
    }
    for (const StgEvent* x : prefix.events) {  // index order follows causality
        if (events[x->index] == s)
            continue;
        // One pass is enough because the producer of a condition has been decided before its
        // consumers are reached. In SmallPrefix with e0 included, c0 is marked s, so e1 becomes -s
        // and with it c3, and e2 then becomes -s through its producer.
        for (const StgCondition* c : x->preset)
            if (conditions[c->index] == s || (c->producer && events[c->producer->index] == -s))
                events[x->index] = -s;
        if (events[x->index] == -s)
            for (const StgCondition* c : x->postset)
                conditions[c->index] = -s;
    }
    EXPECT_EQ(w.event_marks, events);
    EXPECT_EQ(w.condition_marks, conditions);
    // Conditions that the configuration produced but did not consume still have mark 0 and are
    // counted, as are those unrelated to it.
    std::vector<int32_t> counts(prefix.places.size(), 0);
    for (const StgCondition* c : prefix.conditions)
        if (conditions[c->index] == 0)
            ++counts[c->place->index];
    EXPECT_EQ(w.counts, counts);
}

TEST(ConfigurationWalker, ClosePastMatchesBruteForceAndRetractRestores)
{
    int checked = 0;
    for (unsigned seed = 1; seed <= 30; ++seed) {
        fixture::RandomPrefix f(seed, 25, true);
        StgPrefix& prefix = f.prefix;
        ConfigurationWalker w(prefix);
        const std::vector<int32_t> base = w.counts;
        EXPECT_EQ(w.base_counts, base);
        std::mt19937 rng(seed);
        for (int round = 0; round < 8; ++round) {
            // The two draws may name the same event or one in the past of the other, so
            // overlapping pasts are covered too.
            Events pushed = {prefix.events[rng() % prefix.events.size()],
                             prefix.events[rng() % prefix.events.size()]};
            Events config = pushed;
            causal_closure(config);
            // Events in conflict cannot all be included, so no marks are defined for such a
            // sample.
            if (!conflict_free(config))
                continue;
            w.push_events(pushed.data(), pushed.data() + pushed.size());
            w.close_past();
            expect_marks(w, prefix, config, 1);
            // The events are named again because retract_marks, like close_past, starts from what
            // has been pushed.
            w.push_events(pushed.data(), pushed.data() + pushed.size());
            w.retract_marks();
            EXPECT_EQ(w.event_marks, std::vector<int16_t>(prefix.events.size(), 0));
            EXPECT_EQ(w.condition_marks, std::vector<int16_t>(prefix.conditions.size(), 0));
            EXPECT_EQ(w.counts, base);
            ++checked;
        }
    }
    EXPECT_GT(checked, 30);  // enough conflict-free samples were drawn
}

// c0(p) -e0-> c2(q);  c0 also consumed by e1 -> c3(q) -> e2;  c1(r) -e3-> c4(r)
struct SmallPrefix {
    StgPrefix prefix;
    Events e;
    SmallPrefix()
    {
        Signal* a = add_signal(prefix, "a", SIGNAL_OUTPUT);
        prefix.sort_signals();
        StgPlace* p = fixture::add_stg_place(prefix, "p");
        StgPlace* q = fixture::add_stg_place(prefix, "q");
        StgPlace* r = fixture::add_stg_place(prefix, "r");
        StgTransition* t = fixture::add_stg_transition(prefix, "a+", a, SIGN_PLUS);
        StgCondition* c0 = fixture::add_stg_condition(prefix, p);
        StgCondition* c1 = fixture::add_stg_condition(prefix, r);
        e.push_back(fixture::add_stg_event(prefix, t, {c0}, {q}));
        e.push_back(fixture::add_stg_event(prefix, t, {c0}, {q}));
        e.push_back(fixture::add_stg_event(prefix, t, {e[1]->postset[0]}, {}));
        e.push_back(fixture::add_stg_event(prefix, t, {c1}, {r}));
    }
};

TEST(ConfigurationWalker, ExcludedEventsAreSkipped)
{
    SmallPrefix f;
    ConfigurationWalker w(f.prefix);
    // p holds c0, q holds c2 and c3, and r holds c1 and c4.
    EXPECT_EQ(w.counts, (std::vector<int32_t>{1, 2, 2}));
    w.push_events(&f.e[0], &f.e[0] + 1);
    w.close_past();
    // e1 competes with e0 for c0 and is excluded, e2 is excluded as its successor, and e3 is
    // concurrent and stays at 0.
    EXPECT_EQ(w.event_marks, (std::vector<int16_t>{1, -1, -1, 0}));
    EXPECT_EQ(w.counts, (std::vector<int32_t>{0, 1, 2}));  // c0 consumed, c3 excluded
    // Copies to compare with, since pushing an excluded event must change nothing, not even the
    // marks of its causes.
    const auto marks = w.event_marks;
    const auto counts = w.counts;
    w.push_events(&f.e[2], &f.e[2] + 1);  // already excluded
    w.close_past();
    EXPECT_EQ(w.event_marks, marks);
    EXPECT_EQ(w.counts, counts);
}

TEST(ConfigurationWalker, RetractingALevelKeepsTheLowerLevels)
{
    SmallPrefix f;
    ConfigurationWalker w(f.prefix);
    w.push_events(&f.e[0], &f.e[0] + 1);
    w.close_past();
    const auto events = w.event_marks;
    const auto conditions = w.condition_marks;
    const auto counts = w.counts;

    ASSERT_TRUE(w.open_level());
    EXPECT_EQ(w.level(), 2u);
    // Including e3 consumes c1, so the count of r falls from 2 to 1, while c4, which it produces,
    // is still counted.
    w.push_events(&f.e[3], &f.e[3] + 1);  // concurrent with e0
    w.push_events(&f.e[0], &f.e[0] + 1);  // included at level 1: untouched
    w.close_past();
    EXPECT_EQ(w.event_marks[3], 2);
    EXPECT_EQ(w.event_marks[0], 1);
    EXPECT_EQ(w.counts[2], 1);

    w.push_events(&f.e[3], &f.e[3] + 1);
    w.push_events(&f.e[0], &f.e[0] + 1);
    // Marks are withdrawn while level 2 is still the current one. e0 was pushed as well, but its
    // mark belongs to level 1 and has to survive.
    w.retract_marks();
    w.close_level();
    EXPECT_EQ(w.level(), 1u);
    EXPECT_EQ(w.event_marks, events);
    EXPECT_EQ(w.condition_marks, conditions);
    EXPECT_EQ(w.counts, counts);
}

TEST(ConfigurationWalker, ResetCountsNewConditionsAndClearsMarks)
{
    SmallPrefix f;
    ConfigurationWalker w(f.prefix);
    w.push_events(&f.e[0], &f.e[0] + 1);
    w.close_past();
    w.open_level();
    StgPlace* q = f.prefix.places[1];
    // Adds a fifth event and two conditions on q, which makes seven conditions and raises the
    // count of q from 2 to 4. The walker was built for the smaller prefix, so reset has to resize
    // its tables as well as zero them.
    fixture::add_stg_event(f.prefix, f.prefix.transitions[0], {f.e[3]->postset[0]}, {q, q});
    w.reset();
    EXPECT_EQ(w.level(), 1u);
    EXPECT_EQ(w.base_counts, (std::vector<int32_t>{1, 4, 2}));
    EXPECT_EQ(w.counts, w.base_counts);
    EXPECT_EQ(w.event_marks, std::vector<int16_t>(5, 0));
    EXPECT_EQ(w.condition_marks, std::vector<int16_t>(7, 0));
}

// Run apart: the error raises the process's exit status.
TEST(ConfigurationWalkerDeathTest, LevelIsGuardedAtTheMarkRange)
{
    SmallPrefix f;
    // Marks are 16-bit, so 32767 is the last level whose mark fits. Starting at level 1, the loop
    // opens 32766 more; the next attempt must fail, leave the level unchanged and raise the status
    // to 2, after which marking at the last level still works. Exit codes 10 to 13 tell which step
    // failed.
    EXPECT_EXIT(
        {
            ConfigurationWalker w(f.prefix);
            for (uint32_t i = 1; i < ConfigurationWalker::kMaxLevel; ++i)
                if (!w.open_level())
                    std::exit(10);
            if (w.level() != 32767u)
                std::exit(11);
            if (w.open_level() || w.level() != 32767u || raise_exit_status(0) != 2)
                std::exit(12);
            w.push_events(&f.e[0], &f.e[0] + 1);
            w.close_past();
            std::exit(w.event_marks[0] == 32767 && w.event_marks[1] == -32767 ? 0 : 13);
        },
        testing::ExitedWithCode(0),
        "\nError: configuration walker: more than 32767 nested levels\n");
}

}  // namespace
