#include "resolve/candidate_insertions.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "../model/stg_fixture.h"
#include "formats/pnml_input.h"
#include "model/configuration.h"
#include "resolve/transformation_text.h"
#include "runtime/verbosity.h"

namespace {

using Texts = std::vector<std::string>;

Texts texts(const std::vector<SignalInsertion>& records)
{
    Texts out;
    for (const SignalInsertion& r : records)
        out.push_back(insertion_text(r));
    return out;
}

LoadedInputPtr load(const char* name)
{
    return read_pnml_for_stg_modes(std::string(KX_TEST_DATA_DIR) + "/" + name);
}

// Worked out by hand. csc4: a (input) a+ a- b+ b-; every place private,
// p0 marked and feeding the input a+; b- a cut-off against the initial
// configuration. cycle4: a (output) a+ b+ a- b-, b input.
TEST(CandidateInsertions, HandshakesAgainstHandLists)
{
    const struct {
        const char* file;
        uint32_t mode;
        Texts expected;
    } cases[] = {
        // Inputs get no BEFORE; every AFTER is redundant or feeds the input
        // a+ (b-|).
        {"code/csc4.pnml", 0, {"|b+", "|b-"}},
        {"code/csc4.pnml", 1, {"a+ -||-> b+", "a- -||-> b-", "|b+", "|b-"}},
        {"code/csc4.pnml", 2, {"a+ -||-> b+", "a- -||-> b-", "|b+", "|b-"}},
        // b-|: the new transition would be pending at the cut-off b- but
        // not at its correspondent, the empty configuration.
        {"pnml/cycle4.pnml", 0, {"|a+", "|a-"}},
        // a+ fires before a-: a- -||*-> a+ is marked, a+ -||-> a- is not.
        {"pnml/cycle4.pnml", 1, {"|a+", "a+ -||-> a-", "|a-", "a- -||*-> a+"}},
    };
    for (const auto& c : cases) {
        LoadedInputPtr input = load(c.file);
        ASSERT_TRUE(input);
        const StgPrefix& prefix = std::get<StgPrefix>(*input);
        EXPECT_EQ(texts(count_valid_insertions(prefix, c.mode)), c.expected)
            << c.file << " -p" << c.mode;
    }
}

TEST(CandidateInsertions, DumpsAtVerbosityFiveAndEight)
{
    LoadedInputPtr input = load("code/csc4.pnml");
    ASSERT_TRUE(input);
    const StgPrefix& prefix = std::get<StgPrefix>(*input);
    const uint32_t saved = g_verbosity;
    for (uint32_t level : {4u, 5u, 8u}) {
        g_verbosity = level;
        testing::internal::CaptureStderr();
        count_valid_insertions(prefix, 0);
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string count = "\nNumber of valid transition insertions: 2";
        const std::string list = "\nInsertions:\n0: |b+\n1: |b-";
        EXPECT_EQ(err, level >= 8 ? list + count : level >= 5 ? count : "") << level;
    }
    g_verbosity = saved;
}

// p0 (marked) -> t -> {p1, p2}; p1 -> x+ or z+; p2 -> y+. With t a dummy
// its whole-postset AFTER is not offered, with t an output it is; t|p2 is
// redundant (it is the BEFORE of y+); x+ and z+ share p1 and have no
// private preset place.
TEST(CandidateInsertions, DummyWholePostsetAndRedundantAfter)
{
    for (SignalKind kind : {SIGNAL_DUMMY, SIGNAL_OUTPUT}) {
        StgPrefix prefix;
        Signal* ts = add_signal(prefix, "t", kind);
        Signal* x = add_signal(prefix, "x", SIGNAL_OUTPUT);
        Signal* y = add_signal(prefix, "y", SIGNAL_OUTPUT);
        Signal* z = add_signal(prefix, "z", SIGNAL_OUTPUT);
        prefix.sort_signals();
        StgPlace* p0 = fixture::add_stg_place(prefix, "p0", 1);
        StgPlace* p1 = fixture::add_stg_place(prefix, "p1");
        StgPlace* p2 = fixture::add_stg_place(prefix, "p2");
        StgTransition* t = fixture::add_stg_transition(
            prefix, "t", ts, kind == SIGNAL_DUMMY ? SIGN_TOGGLE : SIGN_PLUS);
        StgTransition* xp = fixture::add_stg_transition(prefix, "x+", x, SIGN_PLUS);
        StgTransition* yp = fixture::add_stg_transition(prefix, "y+", y, SIGN_PLUS);
        StgTransition* zp = fixture::add_stg_transition(prefix, "z+", z, SIGN_PLUS);
        connect_place_to_transition(p0, t);
        connect_stg_transition_to_place(t, p1);
        connect_stg_transition_to_place(t, p2);
        connect_place_to_transition(p1, xp);
        connect_place_to_transition(p1, zp);
        connect_place_to_transition(p2, yp);
        sort_place_arcs(prefix);
        StgCondition* c0 = fixture::add_stg_condition(prefix, p0);
        StgEvent* e0 = fixture::add_stg_event(prefix, t, {c0}, {p1, p2});
        fixture::add_stg_event(prefix, xp, {e0->postset[0]}, {});
        fixture::add_stg_event(prefix, zp, {e0->postset[0]}, {});
        fixture::add_stg_event(prefix, yp, {e0->postset[1]}, {});
        const Texts expected =
            kind == SIGNAL_DUMMY ? Texts{"|t", "t|p1", "|y+"} : Texts{"|t", "t|p1", "t|", "|y+"};
        EXPECT_EQ(texts(count_valid_insertions(prefix, 0)), expected) << kind;
    }
}

TEST(CandidateInsertions, PendingAfterTransition)
{
    // cycle4: e0 a+, e1 b+, e2 a-, e3 b- (cut-off); p1 lies after a+.
    LoadedInputPtr input = load("pnml/cycle4.pnml");
    ASSERT_TRUE(input);
    StgPrefix& prefix = std::get<StgPrefix>(*input);
    StgTransition* a_plus = prefix.events[0]->transition;
    const std::vector<StgPlace*> after_a_plus(a_plus->postset.begin(), a_plus->postset.end());
    const struct {
        std::vector<uint32_t> events;
        bool pending;
    } cases[] = {
        {{}, false},      // a+ has not occurred
        {{0}, true},      // a+ fired, b+ has not consumed its output
        {{0, 1}, false},  // b+ consumed it
        {{0, 1, 2, 3}, false},
    };
    for (const auto& c : cases) {
        std::vector<StgEvent*> list;
        for (uint32_t i : c.events)
            list.push_back(prefix.events[i]);
        const EventClosure set = causal_closure(list);
        EXPECT_EQ(insertion_conflicts_with_events(a_plus, after_a_plus, list, set), c.pending)
            << c.events.size();
    }
    EXPECT_EQ(transition_occurrence_counts(prefix,
                                           {prefix.events[0], prefix.events[1], prefix.events[2]}),
              (std::vector<uint32_t>{1, 1, 1, 0}));
}

}  // namespace
