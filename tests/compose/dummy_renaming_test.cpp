/*
 * Checks that rename_dummies gives each dummy transition a signal of its own, named like the
 * transition, and leaves other signals and their transitions alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compose/dummy_renaming.h"
#include "compose_test_util.h"

namespace {

std::vector<std::string> signal_names(const StgNet& net)
{
    std::vector<std::string> names;
    for (const Signal* s : net.signals)
        names.push_back(s->name);
    return names;
}

TEST(DummyRenaming, EachDummyTransitionGetsItsOwnSignal)
{
    struct Case {
        std::string text;
        std::vector<std::string> signals;
        std::vector<std::string> transitions;
    } cases[] = {
        {".dummy d e\n.graph\np d d/1 e\n.end\n",
         {"dum1", "dum2", "dum3"},
         {"dum1", "dum2", "dum3"}},
        // Names of other signals are skipped; a place named dum1 is not.
        {".inputs dum2\n.dummy d\n.graph\ndum1 d d/1 d/2 dum2+\n.end\n",
         {"dum2", "dum1", "dum3", "dum4"},
         {"dum1", "dum3", "dum4", "dum2+"}},
        {".outputs x\n.dummy d\n.graph\np x+\n.end\n", {"x"}, {"x+"}},
    };
    // In the last case d has no transition, so no new signal takes its place and it disappears.
    for (const Case& c : cases) {
        auto net = parse_clean(c.text);
        ASSERT_NE(net, nullptr);
        rename_dummies(*net);
        EXPECT_EQ(signal_names(*net), c.signals) << c.text;
        std::vector<std::string> transitions;
        for (const StgTransition* t : net->transitions) {
            transitions.push_back(t->name);
            // Renaming replaces entries in the signal list, so each index must still lead back to
            // its own signal. The bound is tested first to keep a stale index from reading past
            // the end.
            EXPECT_EQ(t->signal->index < net->signals.size() &&
                          net->signals[t->signal->index] == t->signal,
                      true);
            if (t->signal->kind == SIGNAL_DUMMY) {
                EXPECT_EQ(t->signal->name, t->name);
                EXPECT_EQ(t->sign, SIGN_TOGGLE);
            }
        }
        EXPECT_EQ(transitions, c.transitions) << c.text;
    }
}

}  // namespace
