// kelvix -F and -Fs end to end: verdicts and witnesses on small prefixes,
// the trivial cases, the predicate printed at -v3, the XML result and the
// failures that end without a verdict.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

using Args = std::vector<std::string>;

// Both verdicts contain the word "reachable", which the tests below search for alone to show that
// neither was printed. The leading newline matters too: placed after a solution text, it gives the
// blank line that separates the two.
const char* kFound = "\nthere is a reachable state satisfying the predicate\n";
const char* kNone = "\nno reachable state satisfies the predicate\n";
// Looked for on stderr, while the verdicts are looked for on stdout.
const char* kTrivial = "\n Trivial case\n";

// One run of the program and what it must print. A found case may leave solutions null, and then
// the verdict is checked but the witness is left open.
struct VerdictCase {
    const char* mode;
    const char* predicate;
    const char* input;
    bool found;
    // The console text of the solutions before the verdict, when found.
    const char* solutions;
    // Compared for equality, so the notice must also be absent when this is false. In the table it
    // goes with the constant predicates and with the atom of a cut-off event, which is constant
    // too.
    bool trivial;
};

// A predicate that begins with "@" names a file, so the enabledness atoms
// that lead a predicate are parenthesised.
const VerdictCase kVerdicts[] = {
    {"-F", "true", "deadlock/chain.pnml", true, "\nSOLUTION 0:\ntotal cost of all paths: 0\n",
     true},
    {"-F", "false", "deadlock/chain.pnml", false, nullptr, true},
    {"-Fs", "true", "pnml/cycle4.pnml", true, "\nSOLUTION 0:\ntotal cost of all paths: 0\n", true},
    {"-F", "$P \"p2\"", "reach/pn_cycle.pnml", true, "\nSOLUTION 0:\nt1\npath cost: 1\n", false},
    {"-F", "$P \"p1\" & $P \"p2\"", "reach/pn_cycle.pnml", false, nullptr, false},
    {"-F", "xorsum p in PLACES { $p }", "reach/pn_cycle.pnml", true, nullptr, false},
    {"-F", "(@T \"t2\")", "reach/pn_cycle.pnml", true, "\nSOLUTION 0:\nt1\npath cost: 1\n", false},
    // The state atom of a cut-off event is false.
    {"-F", "$E 2", "reach/pn_cycle.pnml", false, nullptr, true},
    {"-F", "threshold[2]($P \"p1\", $P \"p2\", @T \"t1\")", "reach/pn_cycle.pnml", true, nullptr,
     false},
    {"-F", "threshold[2]($P \"p1\", $P \"p2\", $E 1 & $P \"p1\")", "reach/pn_cycle.pnml", false,
     nullptr, false},
    {"-F", "$P \"p1\" & $$P \"p2\"", "reach/pn_cycle.pnml", true,
     "\nSOLUTION 0:\n\nt1\ntotal cost of all paths: 1\n", false},
    // A let's value means what it meant at the let, whatever inner lets of
    // the same name bind.
    {"-F", "let x = $P \"p1\" { let y = ~x { let x = $P \"p2\" { y & x } } }",
     "reach/pn_cycle.pnml", true, nullptr, false},
    {"-F", "let x = $P \"p1\" { let y = x { let x = $P \"p2\" { y & x } } }", "reach/pn_cycle.pnml",
     false, nullptr, false},
    {"-F", "let x = $P \"p1\" { let y = x ^ $E 1 { let x = $P \"p2\" { y & x | y & ~x & y } } }",
     "reach/pn_cycle.pnml", true, nullptr, false},
    // -Fs keeps the no-maximal-dummy rule and looks through dummies.
    {"-F", "$P \"p_db\"", "reach/stg_dummy.pnml", true, "\nSOLUTION 0:\na+, d\npath cost: 2\n",
     false},
    {"-Fs", "$P \"p_db\"", "reach/stg_dummy.pnml", false, nullptr, false},
    {"-F", "(@T \"b+\") & $P \"p_ad\"", "reach/stg_dummy.pnml", false, nullptr, false},
    {"-Fs", "(@T \"b+\") & $P \"p_ad\"", "reach/stg_dummy.pnml", true,
     "\nSOLUTION 0:\na+\npath cost: 1\n", false},
    {"-F", "$S \"a\" & ~$S \"b\" & ~(@S \"a\")", "reach/stg_dummy.pnml", true, nullptr, false},
    {"-Fs", "$S \"b\"", "reach/stg_dummy.pnml", true, "\nSOLUTION 0:\na+, d, b+\npath cost: 3\n",
     false},
    // Merged processes.
    {"-F", "true", "merged/chain-mp.pnml", true, "\nSOLUTION 0:\ntotal cost of all paths: 0\n",
     true},
    {"-F", "exists c in CONDITIONS s.t. is_init c { $c }", "merged/chain-mp.pnml", true,
     "\nSOLUTION 0:\n\npath cost: 0\n", false},
    {"-F", "$P \"p3\" & $$P \"p1\"", "merged/chain2-mp.pnml", true,
     "\nSOLUTION 0:\nt2, t3\nt1\ntotal cost of all paths: 3\n", false},
    {"-F", "$P \"p3\" & $P \"p1\"", "merged/chain2-mp.pnml", false, nullptr, false},
};

