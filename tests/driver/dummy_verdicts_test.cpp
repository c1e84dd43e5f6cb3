// STGs whose dummies close cycles, fork, join or choose: every verdict of
// -D, -U, -C and -N on holvar's prefix, written as PNML and as .mci, against
// an explicit search of the STG's token game. A verdict that comes with the
// dummy cut-off warning must be right too.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "explicit_verdicts.h"
#include "model/stg_check.h"
#include "par_arb.h"
#include "read_stg.h"
#include "run_program.h"

namespace {

using Args = std::vector<std::string>;

struct Stg {
    std::string name;
    std::string text;
};

std::vector<Stg> dummy_stgs()
{
    std::vector<Stg> stgs;
    for (const char* file :
         {"code/dummy_closing_cycle.g", "code/dummy_choice_csc.g", "code/dummy_shortcut.g",
          "code/dummy_self_loop_cutoff.g", "resolve/toggled_output_14_events.g",
          "resolve/last_core_after_13_steps.g", "resolve/growing_cores_20_events.g"})
        stgs.push_back({file, read_file(data_file(file))});
    for (int n = 1; n <= 3; ++n)
        stgs.push_back({"par_arb " + std::to_string(n), par_arb(n)});
    return stgs;
}

struct Mode {
    const char* flag;
    const char* found;  // the verdict when there is something to report
    const char* none;   // and when there is not
};

const Mode kModes[] = {
    {"-D", "\nthe system has a deadlock\n", "\nthe system is deadlock-free\n"},
    {"-U", "\nUSC conflict has been detected\n", "\nthere are no USC conflicts\n"},
    {"-C", "\nCSC conflict has been detected\n", "\nthere are no CSC conflicts\n"},
    {"-N", "\nNormalcy violation", "\nthere are no normalcy violations\n"},
};

TEST(DummyVerdicts, EveryVerdictOnHolvarsPrefixAgainstTheTokenGame)
{
    for (const Stg& stg : dummy_stgs()) {
        ScratchDir scratch("kx_dummy_verdicts");
        const std::string& dir = scratch.path;
        write_file(dir + "/in.g", stg.text);
        std::unique_ptr<StgNet> net = read_stg(dir + "/in.g");
        ASSERT_NE(net, nullptr) << stg.name;
        const std::vector<StgState> visible = visible_states(*net);
        const bool expected[] = {
            explicit_verdicts::has_deadlock(*net),
            explicit_verdicts::has_usc_conflict(*net, visible),
            explicit_verdicts::has_csc_conflict(*net, visible),
            explicit_verdicts::has_normalcy_violation(*net, visible),
        };
        for (const char* prefix : {"p.pnml", "p.mci"}) {
            ProgramRun unfold = run_in_dir(dir, KX_UNFOLD_PATH, {"in.g", prefix});
            ASSERT_LE(unfold.exit_code, 1) << stg.name << unfold.err;
            for (size_t m = 0; m < std::size(kModes); ++m) {
                const Mode& mode = kModes[m];
                ProgramRun run = run_in_dir(dir, KX_KELVIX_PATH, {mode.flag, prefix});
                const std::string what = stg.name + " " + prefix + " " + mode.flag;
                const bool found = contains(run.out, mode.found);
                EXPECT_TRUE(found || contains(run.out, mode.none)) << what << run.out;
                EXPECT_EQ(found, expected[m]) << what << run.err;
            }
        }
    }
}

// The dummy that closes a's cycle returns to the initial marking after a
// pulse: a's equation is its inverse, which every state of the STG implies.
TEST(DummyVerdicts, CycleClosedByADummyKeepsItsEquation)
{
    ScratchDir scratch("kx_dummy_equation");
    const std::string& dir = scratch.path;
    ProgramRun unfold =
        run_in_dir(dir, KX_UNFOLD_PATH, {data_file("code/dummy_closing_cycle.g"), "p.pnml"});
    ASSERT_EQ(unfold.exit_code, 0) << unfold.err;
    ProgramRun run = run_in_dir(dir, KX_KELVIX_PATH, {"-E", "p.pnml", "out.v"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(contains(read_file(dir + "/out.v"), "\n    assign a = ~a; // cost=1\n"))
        << read_file(dir + "/out.v");
    std::unique_ptr<StgNet> net = read_stg(data_file("code/dummy_closing_cycle.g"));
    ASSERT_NE(net, nullptr);
    const Signal* a = find_signal(*net, "a");
    ASSERT_NE(a, nullptr);
    for (const StgState& state : reachable_states(*net))
        EXPECT_NE(implied_value(*net, state, a), state.code[a->index] != 0);
}

// -R -f on STGs with dummies: "all conflicts resolved" only for a written
// kelvix.g that the token game finds free of CSC conflicts; otherwise the
// negative message, no kelvix.g, and a warning that says why. The prefixes
// are holvar's, one that an unfolder wrote which cut dummies off against
// states they did not stand for (the resolution on it keeps a conflict
// after d1, s2+/1, s2-/1), and holvar's of seven dummy shortcuts, whose
// prefix without such cut-offs would be too large.
TEST(DummyVerdicts, ResolutionIsConfirmedWhereDummiesHideStates)
{
    const std::string kept = "\nWarning: the STG has a CSC conflict in a state after dummies";
    const std::string unchecked = "\nWarning: the STG could not be checked";
    const struct {
        const char* stg;
        const char* prefix;   // empty: holvar's
        std::string warning;  // that says why it is not resolved; empty: none asked for
        bool loop = true;     // -f
    } cases[] = {
        {"code/dummy_choice_csc.g", "", ""},
        {"code/dummy_shortcut.g", "", ""},
        {"code/dummy_choice_csc.g", "code/dummy_choice_csc_cut_dummies.pnml", kept},
        {"code/dummy_shortcuts_7.g", "", unchecked},
        // Without -f no core is no proof either.
        {"code/dummy_shortcuts_7.g", "", unchecked, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stg) + " " + c.prefix);
        ScratchDir scratch("kx_dummy_resolve");
        const std::string& dir = scratch.path;
        if (*c.prefix != '\0') {
            write_file(dir + "/p.pnml", read_file(data_file(c.prefix)));
        } else {
            ProgramRun unfold = run_in_dir(dir, KX_UNFOLD_PATH, {data_file(c.stg), "p.pnml"});
            ASSERT_EQ(unfold.exit_code, 0) << unfold.err;
        }
        ProgramRun run = run_in_dir(dir, KX_KELVIX_PATH,
                                    c.loop ? Args{"-R", "-f", "p.pnml"} : Args{"-R", "p.pnml"});
        EXPECT_EQ(run.exit_code, 1) << run.err;
        const std::string verdict = resolve_verdict(run.out);
        const bool resolved = verdict.rfind("all conflicts resolved (", 0) == 0;
        EXPECT_TRUE(resolved || verdict.rfind("cannot make further progress (", 0) == 0) << verdict;
        EXPECT_EQ(
            contains(run.err, "\nWarning: failed to resolve some of the encoding conflicts\n"),
            !resolved && c.loop);
        if (!c.warning.empty()) {
            EXPECT_FALSE(resolved);
            EXPECT_TRUE(contains(run.err, c.warning)) << run.err;
        }
        // Only the loop writes kelvix.g.
        std::unique_ptr<StgNet> result = resolved && c.loop ? read_stg(dir + "/kelvix.g") : nullptr;
        EXPECT_EQ(result != nullptr, resolved && c.loop);
        if (result != nullptr) {
            EXPECT_FALSE(explicit_verdicts::has_csc_conflict(*result, visible_states(*result)));
        }
    }
}

}  // namespace
