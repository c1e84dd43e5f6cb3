/*
 * Builds a chain of three conditions and two events, damages it in one way per case and compares
 * the exact text that the checks write to stderr. Chain supplies the net, and capture_stderr runs
 * a check and returns its output. Structure and order errors come with a false result, while the
 * place and transition checks are judged by their text alone. A fresh Chain is built for each
 * damage, so no case sees the changes of another.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/exit_status.h"
#include "model/net_checks.h"

namespace {

template <class Body>
std::string capture_stderr(Body body)
{
    // The status is global, so it is put back to 0 to keep a value left by an earlier body out of
    // this run.
    g_exit_status = 0;
    testing::internal::CaptureStderr();
    body();
    return testing::internal::GetCapturedStderr();
}

// c0 -> e0 -> c1 -> e1 -> c2, over a one-place net.
struct Chain {
    PnPrefix prefix;
    Condition* c[3];
    Event* e[2];
    Chain()
    {
        Place* p = new Place;
        add_place(prefix, p);
        Transition* t = new Transition;
        add_transition(prefix, t);
        // Adding in array order makes c[i] and e[i] carry index i, the number the messages print.
        for (Condition*& x : c) {
            x = new Condition;
            x->place = p;
            add_condition(prefix, x);
        }
        for (Event*& x : e) {
            x = new Event;
            x->transition = t;
            add_event(prefix, x);
        }
        connect_condition_to_event(c[0], e[0]);
        connect_event_to_condition(e[0], c[1]);
        connect_condition_to_event(c[1], e[1]);
        connect_event_to_condition(e[1], c[2]);
    }
};

}  // namespace

TEST(NetChecks, SoundChainPassesSilently)
{
    Chain chain;
    std::string err = capture_stderr([&] { EXPECT_TRUE(run_net_checks(chain.prefix)); });
    EXPECT_EQ(err, "");
}

TEST(NetChecks, StructureFaultsAreNamed)
{
    struct Case {
        void (*spoil)(Chain&);
        const char* message;
    } cases[] = {
        // e1 lists c1 in its postset too, but c1's producer stays e0.
        {[](Chain& ch) { ch.e[1]->postset.append(ch.c[1]); },
         "the net structure is inconsistent: the arc between c1 and e1 is recorded at one end only"},
        // e0 lists c0 twice in its preset.
        {[](Chain& ch) { ch.e[0]->preset.append(ch.c[0]); },
         "the net structure is inconsistent: the arc between c0 and e0 is recorded twice"},
        {[](Chain& ch) { ch.c[2]->index = 7; },
         "the net structure is inconsistent: condition c7 is stored at position 2"},
        {[](Chain& ch) { ch.c[0]->consumers.clear(); },
         "the net structure is inconsistent: the arc between c0 and e0 is recorded at one end only"},
    };
    for (const Case& c : cases) {
        Chain chain;
        c.spoil(chain);
        std::string err = capture_stderr([&] { EXPECT_FALSE(check_structure(chain.prefix)); });
        EXPECT_EQ(err, std::string("\nError: ") + c.message + "\n");
        // Undoes the third case before the chain is destroyed; in the other cases the index is 2
        // already.
        chain.c[2]->index = 2;
    }
}

TEST(NetChecks, OrderOfPrefixes)
{
    {
        // c2 without producer after the produced c1.
        Chain chain;
        // Both ends of the arc e1 -> c2 go, which leaves c2 a proper initial condition that merely
        // stands too late.
        chain.e[1]->postset.clear();
        chain.c[2]->producer = nullptr;
        std::string err = capture_stderr([&] { EXPECT_FALSE(check_prefix_order(chain.prefix)); });
        EXPECT_EQ(err, "\nError: initial condition c2 follows non-initial condition c1\n");
    }
    {
        // A self-loop: e1 consumes the condition it produces.
        Chain chain;
        // The producer must come strictly before the consumer: here both are e1, and 1 < 1 fails.
        connect_condition_to_event(chain.c[2], chain.e[1]);
        std::string err = capture_stderr([&] { EXPECT_FALSE(check_prefix_order(chain.prefix)); });
        EXPECT_EQ(err, "\nError: event e1 consumes condition c2, produced by the later event e1\n");
    }
}

TEST(NetChecks, UnmarkedSourcelessPrefixCondition)
{
    // c2 is produced by e1 and consumed by e1 only: the token can never come.
    Chain chain;
    connect_condition_to_event(chain.c[2], chain.e[1]);
    std::string err = capture_stderr([&] { check_unmarked_sourceless_places(chain.prefix); });
    EXPECT_EQ(err, "\nWarning: the net contains 1 unmarked place(s) with no producing arcs: c2\n");
    err = capture_stderr([&] { check_unbounded_transitions(chain.prefix); });
    EXPECT_EQ(err, "");
    // An initial condition nothing consumes is isolated.
    Chain other;
    Condition* lone = new Condition;
    // Inserting directly at the front bypasses add_condition, so the indices are renumbered below;
    // lone becomes c0 and the old c0 becomes c1.
    other.prefix.conditions.insert(other.prefix.conditions.begin(), lone);
    for (uint32_t i = 0; i < other.prefix.conditions.size(); ++i)
        other.prefix.conditions[i]->index = i;
    err = capture_stderr([&] { check_isolated_places(other.prefix); });
    EXPECT_EQ(err, "\nWarning: the net contains 1 isolated place(s): c0\n");
}
