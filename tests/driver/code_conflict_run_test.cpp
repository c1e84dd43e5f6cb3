// kelvix -U and -C end to end on hand-written prefixes: verdicts, traces,
// the named signal, the result files, the warnings and the enumeration of
// all cores.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"

namespace {

using Args = std::vector<std::string>;

// Heads the expected output of the rows on conflict-free nets, except the one with -l-, which
// turns this method off.
const std::string kConflictFree =
    "\nThe net is (dynamically) conflict-free: optimized method is used.";
// The two lines after "SOLUTION 0:" are the two runs that lead to the conflict. The first is empty
// and the second has two events, so the cost is 0 + 2 = 2.
const std::string kCscFound =
    "\nSOLUTION 0:\n\na+, a-\ntotal cost of all paths: 2\n\nConflict for signal b\n\nCSC conflict has been detected\n";
// The same runs as for CSC, but without a signal name: -U compares the codes alone.
const std::string kUscFound =
    "\nSOLUTION 0:\n\na+, a-\ntotal cost of all paths: 2\n\nUSC conflict has been detected\n";

TEST(KelvixCodeConflicts, VerdictsAndTracesOfBothMethods)
{
    struct Case {
        Args args;
        std::string file;
        std::string body;  // after the statistics line, up to the formula statistics
    } cases[] = {
        {{"-C"}, "code/csc4.pnml", kConflictFree + kCscFound},
        {{"-C", "-m1"}, "code/csc4.pnml", kConflictFree + kCscFound},
        {{"-C", "-m2"}, "code/csc4.pnml", kConflictFree + kCscFound},
        {{"-U"}, "code/csc4.pnml", kConflictFree + kUscFound},
        {{"-U", "-m1"}, "code/csc4.pnml", kConflictFree + kUscFound},
        {{"-C", "-l-"}, "code/csc4.pnml", kCscFound},
        {{"-C"}, "pnml/cycle4.pnml", kConflictFree + "\nthere are no CSC conflicts\n"},
        {{"-C", "-m1"}, "pnml/cycle4.pnml", kConflictFree + "\nthere are no CSC conflicts\n"},
        {{"-U"}, "pnml/cycle4.pnml", kConflictFree + "\nthere are no USC conflicts\n"},
        {{"-U", "-m1"}, "pnml/cycle4.pnml", kConflictFree + "\nthere are no USC conflicts\n"},
    };
    for (const Case& c : cases) {
        Args args = c.args;
        args.push_back(data_file(c.file));
        std::string line;
        for (const std::string& a : args)
            line += a + " ";
        ProgramRun run = run_kelvix(args);
        EXPECT_EQ(run.exit_code, 0) << line;
        EXPECT_EQ(run.err, "") << line;
        // Skips the last number of the statistics line, so the compared part starts at the line
        // break behind it and the event counts need not be listed in the table.
        size_t start = run.out.find(" |EB|=");
        start = run.out.find_first_not_of("0123456789", start + 6);
        size_t end = run.out.find("\nOriginal Num Var/Cl/Lit\t\t\t");
        ASSERT_NE(end, std::string::npos) << line;
        // The whole stretch is compared, so an extra or missing line fails as well as a wrong
        // verdict.
        EXPECT_EQ(run.out.substr(start, end - start), c.body) << line;
        // Times differ between runs, so the line is looked for and its values are left out.
        EXPECT_NE(run.out.find("\n SAT/Total time: "), std::string::npos) << line;
    }
}

TEST(KelvixCodeConflicts, ResultFiles)
{
    ScratchDir scratch;
    const std::string& dir = scratch.path;
    // The extension of the output name selects the format: the same check writes XML to r.xml and
    // plain text to r.txt.
    ProgramRun run = run_kelvix({"-C", data_file("code/csc4.pnml"), dir + "/r.xml"});
    EXPECT_EQ(run.exit_code, 0);
    std::string xml = read_file(dir + "/r.xml");
    EXPECT_NE(xml.find("<result status=\"success\" message=\"CSC conflict has been detected\">"),
              std::string::npos);
    EXPECT_NE(xml.find("<solution cost=\"2\" signal=\"b\" message=\"CSC conflict for signal b\">"),
              std::string::npos)
        << xml;
    run = run_kelvix({"-C", data_file("code/csc4.pnml"), dir + "/r.txt"});
    EXPECT_EQ(run.exit_code, 0);
    // A conflict gives YES and then one _SEQUENCE block for each of the two runs; the first block
    // is empty because that run has no events.
    EXPECT_EQ(read_file(dir + "/r.txt"), "\nYES\n_SEQUENCE:\n\n_SEQUENCE:\na+, a-\n");
    // With a result file the solution goes there and no longer to standard output.
    EXPECT_EQ(run.out.find("Conflict for signal"), std::string::npos);
    run = run_kelvix({"-U", data_file("pnml/cycle4.pnml"), dir + "/r.txt"});
    // The same r.txt is used again, so comparing its full content also shows that the earlier YES
    // was replaced and not added to.
    EXPECT_EQ(read_file(dir + "/r.txt"), "NO\n");
}

TEST(KelvixCodeConflicts, Warnings)
{
    // Expected when -l+ forces the inclusion constraints on a net with choice. The third row runs
    // the same net without -l+ and must stay silent.
    const std::string inclusion =
        "\nWarning: +l is valid only for (dynamically) conflict-free nets; the result may be incorrect\n";
    const std::string dummies =
        "\nWarning: there are dummy cut-offs; the result will not be reliable\n";
    struct Case {
        Args args;
        std::string file;
        std::string err;
        std::string verdict;
    } cases[] = {
        {{"-C", "-l+"}, "code/choice.pnml", inclusion, "\nthere are no CSC conflicts\n"},
        {{"-U", "-l+"}, "code/choice.pnml", inclusion, "\nthere are no USC conflicts\n"},
        {{"-C"}, "code/choice.pnml", "", "\nthere are no CSC conflicts\n"},
        {{"-C"}, "code/dummy_cutoff.pnml", dummies, "\nthere are no CSC conflicts\n"},
        {{"-C", "-m1"}, "code/dummy_cutoff.pnml", dummies, "\nthere are no CSC conflicts\n"},
        {{"-U"}, "code/dummy_cutoff.pnml", dummies, "\nUSC conflict has been detected\n"},
    };
    for (const Case& c : cases) {
        Args args = c.args;
        args.push_back(data_file(c.file));
        ProgramRun run = run_kelvix(args);
        EXPECT_EQ(run.err, c.err) << args[0] << " " << c.file;
        // A warning changes the exit code to 1 but does not stop the check, which still prints its
        // verdict.
        EXPECT_EQ(run.exit_code, c.err.empty() ? 0 : 1) << args[0] << " " << c.file;
        EXPECT_NE(run.out.find(c.verdict), std::string::npos) << args[0] << " " << c.file;
    }
}

TEST(KelvixCodeConflicts, CutoffsThatHideStatesAreWarnedAbout)
{
    // holvar's prefixes of both STGs leave out a state that a run ending in a
    // signal edge reaches: after d/1 d/2 x+ (a USC conflict with x+), after
    // go r+ r- (a CSC conflict with the initial state, where r+ is enabled
    // behind go). Every check says that it cannot be relied on.
    ScratchDir dir("kx_hidden");
    for (const char* stg : {"code/dummy_self_loop_cutoff.g", "code/dummy_shortcut.g"}) {
        // The unfolder runs first, as the prefix under test has to be its real output. Both STGs
        // use the name p.pnml, so the second prefix replaces the first.
        ProgramRun unfold = run_in_dir(dir.path, KX_UNFOLD_PATH, {data_file(stg), "p.pnml"});
        // 1 is accepted because the unfolder may warn about these nets; above that there is no
        // prefix worth checking.
        ASSERT_LE(unfold.exit_code, 1) << stg << unfold.err;
        for (const char* mode : {"-U", "-C", "-N"}) {
            ProgramRun run = run_in_dir(dir.path, KX_KELVIX_PATH, {mode, "p.pnml"});
            EXPECT_EQ(run.exit_code, 1) << stg << " " << mode;
            EXPECT_EQ(run.err,
                      "\nWarning: there are dummy cut-offs; the result will not be reliable\n")
                << stg << " " << mode;
        }
    }
}

TEST(KelvixCodeConflicts, AllSolutionsEndWithOneSolutionPerCore)
{
    // Two independent conflicts: enumeration without a limit ends with two
    // cores, one per component, whichever method and check.
    for (const Args& args : {Args{"-C", "-a"}, Args{"-C", "-a", "-m1"}, Args{"-U", "-a"},
                             Args{"-U", "-a", "-m1"}, Args{"-C", "-a5"}}) {
        // A copy, because the loop variable is const and the file name has to come after the
        // options.
        Args full = args;
        full.push_back(data_file("code/two_conflicts.pnml"));
        ProgramRun run = run_kelvix(full);
        // Some rows have two options and others three, so the third is read after a check of the
        // size.
        std::string line = args[0] + " " + args[1] + (args.size() > 2 ? " " + args[2] : "");
        EXPECT_EQ(run.exit_code, 0) << line;
        // Two is the full number of cores, so -a5 must also stop at two although its limit is
        // higher.
        EXPECT_EQ(occurrences(run.out, "\nSOLUTION "), 2u) << line;
        // Only the CSC check names signals. One line for b and one for d show that the two
        // solutions are different conflicts and not the same one twice.
        if (args[0] == "-C") {
            EXPECT_EQ(occurrences(run.out, "\nConflict for signal b\n"), 1u) << line;
            EXPECT_EQ(occurrences(run.out, "\nConflict for signal d\n"), 1u) << line;
        }
    }
    // A limit of one keeps one solution.
    ProgramRun run = run_kelvix({"-C", "-a1", data_file("code/two_conflicts.pnml")});
    EXPECT_EQ(occurrences(run.out, "\nSOLUTION "), 1u);
    // The reported order does not change from run to run.
    ProgramRun again = run_kelvix({"-C", "-a", data_file("code/two_conflicts.pnml")});
    ProgramRun first = run_kelvix({"-C", "-a", data_file("code/two_conflicts.pnml")});
    // Compared up to the formula statistics, because the times printed after them change from run
    // to run.
    EXPECT_EQ(again.out.substr(0, again.out.find("\nOriginal")),
              first.out.substr(0, first.out.find("\nOriginal")));
}

}  // namespace