// Runs each row as a separate process and checks the two output streams apart. The order of the
// text on stdout is part of the check: solution, verdict, then statistics.
TEST(KelvixReachability, VerdictTable)
{
    for (const VerdictCase& c : kVerdicts) {
        std::string label = std::string(c.mode) + " " + c.predicate + " " + c.input;
        ProgramRun run = run_kelvix({c.mode, "-d", c.predicate, data_file(c.input)});
        // Finding no state is an answer, not a failure, so both verdicts exit with 0; the failure
        // cases further down exit with 2.
        EXPECT_EQ(run.exit_code, 0) << label << run.err;
        EXPECT_EQ(contains(run.err, kTrivial), c.trivial) << label << run.err;
        // No verbosity is given here, so the predicate text that -v3 prints must not appear.
        EXPECT_EQ(contains(run.err, "Predicate"), false) << label;
        std::string verdict = c.found ? kFound : kNone;
        // Joining the verdict to the statistics line shows that nothing is printed between them,
        // and that the trivial cases print statistics as well.
        EXPECT_TRUE(contains(run.out, verdict + "\nOriginal Num Var/Cl/Lit")) << label << run.out;
        if (c.solutions != nullptr) {
            // The solution text must run straight into the verdict, so a further solution or stray
            // line between them fails the row.
            EXPECT_TRUE(contains(run.out, c.solutions + verdict)) << label << run.out;
        }
        if (!c.found) {
            EXPECT_FALSE(contains(run.out, "SOLUTION")) << label << run.out;
        }
        EXPECT_TRUE(contains(run.out, "\n SAT/Total time: ")) << label;
    }
}

// Shows the predicate before and after normalisation, once where it changes and once where it
// stays the same.
TEST(KelvixReachability, PredicateAtVerbosityThree)
{
    ProgramRun run = run_kelvix(
        {"-F", "-v3", "-d", "~($P \"p1\" & $P \"p2\")", data_file("reach/pn_cycle.pnml")});
    EXPECT_EQ(run.exit_code, 0);
    // Normalising moves the negation inwards to the atoms: ~(a & b) becomes ~a | ~b, with the
    // parentheses gone.
    EXPECT_TRUE(
        contains(run.err,
                 "\n Predicate before normalisation: ~($ P \"p1\" & $ P \"p2\")\n Predicate after "
                 "normalisation: ~ $ P \"p1\" | ~ $ P \"p2\"\n"))
        << run.err;
    EXPECT_TRUE(contains(run.out, kFound));
    // A constant has nothing to normalise, so both lines read true, and the trivial notice must
    // follow them directly.
    run = run_kelvix({"-F", "-v3", "-d", "true", data_file("deadlock/chain.pnml")});
    EXPECT_TRUE(
        contains(run.err, std::string("\n Predicate before normalisation: true\n Predicate after "
                                      "normalisation: true\n") +
                              kTrivial))
        << run.err;
}

TEST(KelvixReachability, XmlResult)
{
    ScratchDir dir;
    std::string out = dir.path + "/out.xml";
    // The name after the input file is where the result goes.
    ProgramRun run = run_kelvix({"-F", "-d", "$P \"p2\"", data_file("reach/pn_cycle.pnml"), out});
    EXPECT_EQ(run.exit_code, 0);
    std::string xml = read_file(out);
    EXPECT_TRUE(
        contains(xml,
                 "<result status=\"success\" message=\"there is a reachable state satisfying the "
                 "predicate\">"))
        << xml;
    // The cost is the one the console prints for this predicate in the verdict table, where the
    // path is t1 alone.
    EXPECT_TRUE(contains(xml, "<solutions>\n\t\t<solution cost=\"1\">")) << xml;
    // With a result file given, the verdict goes there and must not be repeated on stdout.
    EXPECT_FALSE(contains(run.out, "reachable")) << run.out;
}

