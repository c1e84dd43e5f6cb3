// kelvix -D end to end on hand-written prefixes: verdicts, traces, the
// result destinations and the timing line.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "deadlock_results.h"
#include "run_program.h"

namespace {

using Args = std::vector<std::string>;

// Takes a bare file name. The table in TextResultFiles spells out deadlock/ itself because
// expect_deadlock_result_files passes its inputs straight to data_file.
std::string fixture(const char* name)
{
    return data_file(std::string("deadlock/") + name);
}

// Reads the digits at pos (at least one); false when there are none.
bool skip_digits(const std::string& s, size_t& pos)
{
    size_t start = pos;
    // isdigit is undefined for negative values other than EOF, so a char that may be signed goes
    // through unsigned char first.
    while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])))
        ++pos;
    return pos > start;
}

// Moves pos past text only on a match; a mismatch leaves it where it was. compare clips at the end
// of s, so a text longer than what remains is a plain mismatch.
bool skip_text(const std::string& s, size_t& pos, const std::string& text)
{
    if (s.compare(pos, text.size(), text) != 0)
        return false;
    pos += text.size();
    return true;
}

// A time with two decimals.
bool skip_time(const std::string& s, size_t& pos)
{
    size_t before = pos;
    // The last test fixes the decimals at two: "0.05" ends at pos 4 with the point at index 1 and
    // passes, "0.5" is too short, and "1.234" has a digit where the point must be.
    return skip_digits(s, pos) && skip_text(s, pos, ".") && skip_digits(s, pos) &&
           pos - before >= 4 && s[pos - 3] == '.';
}

// The driver's tail from pos to the end: the formula statistics and the
// time line, no line end.
bool is_driver_tail(const std::string& s, size_t pos)
{
    // The && chain runs left to right and each call moves the local pos on for the next, so the
    // order of the calls is the format. The closing size test rejects anything after the second
    // time, a line end included.
    return skip_text(s, pos, "\nOriginal Num Var/Cl/Lit\t\t\t") && skip_digits(s, pos) &&
           skip_text(s, pos, "/") && skip_digits(s, pos) && skip_text(s, pos, "/") &&
           skip_digits(s, pos) && skip_text(s, pos, "\n SAT/Total time: ") && skip_time(s, pos) &&
           skip_text(s, pos, "/") && skip_time(s, pos) && pos == s.size();
}

TEST(KelvixDeadlock, DeadlockFreePrefixOutputIsExact)
{
    std::string input = fixture("selfloop.pnml");
    ProgramRun run = run_kelvix({"-D", input});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    // The program echoes the input path as it was given, so the expected head is built from the
    // same string.
    std::string head =
        "\nfile: " + input + "\n |B|=2 |E|=1 |C|=1 |BE|=1 |EB|=1\nthe system is deadlock-free\n";
    EXPECT_EQ(run.out.substr(0, head.size()), head);
    EXPECT_TRUE(is_driver_tail(run.out, head.size())) << run.out;
}

TEST(KelvixDeadlock, VerdictsAgreeAcrossMethodsAndSolvers)
{
    // Each option set, the empty one first, runs on all four inputs; label names the set in the
    // failure messages.
    for (Args options :
         {Args{}, Args{"-m1"}, Args{"-m2"}, Args{"-$0"}, Args{"-$0", "-m1"}, Args{"-!"}}) {
        std::string label;
        for (const std::string& o : options)
            label += o + " ";
        Args args = {"-D"};
        args.insert(args.end(), options.begin(), options.end());

        Args chain = args;
        chain.push_back(fixture("chain.pnml"));
        ProgramRun run = run_kelvix(chain);
        // The exit code carries the verdict: 1 for a deadlock, 0 for a deadlock-free input.
        EXPECT_EQ(run.exit_code, 1) << label;
        EXPECT_EQ(run.err, kNoCutoffsWarning) << label;
        EXPECT_NE(run.out.find("\nSOLUTION 0:\nt1\npath cost: 1\n\nthe system has a deadlock\n"),
                  std::string::npos)
            << label << run.out;

        Args selfloop = args;
        selfloop.push_back(fixture("selfloop.pnml"));
        run = run_kelvix(selfloop);
        EXPECT_EQ(run.exit_code, 0) << label;
        EXPECT_NE(run.out.find("\nthe system is deadlock-free\n"), std::string::npos)
            << label << run.out;

        Args stg = args;
        stg.push_back(data_file("pnml/cycle4.pnml"));
        run = run_kelvix(stg);
        EXPECT_EQ(run.exit_code, 0) << label << run.err;
        EXPECT_NE(run.out.find("\nthe system is deadlock-free\n"), std::string::npos)
            << label << run.out;

        // A trace of two events: the names are joined by a comma and a space, and the cost is 2.
        Args dummy = args;
        dummy.push_back(fixture("dummy_tail.pnml"));
        run = run_kelvix(dummy);
        EXPECT_NE(run.out.find("\nSOLUTION 0:\na+, d\npath cost: 2\n\nthe system has a deadlock\n"),
                  std::string::npos)
            << label << run.out;
    }
}

TEST(KelvixDeadlock, EventIndicesWithAt)
{
    // The event printed as t1 without -@ appears here as its index 0, the same number the XML
    // result gives in its event attribute.
    ProgramRun run = run_kelvix({"-D", "-@", fixture("chain.pnml")});
    EXPECT_NE(run.out.find("\nSOLUTION 0:\n0\npath cost: 1\n"), std::string::npos) << run.out;
}

