// End-to-end runs of kelvix -R -f: the resolution loop, its step texts and
// output files, checked by unfolding the written STG again and running the
// checkers on the result.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// Runs the program in `dir` (which keeps what it writes).
ProgramRun run_in(const std::string& dir, const std::string& program, const Args& args)
{
    return run_in_dir(dir, program, args);
}

struct Step {
    std::string text;
    unsigned long long cost = 0;
    unsigned long long weighted = 0;
};

// Every suggestion printed by the loop, with its cost and the weighted sum
// of its breakdown.
std::vector<Step> steps_of(const std::string& out)
{
    std::vector<Step> steps;
    const std::regex block(
        R"(\nSOLUTION 0:\n([^\n]*)\ncost: (\d+) = ([^\n]*\[unlck\])\nsuggested a transformation\n)");
    const std::regex term(R"((\d+)\*(\d+)\[[a-z_]+\])");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), block);
         it != std::sregex_iterator(); ++it) {
        Step s;
        s.text = (*it)[1];
        s.cost = std::stoull((*it)[2]);
        const std::string breakdown = (*it)[3];
        size_t terms = 0;
        for (auto t = std::sregex_iterator(breakdown.begin(), breakdown.end(), term);
             t != std::sregex_iterator(); ++t, ++terms)
            s.weighted += std::stoull((*t)[1]) * std::stoull((*t)[2]);
        EXPECT_EQ(terms, 7u) << breakdown;
        steps.push_back(s);
    }
    return steps;
}

// Four outputs in a ring: the code repeats after every signal's pulse.
const char* kRing = R"(.outputs x1 x2 x3 x4
.graph
x1+ x1-
x1- x2+
x2+ x2-
x2- x3+
x3+ x3-
x3- x4+
x4+ x4-
x4- x1+
.marking { <x4-,x1+> }
.end
)";

// b and c run concurrently between a+ and a-; `csc` names an input, so
// the new signals are csc1, csc2, ...
const char* kConcurrent = R"(.inputs csc
.outputs b c d
.graph
csc+ b+ c+
b+ b-
c+ c-
b- csc-
c- csc-
csc- d+
d+ d-
d- csc+
.marking { <d-,csc+> }
.end
)";

// The input as a prefix in the directory: the PNML file itself, or the
// .g text unfolded by the test tool.
std::string prepare_input(const std::string& dir, const char* file, const char* text)
{
    if (file != nullptr)
        return data_file(file);
    write_file(dir + "/in.g", text);
    ProgramRun unfold = run_in(dir, KX_UNFOLD_PATH, {"--legacy-ok", "in.g", "in.mci"});
    EXPECT_EQ(unfold.exit_code, 0) << unfold.err;
    return "in.mci";
}

// The size line that kelvix prints when it loads a prefix, and the deadlock
// verdict.
std::string size_and_deadlock(const std::string& dir, const std::string& prefix)
{
    const std::string out = run_in(dir, KX_KELVIX_PATH, {"-D", prefix}).out;
    const size_t at = out.find(" |B|=");
    if (at == std::string::npos)
        return "";
    return out.substr(at, out.find('\n', at) - at) + "; " + verdict_line(out);
}

TEST(KelvixResolveLoop, ResolvesAndTheWrittenStgIsFreeOfConflicts)
{
    const struct {
        const char* name;
        const char* file;
        const char* text;
        size_t steps;
        const char* signal;  // the first new signal
    } cases[] = {
        {"two_outputs", "resolve/two_outputs.pnml", nullptr, 1, "csc"},
        {"ring", nullptr, kRing, 2, "csc"},
        {"concurrent", nullptr, kConcurrent, 2, "csc1"},
    };
    for (const auto& c : cases) {
        ScratchDir dir("kx_loop");
        const std::string input = prepare_input(dir.path, c.file, c.text);
        ProgramRun run = run_in(dir.path, KX_KELVIX_PATH, {"-R", "-f", input});
        // Writing .mci always warns.
        EXPECT_EQ(run.exit_code, 1) << c.name << run.err;
        EXPECT_TRUE(contains(run.err, "\nWarning: the legacy *.mci format is deprecated"))
            << run.err;
        EXPECT_FALSE(contains(run.err, "\nError:")) << c.name << run.err;
        const std::vector<Step> steps = steps_of(run.out);
        EXPECT_EQ(steps.size(), c.steps) << c.name << run.out;
        for (const Step& s : steps)
            EXPECT_EQ(s.cost, s.weighted) << c.name << ": " << s.text;
        EXPECT_FALSE(contains(run.out, "?")) << c.name << run.out;
        EXPECT_EQ(verdict_line(run.out),
                  "all conflicts resolved (" + std::to_string(steps.size()) +
                      " signal insertion(s) and 0 concurrency reduction(s) applied)")
            << c.name;
        const std::string g = read_file(dir.path + "/kelvix.g");
        EXPECT_TRUE(contains(g, std::string(".internal ") + c.signal)) << c.name << g;
        EXPECT_TRUE(contains(g, std::string(c.signal) + "+") &&
                    contains(g, std::string(c.signal) + "-"))
            << g;
        ASSERT_TRUE(fs::exists(dir.path + "/kelvix.mci")) << c.name;
        // No snapshots below -v3.
        EXPECT_FALSE(fs::exists(dir.path + "/kelvix1.g")) << c.name;

        // The prefix edited in place and a fresh unfolding of the written
        // STG: the same size, free of CSC conflicts, and with the input's
        // deadlock verdict.
        ProgramRun unfold =
            run_in(dir.path, KX_UNFOLD_PATH, {"--legacy-ok", "kelvix.g", "fresh.mci"});
        ASSERT_EQ(unfold.exit_code, 0) << c.name << unfold.err;
        const std::string fresh = size_and_deadlock(dir.path, "fresh.mci");
        EXPECT_EQ(size_and_deadlock(dir.path, "kelvix.mci"), fresh) << c.name;
        for (const char* prefix : {"kelvix.mci", "fresh.mci"})
            EXPECT_TRUE(contains(run_in(dir.path, KX_KELVIX_PATH, {"-C", prefix}).out,
                                 "there are no CSC conflicts"))
                << c.name << " " << prefix;
        const std::string before =
            verdict_line(run_in(dir.path, KX_KELVIX_PATH, {"-D", input}).out);
        EXPECT_FALSE(before.empty());
        EXPECT_EQ(fresh.substr(fresh.find("; ") + 2), before) << c.name;
    }
}

