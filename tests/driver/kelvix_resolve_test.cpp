// End-to-end runs of kelvix -R (one suggestion, or all with -a).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"

namespace {

using Args = std::vector<std::string>;

std::string data(const char* name)
{
    // The macro is turned into a std::string first so that the following + joins text instead of
    // working on raw character pointers.
    return std::string(KX_TEST_DATA_DIR) + "/" + name;
}

bool ends_with(const std::string& s, const std::string& tail)
{
    // The length test must come first: with a tail longer than s the unsigned subtraction would
    // wrap round and compare would throw std::out_of_range. An empty tail matches any s.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The question marks are literal characters of the expected output, not wildcards, because the
// text is looked up with std::string::find. The rows below that end in a suggestion share this one
// text, whatever -a or -p they pass.
const std::string kSuggestion =
    "\nSOLUTION 0:\n|a-, |b-\ncost: ? = 16*0[csc] + 8*0[usc] + 4*?[delay] + 2*?[log_compl] + 8*2[seq] + "
    "16*0[par] + 50*?[unlck]\nsuggested a transformation\n";

// Runs kelvix once per row and checks status, verdict and stderr separately, so one wrong row does
// not hide the others.
TEST(KelvixResolve, VerdictsAndSuggestions)
{
    const struct {
        Args args;
        int exit_code;
        // Compared for equality with what resolve_verdict returns, so the rows that fail must also
        // carry the hint appended after the counts.
        std::string verdict;
        bool conflicts;    // "Encoding conflicts detected: 1 core(s)" on stderr
        bool irreducible;  // the warning on stderr
    } cases[] = {
        // No conflict at all, and USC conflicts only: nothing to resolve.
        {{"-R", data("pnml/cycle4.pnml")},
         0,
         "all conflicts resolved (0 signal insertion(s) and 0 concurrency reduction(s) applied)",
         false,
         false},
        {{"-R", data("reach/usc_only.pnml")},
         0,
         "all conflicts resolved (0 signal insertion(s) and 0 concurrency reduction(s) applied)",
         false,
         false},
        // a and b outputs: x rising before a- and falling before b-.
        {{"-R", data("resolve/two_outputs.pnml")}, 0, "suggested a transformation", true, false},
        {{"-R", "-a10", data("resolve/two_outputs.pnml")},
         0,
         "suggested a transformation",
         true,
         false},
        {{"-R", "-p2", data("resolve/two_outputs.pnml")},
         0,
         "suggested a transformation",
         true,
         false},
        // a an input: no candidate can change the new signal inside the
        // core {a+, a-} without touching it.
        {{"-R", data("code/csc4.pnml")},
         1,
         "cannot make further progress (0 signal insertion(s) and 0 concurrency reduction(s) "
         "applied)\n" +
             std::string(kReductionHint),
         true,
         true},
        {{"-R", "-p1", "-a5", data("code/csc4.pnml")},
         1,
         "cannot make further progress (0 signal insertion(s) and 0 concurrency reduction(s) "
         "applied)\n" +
             std::string(kReductionHint),
         true,
         true},
    };
    for (const auto& c : cases) {
        // Labels a failure with the last option and the file, which needs at least two arguments
        // in a row: -R, -a10 and a file give "-a10 file", while -R and a file give "-R file".
        const std::string line = c.args[c.args.size() - 2] + " " + c.args.back();
        ProgramRun run = run_kelvix(c.args);
        EXPECT_EQ(run.exit_code, c.exit_code) << line;
        EXPECT_EQ(resolve_verdict(run.out), c.verdict) << line;
        // Comparing the search result with the flag checks both directions: the line must appear
        // where it is expected and must be missing elsewhere.
        EXPECT_EQ(run.err.find("\n Encoding conflicts detected: 1 core(s)\n") != std::string::npos,
                  c.conflicts)
            << line;
        EXPECT_EQ(run.err.find("\nWarning: structurally irreducible CSC conflict: {e0, e1}\n") !=
                      std::string::npos,
                  c.irreducible)
            << line;
        // Only the presence of the first solution is checked, so a run with -a10 may print further
        // ones without failing here.
        if (c.verdict == "suggested a transformation") {
            EXPECT_NE(run.out.find(kSuggestion), std::string::npos) << line << "\n" << run.out;
        }
    }
}

// With a third argument the result goes to that file as XML. Both outcomes are checked, a
// suggestion and a failure, and the second run writes over the file of the first.
TEST(KelvixResolve, XmlResult)
{
    ScratchDir dir("kx_resolve");
    const std::string out = dir.path + "/out.xml";
    ProgramRun run = run_kelvix({"-R", data("resolve/two_outputs.pnml"), out});
    EXPECT_EQ(run.exit_code, 0);
    const std::string xml = read_file(out);
    EXPECT_NE(xml.find("<result status=\"success\" message=\"suggested a transformation\">"),
              std::string::npos)
        << xml;
    // The cost is 2^64 - 1, the largest unsigned 64-bit value, where the text output of the same
    // input prints a question mark.
    EXPECT_NE(xml.find("<solution cost=\"18446744073709551615\" message=\"STG transformation\" "
                       "type=\"signal_insertion\">"),
              std::string::npos)
        << xml;
    // The text output joins the two parts as "|a-, |b-"; in the XML each one has its own text
    // element.
    EXPECT_NE(xml.find("<text>|a-</text>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<text>|b-</text>"), std::string::npos) << xml;
    // The solution must not be printed on stdout as well when an output file is given.
    EXPECT_EQ(run.out.find("SOLUTION"), std::string::npos);
    // Conflicts that no transformation resolves: the failure's status.
    ProgramRun failed = run_kelvix({"-R", data("code/csc4.pnml"), out});
    EXPECT_EQ(failed.exit_code, 1);
    // The path still held the success result, so finding the failure shows that the file was
    // rewritten. The closing quote right after "applied)" also pins that the message attribute
    // ends there, without the hint that the text verdict carries.
    EXPECT_NE(read_file(out).find("<result status=\"failure\" message=\"cannot make further "
                                  "progress (0 signal insertion(s) and 0 concurrency "
                                  "reduction(s) applied)\">"),
              std::string::npos)
        << read_file(out);
}

// Inputs that -R cannot work on end with status 2, unlike status 1 for conflicts that stay
// unresolved.
TEST(KelvixResolve, RefusedInputs)
{
    // A cut-off whose correspondent is not recorded: no search, no output.
    ScratchDir dir("kx_resolve");
    const std::string out = dir.path + "/out.xml";
    ProgramRun run = run_kelvix({"-R", data("code/dummy_cutoff.pnml"), out});
    EXPECT_EQ(run.exit_code, 2);
    // Equality, not a search, so any additional warning on stderr would fail the test.
    EXPECT_EQ(run.err,
              "\nError: the prefix has cut-offs without recorded correspondents; -R needs them\n");
    // The size line has to be the last thing on stdout, which shows that the run stopped after
    // loading and printed no verdict.
    EXPECT_TRUE(ends_with(run.out, "|B|=6 |E|=5 |C|=1 |BE|=5 |EB|=5")) << run.out;
    EXPECT_FALSE(std::filesystem::exists(out));
    // A merged process keeps the loader's error.
    run = run_kelvix({"-R", data("merged/cycle4-mp.pnml")});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err,
              "\nError: unexpected net type: merged_process:STG\nthe current mode takes only these "
              "net types: branching_process:STG\n");
}

}  // namespace