TEST(KelvixDeadlock, EmptyTraceOfAPrefixWithoutEvents)
{
    // The trace line is still printed when there is nothing to list, hence the blank line between
    // the heading and the cost of 0.
    ProgramRun run = run_kelvix({"-D", fixture("no_events.pnml")});
    EXPECT_NE(run.out.find("\nSOLUTION 0:\n\npath cost: 0\n\nthe system has a deadlock\n"),
              std::string::npos)
        << run.out;
}

TEST(KelvixDeadlock, AllSolutions)
{
    ProgramRun run = run_kelvix({"-D", "-a", fixture("choice.pnml")});
    // Both solutions must stand next to each other, and the verdict comes once, after the last.
    auto both = [](const char* first, const char* second) {
        return std::string("\nSOLUTION 0:\n") + first + "\npath cost: 1\n\nSOLUTION 1:\n" + second +
               "\npath cost: 1\n\nthe system has a deadlock\n";
    };
    // The order in which the solver finds the two solutions is not part of the contract, so either
    // one passes.
    EXPECT_TRUE(run.out.find(both("t1", "t2")) != std::string::npos ||
                run.out.find(both("t2", "t1")) != std::string::npos)
        << run.out;
    // With -a1 the search stops at one solution; which of the two it is stays open.
    run = run_kelvix({"-D", "-a1", fixture("choice.pnml")});
    EXPECT_NE(run.out.find("SOLUTION 0:"), std::string::npos);
    EXPECT_EQ(run.out.find("SOLUTION 1:"), std::string::npos);
}

// With -f the shorter of the two deadlocks is reported, whatever the
// method and the solver, and the other one is never the answer.
TEST(KelvixDeadlock, MinimumCostFindsTheShortestDeadlock)
{
    for (const char* method : {"-m1", "-m2"})
        for (const char* solver : {"-$0", "-$1"}) {
            ProgramRun run = run_kelvix({"-D", "-f", method, solver, fixture("chain2.pnml")});
            EXPECT_NE(
                run.out.find("\nSOLUTION 0:\nt1\npath cost: 1\n\nthe system has a deadlock\n"),
                std::string::npos)
                << method << " " << solver << run.out;
            // Looks through the whole output, so a longer solution printed before or after the
            // expected one fails too.
            EXPECT_EQ(run.out.find("path cost: 2"), std::string::npos) << run.out;
        }
}

TEST(KelvixDeadlock, TextResultFiles)
{
    // The first two rows write the same out.txt in one directory, so the second run must replace
    // the earlier text, not append to it.
    expect_deadlock_result_files({
        {"deadlock/chain.pnml", "out.txt", kDeadlockAfterT1Text},
        {"deadlock/selfloop.pnml", "out.txt", kDeadlockFreeText},
        // Upper-case suffix: a text file, not XML.
        {"deadlock/chain.pnml", "r.XML", kDeadlockAfterT1Text},
    });
}

TEST(KelvixDeadlock, UnopenableTextFileGoesToStandardError)
{
    ProgramRun run = run_kelvix({"-D", fixture("chain.pnml"), "nodir/o.txt"});
    EXPECT_EQ(run.exit_code, 1);
    // The order matters: the warnings come first, then the text that the file would have held. The
    // exit code stays that of the deadlock verdict.
    EXPECT_EQ(run.err, std::string(kNoCutoffsWarning) +
                           "\nWarning: cannot open \"nodir/o.txt\" for output\n" +
                           "\nYES\n_SEQUENCE:\nt1\n");
}

TEST(KelvixDeadlock, CerrIsTheConsole)
{
    ProgramRun plain = run_kelvix({"-D", fixture("chain.pnml")});
    ProgramRun cerr = run_kelvix({"-D", fixture("chain.pnml"), "cerr"});
    // Times differ from run to run, so standard output is compared through without_times, while
    // standard error must match exactly.
    EXPECT_EQ(without_times(plain.out), without_times(cerr.out));
    EXPECT_EQ(plain.err, cerr.err);
}

TEST(KelvixDeadlock, XmlResultDocument)
{
    ScratchDir dir;
    std::string out = dir.path + "/r.xml";
    run_kelvix({"-D", fixture("chain.pnml"), out});
    EXPECT_EQ(read_file(out), kDeadlockAfterT1Xml);
    // Reuses the path of the first run, so the exact comparison also shows that the old document
    // is replaced whole.
    run_kelvix({"-D", fixture("selfloop.pnml"), out});
    EXPECT_EQ(read_file(out), kDeadlockFreeXml);
}

TEST(KelvixDeadlock, StoredFormula)
{
    ScratchDir dir;
    // formula.cnf is looked for in the directory the program runs in, so the shell changes to the
    // scratch directory first. The single quotes keep paths with spaces in one piece.
    std::string cmd = "cd '" + dir.path + "' && '" + KX_KELVIX_PATH + "' -D -s '" +
                      fixture("chain.pnml") + "' >/dev/null 2>&1";
    // The deadlock in chain.pnml makes the program exit with 1, so a nonzero status is expected
    // here; -1 means that system itself failed.
    ASSERT_NE(system(cmd.c_str()), -1);
    // The DIMACS header must be the very start of the file. On an empty file substr gives an empty
    // string, and the comparison fails without throwing.
    EXPECT_EQ(read_file(dir.path + "/formula.cnf").substr(0, 6), "p cnf ");
}

}  // namespace