TEST(KelvixReachability, PredicateFromFile)
{
    ScratchDir dir;
    std::string name = dir.path + "/p.txt";
    // Inside a file the text may begin with "@", since only the start of the command-line argument
    // is read as a file mark. The result must equal that of the parenthesised form in the verdict
    // table.
    write_file(name, "@T \"t2\"\n");
    ProgramRun run = run_kelvix({"-F", "-d", "@" + name, data_file("reach/pn_cycle.pnml")});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(contains(run.out, std::string("\nSOLUTION 0:\nt1\npath cost: 1\n") + kFound))
        << run.out;
}

// Predicates of tens of thousands of operands chained by one operator are
// checked like short ones; nesting of other kinds deeper than 250 levels is
// refused with an error.
TEST(KelvixReachability, LongChainsAndDeepNesting)
{
    // The number of operands must be odd. Equal operands cancel in pairs to true, so 3001 of them
    // leave the atom itself and t1 is needed to reach it, while 3000 would make the whole chain
    // true and the empty path would do.
    std::string iff = "$P \"p2\"";
    for (int i = 0; i < 3000; ++i)
        iff += " <-> $P \"p2\"";  // 3001 equal operands: $P "p2" itself
    // Negations do not form a chain of one operator between operands, so each adds a level; 250 of
    // them around a constant already count as too deep.
    std::string nested = std::string(250, '~') + "true";
    struct Case {
        std::string file;
        std::string text;  // written to a scratch file when file is empty
        int exit_code;
        std::string out, err;
    } cases[] = {
        {std::string(KX_TEST_DATA_DIR) + "/../fuzz/regressions/veliq/add-chain-30000.txt", "", 0,
         std::string("\nSOLUTION 0:\ntotal cost of all paths: 0\n") + kFound, kTrivial},
        {"", iff, 0, std::string("\nSOLUTION 0:\nt1\npath cost: 1\n") + kFound, ""},
        {"", nested, 2, "",
         "\nError: the predicate is nested more than 250 levels deep\n\nError: failed to expand reachability "
         "expression:\nFailed to read the property\n"},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        // The predicates are passed through files, which keeps the long ones off the command line.
        // The scratch file is written anew for each text, which is fine because a run has ended
        // before the next case starts.
        std::string name = c.file;
        if (name.empty()) {
            name = dir.path + "/p.txt";
            write_file(name, c.text);
        }
        ProgramRun run = run_kelvix({"-F", "-d", "@" + name, data_file("reach/pn_cycle.pnml")});
        // Only the first 20 characters label a failure, since the chain runs to many thousands.
        EXPECT_EQ(run.exit_code, c.exit_code) << c.text.substr(0, 20) << run.err;
        EXPECT_TRUE(contains(run.out, c.out)) << c.text.substr(0, 20) << run.out;
        EXPECT_TRUE(contains(run.err, c.err)) << c.text.substr(0, 20) << run.err;
    }
}

// A failure ends the run without a verdict and without the timing line; the
// temporary file that held the predicate text is gone.
TEST(KelvixReachability, FailuresEndWithoutVerdict)
{
    // The cases fail at different points: a predicate file that cannot be opened, a net type the
    // mode does not take, a signal atom on a net that is not an STG, an operator that merged
    // processes lack, and a syntax error.
    struct Case {
        Args args;
        std::string error;
    } cases[] = {
        {{"-F", "-d", "@missing.txt", data_file("deadlock/chain.pnml")},
         "\nError: cannot open \"missing.txt\" for input\n\nError: failed to expand reachability expression:\nFailed "
         "to read the property\n"},
        {{"-Fs", "-d", "true", data_file("deadlock/chain.pnml")},
         "\nError: unexpected net type: branching_process:low_level_net\nthe current mode takes "
         "only these net types: branching_process:STG\n"},
        {{"-F", "-d", "$S \"a\"", data_file("reach/pn_cycle.pnml")},
         "\nError: failed to expand reachability expression:\n"},
        {{"-F", "-d", "card downclose E 1 > 0", data_file("merged/chain-mp.pnml")},
         "\nError: failed to expand reachability expression:\nOperator can only be applied in a branching process: "
         "downclose E 1\n"},
        {{"-F", "-d", "$P \"nowhere\" |", data_file("reach/pn_cycle.pnml")},
         "\nError: failed to expand reachability expression:\nFailed to read the property\n"},
    };
    // A directory of its own keeps files of other processes out of the search below. It is
    // declared before the override because locals are destroyed in reverse order: the override
    // ends first, then the directory goes.
    ScratchDir tmp;
    TmpdirOverride tmpdir(tmp.path);
    for (const Case& c : cases) {
        ProgramRun run = run_kelvix(c.args);
        EXPECT_EQ(run.exit_code, 2) << c.args[2] << run.err;
        // The predicate is the third argument in every case, which is why args[2] serves as the
        // label; a new case should keep that order.
        EXPECT_TRUE(contains(run.err, c.error)) << c.args[2] << run.err;
        EXPECT_FALSE(contains(run.out, "reachable")) << run.out;
        EXPECT_FALSE(contains(run.out, "SAT/Total time")) << run.out;
        // rfind with position 0 can match only at the start of the name, so it returns 0 for a
        // name that begins with "_tmp" and npos for others. The search is repeated after each run,
        // so a leftover shows up with the case that made it.
        for (const auto& entry : std::filesystem::directory_iterator(tmp.path))
            EXPECT_NE(entry.path().filename().string().rfind("_tmp", 0), 0u) << entry.path();
    }
}

