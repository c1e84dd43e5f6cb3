/*
 * Builds a two-event prefix in memory and writes it as .g, .mci, plain PNML and gzip-compressed
 * PNML. The failure tests give the savers names that cannot be opened or written, and expect a
 * false result, a message on stderr and exit status 2. The round-trip tests load the saved files
 * again: the .g and .mci test compares file text and chosen fields, while the PNML test turns both
 * prefixes into text and demands equality.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "runtime/exit_status.h"
#include "formats/stg_savers.h"
#include "formats/g_writer.h"
#include "formats/mci_stg.h"
#include "formats/pnml_input.h"
#include "formats/pnml_writer.h"
#include "model/stg_check.h"
#include "formats/stderr_capture.h"
#include "model/prefix_records.h"
#include "driver/run_program.h"

namespace {

// a+ -> a- around two places, the first marked: a one-signal cycle.
std::unique_ptr<StgPrefix> cycle_prefix()
{
    auto prefix = std::make_unique<StgPrefix>();
    StgPrefix& p = *prefix;
    Signal* a = add_signal(p, "a", SIGNAL_OUTPUT);
    // Signals are sorted once they have been added; a test that adds another signal later has to
    // sort again.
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
    // The arcs close the cycle p0, a+, p1, a-, p0. With the token on p0, a+ is enabled first.
    connect_place_to_transition(p.places[0], p.transitions[0]);
    connect_stg_transition_to_place(p.transitions[0], p.places[1]);
    connect_place_to_transition(p.places[1], p.transitions[1]);
    connect_stg_transition_to_place(p.transitions[1], p.places[0]);
    StgCondition* previous = nullptr;
    // Unrolls the cycle once: i = 0, 1, 2 gives conditions on p0, p1, p0. From i = 1 on, an event
    // joins the previous condition to the new one, so e0 is a+ and e1 is a-. Event signs are not
    // assigned here.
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
    // After e1 the token is back on p0, which is the initial marking, so e1 is a cut-off that
    // corresponds to the initial state and not to another event.
    p.events[1]->cutoff.set_state(CUTOFF_INITIAL);
    return prefix;
}

// 0: .g, 1: .mci, 2: PNML, 3: gzip-compressed PNML.
constexpr int kSaverKinds = 4;
// Kind 3 appends ".gz" itself, so callers pass the name without it. Kinds 2 and 3 share one saver,
// which is told to compress by the file name alone.
bool save(const StgPrefix& prefix, int kind, const std::string& name)
{
    switch (kind) {
        case 0:
            return save_stg_as_g(prefix, name);
        case 1:
            return save_stg_as_mci(prefix, name);
        default:
            return save_stg_prefix_as_pnml(prefix, kind == 3 ? name + ".gz" : name);
    }
}

// Names come in stored order with a blank before each, so two arrays with the same nodes in a
// different order give different texts.
template <class Node>
std::string node_names(const NodeArray<Node>& nodes)
{
    std::string text;
    for (const Node* n : nodes)
        text += " " + n->name;
    return text;
}

template <class Node>
std::string node_indices(const NodeArray<Node>& nodes)
{
    std::string text;
    for (const Node* n : nodes)
        text += " " + std::to_string(n->index);
    return text;
}

// Everything a loaded prefix holds, as text: equal texts, equal prefixes.
std::string prefix_text(const StgPrefix& p)
{
    // Enumerations are written as numbers and nodes in array order, so a changed order counts as a
    // difference too. A condition with no producer shows "-", which cannot be mistaken for event
    // 0.
    std::string text;
    for (const Signal* s : p.signals)
        text += "signal " + s->name + " " + std::to_string(s->kind) + " " +
                std::to_string(s->initial_value) + "\n";
    for (const StgPlace* place : p.places)
        text += "place " + place->name + " " + std::to_string(place->tokens) + " <" +
                node_names(place->preset) + " >" + node_names(place->postset) + "\n";
    for (const StgTransition* t : p.transitions)
        text += "transition " + t->name + " " + t->signal->name + " " + std::to_string(t->sign) +
                " <" + node_names(t->preset) + " >" + node_names(t->postset) + "\n";
    for (const StgCondition* c : p.conditions)
        text += "condition " + c->place->name + " " +
                (c->producer ? std::to_string(c->producer->index) : "-") + " >" +
                node_indices(c->consumers) + "\n";
    for (const StgEvent* e : p.events) {
        text += "event " + e->transition->name + " " + std::to_string(e->sign) + " <" +
                node_indices(e->preset) + " >" + node_indices(e->postset) + " cut-off " +
                std::to_string(e->cutoff.state());
        // Correspondents are part of the text, because the cut-off state alone would not tell
        // which events a cut-off points to.
        for (const StgEvent* f : cutoff_correspondents(e->cutoff))
            text += " " + std::to_string(f->index);
        text += "\n";
    }
    return text;
}

}  // namespace

// Names that cannot be opened for output: a missing folder, and symbolic
// links in the file's place, which are never written through.
TEST(StgSavers, UnopenableFileIsAnError)
{
    auto prefix = cycle_prefix();
    ScratchDir dir("kx_savers");
    const std::string target = dir.path + "/target", dangling_target = dir.path + "/absent";
    std::ofstream(target) << "keep";
    // Each kind of link exists with and without ".gz", since the compressed saver opens a
    // different name. One link leads to an existing file and the other to a path where nothing
    // exists.
    ASSERT_EQ(symlink(target.c_str(), (dir.path + "/link").c_str()), 0);
    ASSERT_EQ(symlink(dangling_target.c_str(), (dir.path + "/dangling").c_str()), 0);
    ASSERT_EQ(symlink(target.c_str(), (dir.path + "/link.gz").c_str()), 0);
    ASSERT_EQ(symlink(dangling_target.c_str(), (dir.path + "/dangling.gz").c_str()), 0);
    for (const char* name : {"nodir/x", "link", "dangling"}) {
        for (int kind = 0; kind < kSaverKinds; ++kind) {
            // The missing folder is a path relative to the working directory, while the links live
            // in the scratch folder. After this, file is the exact name the error message must
            // show.
            std::string file = name[0] == 'n' ? std::string(name) : dir.path + "/" + name;
            if (kind == 3)
                file += ".gz";
            g_exit_status = 0;
            bool ok = true;
            std::string err = capture_stderr([&] {
                // save() adds ".gz" for kind 3, so the three characters are cut off here:
                // "link.gz" is passed as "link" and opened as "link.gz" again.
                ok = save(*prefix, kind, kind == 3 ? file.substr(0, file.size() - 3) : file);
            });
            EXPECT_FALSE(ok) << name << " " << kind;
            EXPECT_NE(err.find("\nError: cannot open \"" + file + "\" for output\n"),
                      std::string::npos)
                << name << " " << kind << ": " << err;
            EXPECT_EQ(g_exit_status, 2);
        }
    }
    // An error message is not enough: the linked file must keep its content, and no file may have
    // been created at the end of the dangling link.
    EXPECT_EQ(read_file(target), "keep");
    EXPECT_FALSE(std::filesystem::exists(dangling_target));
}

// A device that takes no bytes: the failed write is an error, not a success.
TEST(StgSavers, FailedWriteIsAnError)
{
    // The device exists on Linux and fails writes as a full disk would; elsewhere the test is
    // skipped.
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    auto prefix = cycle_prefix();
    // Kind 3 is left out because its added suffix would name "/dev/full.gz", not the device.
    // Output this short may stay in a buffer until it is flushed or closed, so the savers have to
    // notice errors at that point too.
    for (int kind = 0; kind < 3; ++kind) {
        g_exit_status = 0;
        bool ok = true;
        std::string err = capture_stderr([&] { ok = save(*prefix, kind, "/dev/full"); });
        EXPECT_FALSE(ok) << kind;
        EXPECT_NE(err.find("\nError: cannot write a file\n"), std::string::npos)
            << kind << ": " << err;
        EXPECT_EQ(g_exit_status, 2);
    }
}

TEST(StgSavers, SavedFilesReadBack)
{
    auto prefix = cycle_prefix();
    // The process id keeps test processes that run at the same time from sharing files.
    std::string base = testing::TempDir() + "kx_saver_" + std::to_string(getpid());
    // An existing longer file is truncated, not overwritten in part.
    std::ofstream(base + ".g") << std::string(200, '#');
    ASSERT_TRUE(save_stg_as_g(*prefix, base + ".g"));
    // No place is named in this text: p1 becomes the direct arc from a+ to a-, and the marked p0
    // is written as the pair <a-,a+> between its producer and its consumer.
    EXPECT_EQ(read_file(base + ".g"),
              "\n.outputs a\n\n.graph\na+ a-\na- a+\n\n.marking { <a-,a+> }\n.end\n");

    bool ok = false;
    capture_stderr([&] { ok = save_stg_as_mci(*prefix, base + ".mci"); });
    ASSERT_TRUE(ok);
    // The loader reads from an open file that the test closes itself; the name "x.mci" is passed
    // separately and need not match the real path. The returned prefix is owned by back.
    FILE* f = fopen((base + ".mci").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::unique_ptr<StgPrefix> back;
    capture_stderr([&] { back.reset(load_mci_stg(f, "x.mci")); });
    fclose(f);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->events.size(), 2u);
    EXPECT_EQ(back->events[1]->cutoff.state(), CUTOFF_INITIAL);
    EXPECT_EQ(back->signals[0]->kind, SIGNAL_OUTPUT);
    // cycle_prefix leaves event signs unassigned, so these have to come out of saving and loading.
    EXPECT_EQ(back->events[0]->sign, SIGN_PLUS);
    EXPECT_EQ(back->events[1]->sign, SIGN_MINUS);
    // The loaded prefix's net writes the same .g text.
    ASSERT_TRUE(save_stg_as_g(*back, base + "2.g"));
    EXPECT_EQ(read_file(base + "2.g"), read_file(base + ".g"));
    std::remove((base + ".g").c_str());
    std::remove((base + "2.g").c_str());
    std::remove((base + ".mci").c_str());
}

// The PNML writer's document, read back by the loader of the STG modes,
// gives the same prefix: the net with its marking, signals, signs and
// every arc, the conditions, events and every kind of cut-off mark; names
// that XML must escape survive, and the file is read without warnings.
TEST(StgSavers, PnmlPrefixReadsBackUnchanged)
{
    auto prefix = cycle_prefix();
    StgPrefix& p = *prefix;
    // Holds all five characters for which XML has predefined entities.
    p.places[1]->name = "p<&>\"'1";
    Signal* b = add_signal(p, "b&c", SIGNAL_INPUT);
    b->initial_value = VALUE_1;
    // The new signal was added after the sort in cycle_prefix, so the signals are sorted again
    // before they are used.
    p.sort_signals();
    // A dead transition of b: arcs in the net, no events.
    auto* t = new StgTransition;
    t->name = "b&c-";
    t->signal = b;
    t->sign = SIGN_MINUS;
    add_transition(p, t);
    // Gives p1 a second consumer and p0 a second producer, so the comparison covers places with
    // more than one arc on a side.
    connect_place_to_transition(p.places[1], t);
    connect_stg_transition_to_place(t, p.places[0]);
    g_exit_status = 0;
    // Run before any comparison, because it settles the event signs that cycle_prefix left open
    // and the loaded prefix is compared sign by sign. Its messages are of no interest here and are
    // dropped.
    capture_stderr([&] { ASSERT_TRUE(check_stg(p)); });
    ScratchDir dir("kx_pnml_saver");
    // The same event is marked anew on each pass. The single and several states carry
    // correspondents and need their own setters; e0 is the one event before e1, so it is given
    // twice to make a list of two.
    for (CutoffState state : {CUTOFF_INITIAL, CUTOFF_UNKNOWN, CUTOFF_SINGLE, CUTOFF_SEVERAL}) {
        if (state == CUTOFF_SINGLE)
            p.events[1]->cutoff.set_single(p.events[0]);
        else if (state == CUTOFF_SEVERAL)
            set_cutoff_correspondents(p.events[1]->cutoff,
                                      std::vector<StgEvent*>{p.events[0], p.events[0]});
        else
            p.events[1]->cutoff.set_state(state);
        for (const char* name : {"/x.pnml", "/x.pnml.gz"}) {
            const std::string file = dir.path + name;
            g_exit_status = 0;
            std::string err =
                capture_stderr([&] { ASSERT_TRUE(save_stg_prefix_as_pnml(p, file)); });
            EXPECT_EQ(err, "");
            LoadedInputPtr back;
            err = capture_stderr([&] { back = read_pnml_for_stg_modes(file); });
            // Stops before the dereference below and shows the loader's messages as the reason.
            ASSERT_TRUE(back) << err;
            EXPECT_EQ(err, "") << name;
            EXPECT_EQ(g_exit_status, 0);
            EXPECT_EQ(prefix_text(std::get<StgPrefix>(*back)), prefix_text(p)) << name;
        }
    }
    // The round trip would also pass if writer and reader agreed on a wrong escape, so the written
    // text is checked directly.
    EXPECT_TRUE(contains(pnml_prefix_text(p), "<text>p&lt;&amp;&gt;&quot;&apos;1</text>"));
}
