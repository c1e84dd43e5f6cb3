// kelvix -R -r: a concurrency reduction suggested, its cost worked out by
// hand, and the verbose lines of the reduction machinery.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

std::string cr()
{
    return std::string(KX_TEST_DATA_DIR) + "/resolve/cr.pnml";
}

// b+ (b- || s+) s-: the place from s+ to b- orders the cycle. Delay: s+
// ends at level 2 like b-, plus 1 for an output target; triggers: b by b
// and s, s by b and s; b and s are then locked (weight 4 of 4).
const std::string kReduction =
    "\nSOLUTION 0:\ns+ --> b-\ncost: 20 = 16*0[csc] + 8*0[usc] + 4*1[delay] + 2*4[log_compl] + 8*1[seq] + "
    "16*0[par] + 50*0[unlck]\nsuggested a transformation\n";

TEST(KelvixReduction, SuggestsTheReductionThatResolvesTheConflict)
{
    ProgramRun run = run_kelvix({"-R", "-r", cr()});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(run.out.find(kReduction), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("\n Encoding conflicts detected: 1 core(s)\n"), std::string::npos)
        << run.err;
    // Without -r the same input gets an insertion.
    run = run_kelvix({"-R", cr()});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out.find("s+ --> b-"), std::string::npos) << run.out;
}

TEST(KelvixReduction, VerboseLines)
{
    const struct {
        const char* level;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } cases[] = {
        {"-v1",
         {"\nLock/Unlock numbers: 4/0"},
         {"\nConcurrency relation: ", "\nLock relation after"}},
        {"-v3",
         {"\nConcurrency relation: |V|=4 |E|=1"},
         {"\nNumber of valid concurrency reductions"}},
        {"-v4",
         {"\nLock relation after concurrency reduction s+ --> b-:\n {b,s}\nLock/Unlock numbers: 4/0"},
         {}},
        {"-v5", {"\nNumber of valid concurrency reductions: 2"}, {}},
    };
    for (const auto& c : cases) {
        ProgramRun run = run_kelvix({"-R", "-r", c.level, cr()});
        EXPECT_EQ(run.exit_code, 0) << c.level;
        for (const std::string& s : c.present)
            EXPECT_NE(run.err.find(s), std::string::npos) << c.level << ": " << s << "\n"
                                                          << run.err;
        for (const std::string& s : c.absent)
            EXPECT_EQ(run.err.find(s), std::string::npos) << c.level << ": " << s << "\n"
                                                          << run.err;
    }
}

// Runs kelvix in `dir`, which keeps the files it writes.
ProgramRun run_in(const std::string& dir, const std::vector<std::string>& args)
{
    return run_in_dir(dir, KX_KELVIX_PATH, args);
}

// -R -f -r: the reduction is applied, the STG re-unfolded, the places it
// makes implicit removed, and the written prefix has no conflict left.
TEST(KelvixReduction, LoopAppliesTheReduction)
{
    ScratchDir dir("kx_reduction");
    ProgramRun run = run_in(dir.path, {"-R", "-f", "-r", "-v4", cr()});
    // 1: the deprecation warning of the .mci writer.
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_NE(run.out.find(
                  "\nall conflicts resolved (0 signal insertion(s) and 1 concurrency reduction(s) "
                  "applied)\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.err.find("\n re-unfolding the STG"), std::string::npos) << run.err;
    // b+ -> p1 -> b- and s+ -> p4 -> s- follow from the new place.
    EXPECT_NE(run.err.find("\n 2 implicit places removed: p1, p4"), std::string::npos) << run.err;
    const std::string g = read_file(dir.path + "/kelvix.g");
    EXPECT_NE(g.find("\ns+ b-\n"), std::string::npos) << g;
    EXPECT_EQ(g, read_file(dir.path + "/kelvix1.g"));
    ProgramRun check = run_in(dir.path, {"-C", "kelvix.mci"});
    EXPECT_NE(check.out.find("there are no CSC conflicts"), std::string::npos) << check.out;
}

// An output whose only transition can never fire: the .mci prefix has no
// event of z+, so its reader leaves z+ without arcs. -r must not re-unfold
// z+ as always enabled; without -r the written files read back.
TEST(KelvixReduction, TransitionWithoutArcsIsNotReunfolded)
{
    ScratchDir dir("kx_reduction");
    ProgramRun unfold = run_in_dir(
        dir.path, KX_UNFOLD_PATH,
        {"--legacy-ok", std::string(KX_TEST_DATA_DIR) + "/resolve/dead_output.g", "in.mci"});
    ASSERT_LT(unfold.exit_code, 2) << unfold.err;

    ProgramRun refused = run_in(dir.path, {"-R", "-f", "-r", "in.mci"});
    EXPECT_EQ(refused.exit_code, 2);
    EXPECT_NE(refused.err.find(
                  "\nError: the input does not give the arcs of transition(s) z+; -r needs them\n"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(refused.out.find("SOLUTION"), std::string::npos) << refused.out;
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/kelvix.g"));
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/kelvix.mci"));

    ProgramRun resolved = run_in(dir.path, {"-R", "-f", "in.mci"});
    EXPECT_LT(resolved.exit_code, 2) << resolved.err;
    ProgramRun check = run_in(dir.path, {"-C", "kelvix.mci"});
    EXPECT_LT(check.exit_code, 2) << check.err;
    EXPECT_NE(check.out.find("there are no CSC conflicts"), std::string::npos) << check.out;
    ProgramRun again =
        run_in_dir(dir.path, KX_UNFOLD_PATH, {"--legacy-ok", "kelvix.g", "back.mci"});
    EXPECT_LT(again.exit_code, 2) << again.err;
}

// a- needs the token of its own self-loop, so it never fires: the place
// between b+ and a- loses its consumer but keeps its implicit name. The
// written kelvix.g must still read back, by the unfolder and by dorunt.
TEST(KelvixReduction, PlaceOfADeadTransitionReadsBack)
{
    const std::vector<std::vector<std::string>> modes = {{"-R", "-f"}, {"-T"}};
    for (const std::vector<std::string>& mode : modes) {
        ScratchDir dir("kx_reduction");
        ProgramRun unfold = run_in_dir(
            dir.path, KX_UNFOLD_PATH,
            {"--legacy-ok", std::string(KX_TEST_DATA_DIR) + "/resolve/dead_self_loop.g", "in.mci"});
        ASSERT_LT(unfold.exit_code, 2) << unfold.err;
        std::vector<std::string> args = mode;
        args.push_back("in.mci");
        ProgramRun run = run_in(dir.path, args);
        EXPECT_LT(run.exit_code, 2) << mode[0] << run.err;
        ASSERT_TRUE(std::filesystem::exists(dir.path + "/kelvix.g")) << mode[0];
        const std::string g = read_file(dir.path + "/kelvix.g");
        EXPECT_EQ(g.find("<b+,a->"), std::string::npos) << g;
        ProgramRun again =
            run_in_dir(dir.path, KX_UNFOLD_PATH, {"--legacy-ok", "kelvix.g", "back.mci"});
        EXPECT_EQ(again.exit_code, 0) << mode[0] << again.err;
        ProgramRun composed = run_in_dir(dir.path, KX_DORUNT_PATH, {"kelvix.g"});
        EXPECT_EQ(composed.exit_code, 0) << mode[0] << composed.err;
    }
}

}  // namespace
