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
    connect_place_to_transition(p.places[0], p.transitions[0]);
    connect_stg_transition_to_place(p.transitions[0], p.places[1]);
    connect_place_to_transition(p.places[1], p.transitions[1]);
    connect_stg_transition_to_place(p.transitions[1], p.places[0]);
    StgCondition* previous = nullptr;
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
    p.events[1]->cutoff.set_state(CUTOFF_INITIAL);
    return prefix;
}

bool save(const StgPrefix& prefix, int kind, const std::string& name)
{
    return kind == 0 ? save_stg_as_g(prefix, name) : save_stg_as_mci(prefix, name);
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
    ASSERT_EQ(symlink(target.c_str(), (dir.path + "/link").c_str()), 0);
    ASSERT_EQ(symlink(dangling_target.c_str(), (dir.path + "/dangling").c_str()), 0);
    for (const char* name : {"nodir/x", "link", "dangling"}) {
        for (int kind = 0; kind < 2; ++kind) {
            std::string file = name[0] == 'n' ? std::string(name) : dir.path + "/" + name;
            g_exit_status = 0;
            bool ok = true;
            std::string err = capture_stderr([&] { ok = save(*prefix, kind, file); });
            EXPECT_FALSE(ok) << name << " " << kind;
            EXPECT_NE(err.find("\nError: cannot open \"" + file + "\" for output\n"),
                      std::string::npos)
                << name << " " << kind << ": " << err;
            EXPECT_EQ(g_exit_status, 2);
        }
    }
    EXPECT_EQ(read_file(target), "keep");
    EXPECT_FALSE(std::filesystem::exists(dangling_target));
}

// A device that takes no bytes: the failed write is an error, not a success.
TEST(StgSavers, FailedWriteIsAnError)
{
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    auto prefix = cycle_prefix();
    for (int kind = 0; kind < 2; ++kind) {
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
    std::string base = testing::TempDir() + "kx_saver_" + std::to_string(getpid());
    // An existing longer file is truncated, not overwritten in part.
    std::ofstream(base + ".g") << std::string(200, '#');
    ASSERT_TRUE(save_stg_as_g(*prefix, base + ".g"));
    EXPECT_EQ(read_file(base + ".g"),
              "\n.outputs a\n\n.graph\na+ a-\na- a+\n\n.marking { <a-,a+> }\n.end\n");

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
    EXPECT_EQ(back->events[0]->sign, SIGN_PLUS);
    EXPECT_EQ(back->events[1]->sign, SIGN_MINUS);
    // The loaded prefix's net writes the same .g text.
    ASSERT_TRUE(save_stg_as_g(*back, base + "2.g"));
    EXPECT_EQ(read_file(base + "2.g"), read_file(base + ".g"));
    std::remove((base + ".g").c_str());
    std::remove((base + "2.g").c_str());
    std::remove((base + ".mci").c_str());
}
