/*
 * Tests the helpers that walk from transition to transition through places, looking past dummies
 * to the transitions of real signals, and those that group transitions by signal. TransitionNet
 * builds one net with a cycle, a chain of dummies and some unconnected transitions, and the tests
 * name its transitions through a map. Expected lists are written as names, so results are turned
 * into names before they are compared, and their order is checked along with their contents.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "model/stg_transition_utils.h"
#include "stg_fixture.h"

namespace {

// Signals i (input), o (output), x (internal), y (output, no transitions),
// d (dummy). `link(t, u)` adds a place from t to u.
struct TransitionNet {
    StgNet net;
    std::map<std::string, StgTransition*> t;
    TransitionNet()
    {
        Signal* i = add_signal(net, "i", SIGNAL_INPUT);
        Signal* o = add_signal(net, "o", SIGNAL_OUTPUT);
        Signal* x = add_signal(net, "x", SIGNAL_INTERNAL);
        add_signal(net, "y", SIGNAL_OUTPUT);
        Signal* d = add_signal(net, "d", SIGNAL_DUMMY);
        net.sort_signals();  // i, o, y, x, d
        // This order sets the transitions' positions, from o+ at 0 to i+ at 8, and the neighbour
        // lists expected below follow it.
        const std::pair<const char*, Signal*> names[] = {{"o+", o},  {"i-", i},  {"d", d},
                                                         {"d/1", d}, {"x+", x},  {"o-", o},
                                                         {"d/2", d}, {"d/3", d}, {"i+", i}};
        for (const auto& [name, signal] : names)
            t[name] = fixture::add_stg_transition(
                net, name, signal,
                signal == d ? SIGN_TOGGLE : (name[1] == '+' ? SIGN_PLUS : SIGN_MINUS));
        // The arcs form the cycle o+, d, d/3, i+, o+, with i- entering through d/1 and o- leaving
        // from d. x+ and d/2 get no arcs and serve as the cases without neighbours.
        link("o+", "d");
        link("d/1", "d");
        link("i-", "d/1");
        link("d", "o-");
        link("d", "d/3");
        link("d/3", "i+");
        link("i+", "o+");
        sort_place_arcs(net);
    }
    // Both names must already be in the map, since looking up an unknown one would insert a null
    // transition.
    void link(const char* from, const char* to)
    {
        StgPlace* p = fixture::add_stg_place(net, std::string(from) + ">" + to);
        connect_stg_transition_to_place(t[from], p);
        connect_place_to_transition(p, t[to]);
    }
    TransitionList list(std::initializer_list<const char*> names)
    {
        TransitionList out;
        for (const char* n : names)
            out.push_back(t[n]);
        return out;
    }
};

std::vector<std::string> names(const TransitionList& list)
{
    std::vector<std::string> out;
    for (const StgTransition* t : list)
        out.push_back(t->name);
    return out;
}

using Names = std::vector<std::string>;

TEST(StgTransitions, DummyReplacementAndClosure)
{
    TransitionNet f;
    const struct {
        // Works on the list in place. Replacing d by its predecessors finds o+ and d/1; d/1 is a
        // dummy too and gives way to i-, so the result is o+, i-. A transition reached twice is
        // listed once, as o+ is in the third case. add_dummy_predecessors leaves only the dummies
        // found: from i+ it goes back over d/3 and d to d/1, and stops at o+.
        void (*operation)(TransitionList&);
        std::vector<const char*> input;
        Names expected;
    } cases[] = {
        {replace_dummy_transitions_by_predecessors, {"d"}, {"o+", "i-"}},
        {replace_dummy_transitions_by_predecessors, {"d/2"}, {}},  // no predecessors: dropped
        {replace_dummy_transitions_by_predecessors, {"o-", "d", "o+"}, {"o+", "i-", "o-"}},
        {replace_dummy_transitions_by_successors, {"d/1"}, {"o-", "i+"}},
        {replace_dummy_transitions_by_successors, {"x+", "d/3"}, {"x+", "i+"}},
        {add_dummy_predecessors, {"o-"}, {"d", "d/1"}},
        {add_dummy_predecessors, {"x+", "o+"}, {}},
        {add_dummy_predecessors, {"i+"}, {"d", "d/1", "d/3"}},
    };
    for (const auto& c : cases) {
        TransitionList list;
        for (const char* n : c.input)
            list.push_back(f.t[n]);
        c.operation(list);
        EXPECT_EQ(names(list), c.expected) << c.input[0];
    }
}

TEST(StgTransitions, PredecessorsAreSortedWithoutRepetitions)
{
    TransitionNet f;
    // Two places now join the same pair, yet o+ must appear once on either side.
    f.link("o+", "d");  // a second place between o+ and d
    EXPECT_EQ(names(transition_predecessors(f.t["d"])), (Names{"o+", "d/1"}));
    EXPECT_TRUE(transition_predecessors(f.t["x+"]).empty());
    EXPECT_EQ(names(transition_successors(f.t["d"])), (Names{"o-", "d/3"}));
    EXPECT_EQ(names(transition_successors(f.t["o+"])), (Names{"d"}));
    EXPECT_TRUE(transition_successors(f.t["o-"]).empty());
}

TEST(StgTransitions, InputThroughDummies)
{
    TransitionNet f;
    // d counts because d/3 leads it to i+, and d/1 because it leads to d; d/2 has no successors,
    // and o- is neither an input nor a dummy.
    const std::pair<const char*, bool> cases[] = {{"i-", true},  {"o-", false},  {"d", true},
                                                  {"d/1", true}, {"d/2", false}, {"d/3", true}};
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(is_input_or_dummy_to_input(f.t[name]), expected) << name;
    // One matching transition is enough; an empty list gives false.
    EXPECT_TRUE(leads_to_input_via_dummies(f.list({"o-", "i-"})));
    EXPECT_FALSE(leads_to_input_via_dummies(f.list({"o-", "x+"})));
    EXPECT_FALSE(leads_to_input_via_dummies(f.list({})));
}

TEST(StgTransitions, BySignalAndSignalLists)
{
    TransitionNet f;
    // The result is indexed by signal position, so y keeps an empty slot; without dummies the slot
    // of d is absent altogether.
    const auto without = transitions_by_signal(f.net, false);
    ASSERT_EQ(without.size(), 4u);  // i, o, y, x
    EXPECT_EQ(names(without[0]), (Names{"i-", "i+"}));
    EXPECT_EQ(names(without[1]), (Names{"o+", "o-"}));
    EXPECT_TRUE(without[2].empty());
    const auto with = transitions_by_signal(f.net, true);
    ASSERT_EQ(with.size(), 5u);
    EXPECT_EQ(names(with[4]), (Names{"d", "d/1", "d/2", "d/3"}));

    std::vector<Signal*> signals;
    // One signal per transition, in list order and with repeats: d, o, d, i, o.
    signals_of_transitions(f.list({"d", "o+", "d/1", "i+", "o-"}), signals);
    ASSERT_EQ(signals.size(), 5u);
    // Returns the new end, as std::remove does, so the caller still has to erase the tail.
    auto end = remove_dummy_signals(signals.begin(), signals.end());
    signals.erase(end, signals.end());
    std::vector<std::string> kept;
    for (const Signal* s : signals)
        kept.push_back(s->name);
    EXPECT_EQ(kept, (Names{"o", "i", "o"}));
}

TEST(StgTransitions, TriggerSignals)
{
    TransitionNet f;
    const auto triggers = trigger_signals(f.net);
    std::map<std::string, Names> got;
    // Copied under names because the result is keyed by signal pointers.
    for (const auto& [signal, list] : triggers)
        for (const Signal* s : list)
            got[signal->name].push_back(s->name);
    // The loop above makes no entry for a signal with an empty list; the lookup here creates one,
    // so that x is compared too.
    for (const auto& [signal, list] : triggers)
        if (list.empty())
            got[signal->name];
    // o+ <- i+; o- <- d <- {o+, d/1 <- i-}: o is triggered by i and itself.
    EXPECT_EQ(got, (std::map<std::string, Names>{{"o", {"i", "o"}}, {"x", {}}}));
    EXPECT_EQ(triggers.count(f.net.signals[2]), 0u);  // y has no transitions
}

}  // namespace
