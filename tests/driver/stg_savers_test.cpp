/*
 * Builds a small STG prefix in memory and checks the two savers on it, one for .g text and one for
 * .mci. Both tests start from the same hand-built prefix. One passes paths in a missing directory
 * and checks the result, the message and the exit status; the other saves, compares the .g text,
 * loads the .mci back and saves that net as .g again, so that a loss in either direction shows up
 * as a difference.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "runtime/exit_status.h"
#include "formats/stg_savers.h"
#include "formats/g_writer.h"
#include "formats/mci_stg.h"
#include "formats/stderr_capture.h"
#include "model/prefix_records.h"
#include "run_program.h"

namespace {

// a+ -> a- around two places, the first marked: a one-signal cycle.
std::unique_ptr<StgPrefix> cycle_prefix()
{
    auto prefix = std::make_unique<StgPrefix>();
    StgPrefix& p = *prefix;
    Signal* a = add_signal(p, "a", SIGNAL_OUTPUT);
    p.sort_signals();
    for (const char* n : {"p0", "p1"}) {
        auto* place = new StgPlace;
        place->name = n;
        add_place(p, place);
    }
    p.places[0]->tokens = 1;
    for (const char* n : {"a+", "a-"}) {
        auto* t = new StgTransition;
        t->name = n;
        t->signal = a;
        t->sign = n[1] == '+' ? SIGN_PLUS : SIGN_MINUS;
        add_transition(p, t);
    }
    // The arcs close the ring p0, a+, p1, a-, p0, so each place has one producer and one consumer.
    connect_place_to_transition(p.places[0], p.transitions[0]);
    connect_stg_transition_to_place(p.transitions[0], p.places[1]);
    connect_place_to_transition(p.places[1], p.transitions[1]);
    connect_stg_transition_to_place(p.transitions[1], p.places[0]);
    StgCondition* previous = nullptr;
    // Unrolls the ring once into a chain: i = 0 gives a condition of p0, i = 1 adds event a+ and a
    // condition of p1, i = 2 adds event a- and a second condition of p0 (2 % 2 = 0).
    for (uint32_t i = 0; i < 3; ++i) {
        auto* c = new StgCondition;
        c->place = p.places[i % 2];
        add_condition(p, c);
        if (previous) {
            auto* e = new StgEvent;
            e->transition = p.transitions[i - 1];
            add_event(p, e);
            connect_condition_to_event(previous, e);
            connect_event_to_condition(e, c);
        }
        previous = c;
    }
    // After a- the token is back on p0, which is the initial marking, so this event ends the
    // prefix.
    p.events[1]->cutoff.set_state(CUTOFF_INITIAL);
    return prefix;
}

}  // namespace

TEST(StgSavers, UnopenableFileIsAnError)
{
    auto prefix = cycle_prefix();
    for (int kind = 0; kind < 2; ++kind) {
        bool ok = true;
        std::string err = capture_stderr([&] {
            ok = kind == 0 ? save_stg_as_g(*prefix, "nodir/x.g") : save_stg_as_mci(*prefix, "nodir/x.mci");
        });
        EXPECT_FALSE(ok);
        EXPECT_EQ(err, std::string("\nError: cannot open \"nodir/x.") + (kind == 0 ? "g" : "mci") +
                           "\" for output\n");
        EXPECT_EQ(g_exit_status, 2);
    }
}

TEST(StgSavers, SavedFilesReadBack)
{
    auto prefix = cycle_prefix();
    std::string base = testing::TempDir() + "kx_saver_" + std::to_string(getpid());
    ASSERT_TRUE(save_stg_as_g(*prefix, base + ".g"));
    // Neither place appears by name: p0, which holds the token, is written as the arc <a-,a+>.
    EXPECT_EQ(read_file(base + ".g"), "\n.outputs a\n\n.graph\na+ a-\na- a+\n\n.marking { <a-,a+> }\n.end\n");

    bool ok = false;
    capture_stderr([&] { ok = save_stg_as_mci(*prefix, base + ".mci"); });
    ASSERT_TRUE(ok);
    FILE* f = fopen((base + ".mci").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::unique_ptr<StgPrefix> back;
    capture_stderr([&] { back.reset(load_mci_stg(f, "x.mci")); });
    fclose(f);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->events.size(), 2u);
    EXPECT_EQ(back->events[1]->cutoff.state(), CUTOFF_INITIAL);
    EXPECT_EQ(back->signals[0]->kind, SIGNAL_OUTPUT);
    // The fixture sets signs on its transitions only; here they are expected on the loaded events.
    EXPECT_EQ(back->events[0]->sign, SIGN_PLUS);
    EXPECT_EQ(back->events[1]->sign, SIGN_MINUS);
    // The loaded prefix's net writes the same .g text.
    ASSERT_TRUE(save_stg_as_g(*back, base + "2.g"));
    EXPECT_EQ(read_file(base + "2.g"), read_file(base + ".g"));
    std::remove((base + ".g").c_str());
    std::remove((base + "2.g").c_str());
    std::remove((base + ".mci").c_str());
}
