/*
 * Tests the checks run on an STG net, both by their return values and by the exact text they write
 * to the error stream. SmallNet gives a correct net of two places and one transition; a test
 * damages or extends it, runs the checks inside captured, and compares the messages. Structure
 * checks need every arc recorded at its place and at its transition, so most damage touches only
 * one of the two ends.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "runtime/exit_status.h"
#include "model/stg_net_checks.h"
#include "stg_fixture.h"

namespace {

using fixture::add_stg_place;
using fixture::add_stg_transition;

// Appends the signal straight to the list, so callers run sort_signals before they add
// transitions.
Signal* new_signal(StgNet& net, const std::string& name, SignalKind kind)
{
    Signal* s = new Signal(name, kind);
    net.signals.push_back(s);
    return s;
}

// Runs body and returns what it wrote to the error stream. The global exit status is set to zero
// first, so that no run starts with the status of an earlier one.
template <class Body>
std::string captured(Body body)
{
    g_exit_status = 0;
    testing::internal::CaptureStderr();
    body();
    return testing::internal::GetCapturedStderr();
}

// p -> t -> q, with q also feeding t when `loop` is set.
struct SmallNet {
    StgNet net;
    StgPlace* p;
    StgPlace* q;
    StgTransition* t;
    explicit SmallNet(bool loop = false)
    {
        Signal* a = new_signal(net, "a", SIGNAL_INPUT);
        net.sort_signals();
        p = add_stg_place(net, "p", 1);
        q = add_stg_place(net, "q");
        t = add_stg_transition(net, "a+", a, SIGN_PLUS);
        connect_place_to_transition(p, t);
        connect_stg_transition_to_place(t, q);
        if (loop)
            connect_place_to_transition(q, t);
    }
};

TEST(StgNetChecks, StructureViolationsAreErrors)
{
    struct Case {
        // Alters a correct net in place; an empty err means that the check must still pass.
        std::function<void(SmallNet&)> damage;
        std::string err;
    } cases[] = {
        {[](SmallNet&) {}, ""},
        {[](SmallNet& n) { n.q->index = 7; },
         "\nError: the net structure is inconsistent: place q is stored at position 1\n"},
        {[](SmallNet& n) { n.t->preset.append(n.q); },
         "\nError: the net structure is inconsistent: the arc between q and a+ is not recorded "
         "equally on both ends\n"},
        {[](SmallNet& n) {
             // A doubled arc is accepted as long as both ends count it twice.
             n.p->postset.append(n.t);
             n.t->preset.append(n.p);
         },
         ""},
        // Both ends list the arcs, in different orders.
        {[](SmallNet& n) {
             n.q->postset.append(n.t);
             n.t->preset.append(n.q);
             // The preset goes from p, q to q, p; the check compares how often an arc occurs, not
             // where it stands.
             std::swap(n.t->preset.items[0], n.t->preset.items[1]);
         },
         ""},
        {[](SmallNet& n) {
             // Static because the check follows this pointer after the lambda has returned.
             static StgTransition stranger;
             n.p->postset.append(&stranger);
         },
         "\nError: the net structure is inconsistent: an arc of place p leaves the net\n"},
        {[](SmallNet& n) { n.t->index = 3; },
         "\nError: the net structure is inconsistent: transition a+ is stored at position 0\n"},
        {[](SmallNet& n) {
             static StgPlace stranger;
             n.t->postset.append(&stranger);
         },
         "\nError: the net structure is inconsistent: an arc of transition a+ leaves the net\n"},
        // A stranger at both ends of the arc lists, equally often.
        {[](SmallNet& n) {
             static StgPlace stranger;
             // Index 1 is also q's, so an index within range does not prove membership; the
             // address has to match too.
             stranger.index = 1;
             n.t->postset.items[0] = &stranger;
         },
         "\nError: the net structure is inconsistent: an arc of transition a+ leaves the net\n"},
    };
    for (const Case& c : cases) {
        SmallNet n;
        c.damage(n);
        SCOPED_TRACE(c.err);
        bool ok = true;
        std::string err = captured([&] { ok = check_net_structure(n.net); });
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(ok, c.err.empty());
    }
}

TEST(StgNetChecks, ArcsMovedBetweenPlacesAreFound)
{
    // The same number of arcs at each transition, from other places: which
    // arc is named depends on the search, but the check fails.
    SmallNet n;
    // Now p lists two arcs to a+ while a+ lists one from p and one from q: two at each end, but
    // neither place agrees.
    n.p->postset.append(n.t);
    n.t->preset.append(n.q);
    bool ok = true;
    std::string err = captured([&] { ok = check_net_structure(n.net); });
    EXPECT_FALSE(ok);
    EXPECT_NE(err.find("is not recorded equally on both ends"), std::string::npos) << err;
}

TEST(StgNetChecks, MarkingAndArcChecks)
{
    // Here a+ consumes p and q and gives back q. With the places added below, p and r hold more
    // than one token, r and s have no arcs, and s alone is unmarked without a producer: p is
    // spared by its tokens, q by its producer.
    SmallNet n(true);
    n.p->tokens = 2;
    add_stg_place(n.net, "r", 3);
    add_stg_place(n.net, "s");
    bool safe = true, presets = true;
    std::string err = captured([&] {
        safe = check_initial_marking_safe(n.net.places);
        presets = check_empty_presets(n.net.transitions);
        check_empty_postsets(n.net.transitions);
        check_unbounded_transitions(n.net.transitions);
        check_isolated_places(n.net.places);
        check_unmarked_sourceless_places(n.net.places);
    });
    EXPECT_FALSE(safe);
    EXPECT_TRUE(presets);
    EXPECT_EQ(err,
              "\nError: the initial marking is not safe: place(s) p, r\n"
              "\nWarning: the net contains 2 isolated place(s): r, s\n"
              "\nWarning: the net contains 1 unmarked place(s) with no producing arcs: s\n");

    // a+ consumes q and p and gives back only q: no unboundedness warning;
    // with p also given back, *T=T*.
    connect_stg_transition_to_place(n.t, n.p);
    // Preset and postset now hold the same two places, in different orders, hence the reported
    // size of 2.
    err = captured([&] { check_unbounded_transitions(n.net.transitions); });
    EXPECT_EQ(err, "\nWarning: *T=T* for transition a+; |*T|=2\n");
}

TEST(StgNetChecks, EmptyPresetsAndPostsets)
{
    // No places at all, so both transitions appear in both messages; the empty presets are an
    // error and make the check fail, the empty postsets only give a warning.
    StgNet net;
    Signal* a = new_signal(net, "a", SIGNAL_INPUT);
    net.sort_signals();
    add_stg_transition(net, "a+", a, SIGN_PLUS);
    add_stg_transition(net, "a-", a, SIGN_MINUS);
    bool presets = true;
    std::string err = captured([&] {
        presets = check_empty_presets(net.transitions);
        check_empty_postsets(net.transitions);
    });
    EXPECT_FALSE(presets);
    EXPECT_EQ(err,
              "\nError: the net contains 2 transition(s) with empty preset: a+, a-\n"
              "\nWarning: the net contains 2 transition(s) with empty postset: a+, a-\n");
}

}  // namespace