// The counterpart of the failure test for a run that ends well, and stricter: the directory must
// be empty, whatever the names.
TEST(KelvixReachability, NoTemporaryFileLeftAfterSuccess)
{
    ScratchDir tmp;
    TmpdirOverride tmpdir(tmp.path);
    ProgramRun run = run_kelvix({"-F", "-d", "true", data_file("deadlock/chain.pnml")});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(contains(run.out,
                         "\nSOLUTION 0:\ntotal cost of all paths: 0\n\nthere is a reachable state "
                         "satisfying the predicate\n"))
        << run.out;
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(tmp.path)) {
        // Adds the path of a leftover file to the report, which the count alone would not give.
        EXPECT_NE(entry.path().filename().string().rfind("_tmp", 0), 0u) << entry.path();
        ++entries;
    }
    EXPECT_EQ(entries, 0u);
}

}  // namespace

namespace {

// The code-conflict checks asked as -Fs predicates over two configurations
// give the verdicts of -C and -U.
TEST(KelvixReachability, CodeConflictsAsPredicates)
{
    // One $ reads the first configuration and two read the second, so this says that the two agree
    // on the value of every signal that is not a dummy.
    const std::string same_code = "forall s in SIGNALS \\ DUMMY { $s <-> $$s }";
    // Pairs a mode that has its own conflict check with a predicate asking the same thing. For -C,
    // some local signal is enabled in exactly one of the two configurations; for -U, some place is
    // marked in exactly one.
    struct Check {
        const char* mode;
        std::string predicate;
        const char* found;
    } checks[] = {
        {"-C", same_code + " & exists s in LOCAL { @s ^ @@s }",
         "\nCSC conflict has been detected\n"},
        {"-U", same_code + " & exists p in PLACES { $p ^ $$p }",
         "\nUSC conflict has been detected\n"},
    };
    // Counts the conflicts so that agreement cannot be empty: if no input had one, the comparisons
    // would still pass with both sides saying no.
    size_t conflicts = 0;
    for (const char* input :
         {"code/csc4.pnml", "reach/usc_only.pnml", "pnml/cycle4.pnml", "reach/stg_dummy.pnml",
          "reach/stg_choice.pnml", "deadlock/dummy_tail.pnml", "normalcy/mixed.pnml",
          "normalcy/other.pnml"}) {
        for (const Check& c : checks) {
            ProgramRun code = run_kelvix({c.mode, data_file(input)});
            ProgramRun reach = run_kelvix({"-Fs", "-d", c.predicate, data_file(input)});
            bool conflict = contains(code.out, c.found);
            conflicts += conflict ? 1 : 0;
            EXPECT_EQ(contains(reach.out, kFound), conflict)
                << c.mode << " " << input << code.out << reach.out;
            // Needed beside the check for the found text: a run that failed without a verdict
            // would also lack that text, and would pass as agreement on an input with no conflict.
            EXPECT_EQ(contains(reach.out, kNone), !conflict)
                << c.mode << " " << input << reach.out << reach.err;
        }
    }
    // csc4 has both conflicts, usc_only only the USC one.
    EXPECT_EQ(conflicts, 3u);
}

}  // namespace
