// kelvix -R -r: a concurrency reduction suggested, its cost worked out by
// hand, and the verbose lines of the reduction machinery.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"

namespace {

std::string cr() { return std::string(KX_TEST_DATA_DIR) + "/resolve/cr.pnml"; }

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
    EXPECT_NE(run.err.find("\n Encoding conflicts detected: 1 core(s)\n"), std::string::npos) << run.err;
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
        {"-v1", {"\nLock/Unlock numbers: 4/0"}, {"\nConcurrency relation: ", "\nLock relation after"}},
        {"-v3", {"\nConcurrency relation: |V|=4 |E|=1"}, {"\nNumber of valid concurrency reductions"}},
        {"-v4", {"\nLock relation after concurrency reduction s+ --> b-:\n {b,s}\nLock/Unlock numbers: 4/0"}, {}},
        {"-v5", {"\nNumber of valid concurrency reductions: 2"}, {}},
    };
    for (const auto& c : cases) {
        ProgramRun run = run_kelvix({"-R", "-r", c.level, cr()});
        EXPECT_EQ(run.exit_code, 0) << c.level;
        for (const std::string& s : c.present)
            EXPECT_NE(run.err.find(s), std::string::npos) << c.level << ": " << s << "\n" << run.err;
        for (const std::string& s : c.absent)
            EXPECT_EQ(run.err.find(s), std::string::npos) << c.level << ": " << s << "\n" << run.err;
    }
}

}  // namespace