TEST(KelvixResolveLoop, SnapshotsAtVerbosityThree)
{
    ScratchDir dir("kx_loop");
    const std::string input = prepare_input(dir.path, nullptr, kConcurrent);
    ProgramRun run = run_in(dir.path, KX_KELVIX_PATH, {"-R", "-f", "-v3", input});
    EXPECT_EQ(run.exit_code, 1) << run.err;
    const size_t n = steps_of(run.out).size();
    ASSERT_EQ(n, 2u);
    for (size_t i = 1; i <= n; ++i)
        for (const char* ext : {".g", ".mci"})
            EXPECT_TRUE(fs::exists(dir.path + "/kelvix" + std::to_string(i) + ext)) << i << ext;
    EXPECT_FALSE(fs::exists(dir.path + "/kelvix3.g"));
    // The first snapshot has one new signal, the last equals the result.
    const std::string first = read_file(dir.path + "/kelvix1.g");
    EXPECT_TRUE(contains(first, ".internal csc1\n")) << first;
    EXPECT_EQ(read_file(dir.path + "/kelvix2.g"), read_file(dir.path + "/kelvix.g"));
    EXPECT_TRUE(contains(read_file(dir.path + "/kelvix.g"), ".internal csc1 csc2\n"));
}

TEST(KelvixResolveLoop, EndingsWithoutAStep)
{
    const struct {
        const char* file;
        int exit_code;
        std::string verdict;
        bool written;
    } cases[] = {
        // Nothing to resolve: the STG is written unchanged.
        {"pnml/cycle4.pnml", 1,
         "all conflicts resolved (0 signal insertion(s) and 0 concurrency reduction(s) applied)",
         true},
        // a is an input: no candidate can resolve the core.
        {"code/csc4.pnml", 1,
         "cannot make further progress (0 signal insertion(s) and 0 concurrency reduction(s) applied)",
         false},
    };
    for (const auto& c : cases) {
        ScratchDir dir("kx_loop");
        ProgramRun run = run_in(dir.path, KX_KELVIX_PATH, {"-R", "-f", data_file(c.file)});
        EXPECT_EQ(run.exit_code, c.exit_code) << c.file << run.err;
        EXPECT_EQ(verdict_line(run.out), c.verdict) << c.file;
        EXPECT_FALSE(contains(run.out, "SOLUTION")) << c.file;
        EXPECT_EQ(fs::exists(dir.path + "/kelvix.g"), c.written) << c.file;
        EXPECT_EQ(fs::exists(dir.path + "/kelvix.mci"), c.written) << c.file;
        EXPECT_EQ(
            contains(run.err, "\nWarning: failed to resolve some of the encoding conflicts\n"),
            !c.written)
            << c.file << run.err;
        EXPECT_EQ(contains(run.err, "Encoding conflicts detected"), !c.written) << c.file;
    }
}

TEST(KelvixResolveLoop, UnwritableOutputIsAnErrorAfterThePrintedSteps)
{
    for (bool link : {false, true}) {
        ScratchDir dir("kx_loop");
        const std::string target = dir.path + "/elsewhere.g";
        if (link) {
            // Never written through a symbolic link.
            write_file(target, "keep");
            fs::create_symlink(target, dir.path + "/kelvix.g");
        } else {
            // A directory in the way cannot be opened, not even by root.
            fs::create_directory(dir.path + "/kelvix.g");
        }
        ProgramRun run =
            run_in(dir.path, KX_KELVIX_PATH, {"-R", "-f", data_file("resolve/two_outputs.pnml")});
        EXPECT_EQ(run.exit_code, 2) << link;
        EXPECT_TRUE(contains(run.err, "\nError: cannot open \"kelvix.g\" for output\n")) << run.err;
        EXPECT_FALSE(steps_of(run.out).empty()) << run.out;
        EXPECT_FALSE(fs::exists(dir.path + "/kelvix.mci")) << link;
        if (link) {
            EXPECT_EQ(read_file(target), "keep");
        }
    }
}

}  // namespace
