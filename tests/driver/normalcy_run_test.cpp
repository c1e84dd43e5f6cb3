// kelvix -N end to end: the verdicts, the texts of each kind of violation
// on the console, in a text file and in XML, and the early violations that
// need no SAT call.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

using Args = std::vector<std::string>;

// Without a SAT call the formula has no variable and no clause.
const char* kEmptyFormula = "\nOriginal Num Var/Cl/Lit\t\t\t0/0/0\n SAT/Total time: ";

TEST(KelvixNormalcy, ConsoleVerdicts)
{
    struct Case {
        const char* file;
        Args options;
        int exit_code;
        std::string out;  // a part of the standard output
        bool sat_call;
    } cases[] = {
        {"pnml/cycle4.pnml", {}, 0, "\nthere are no normalcy violations\n", true},
        {"normalcy/mixed.pnml",
         {},
         0,
         "\nSOLUTION 0:\na+, b-, c+\ntriggers: a+, b-\n\nNormalcy violation due to different triggers' signs for "
         "signal c\n\nnormalcy is violated\n",
         false},
        {"normalcy/contra.pnml",
         {},
         0,
         "\nSOLUTION 0:\na+, c+, b+, c-\ntriggers: b+\na+, c+\ntriggers: a+\n\nNormalcy violation due to "
         "contradictious normalcy type hypotheses for signal c\n(the paths show violations of p- and n-normalcy "
         "correspondingly)\n\nnormalcy is violated\n",
         false},
        // {} and {a+, a-} have the same code; b is excited only in the second.
        {"code/csc4.pnml",
         {},
         0,
         "\nSOLUTION 0:\n\na+, a-\n\nNormalcy violation due to a CSC conflict for signal b\n",
         true},
        {"code/csc4.pnml",
         {"-m1"},
         0,
         "\nNormalcy violation due to a CSC conflict for signal b\n",
         true},
        // c is p-normal by its triggers: {a+} has c excited, {a+, b+, d+}
        // has not, and d changes on the way.
        {"normalcy/other.pnml",
         {},
         0,
         "\nSOLUTION 0:\na+, c+\ntriggers: a+\na+\na+, b+, d+\n\nNormalcy violation for signal c:\nn-normalcy is "
         "violated according to the first path\np-normalcy is violated according to the other two paths\n\nnormalcy "
         "is violated\n",
         true},
    };
    for (const Case& c : cases) {
        Args args = {"-N"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(data_file(c.file));
        ProgramRun run = run_kelvix(args);
        EXPECT_EQ(run.exit_code, c.exit_code) << c.file << run.err;
        EXPECT_EQ(run.err, "") << c.file;
        EXPECT_TRUE(contains(run.out, c.out)) << c.file << run.out;
        EXPECT_EQ(contains(run.out, kEmptyFormula), !c.sat_call) << c.file << run.out;
    }
}

TEST(KelvixNormalcy, SignalWithoutTriggersIsAnError)
{
    ProgramRun run = run_kelvix({"-N", data_file("normalcy/nohyp.pnml")});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, "\nError: cannot make a hyphothesis about the normalcy type of c\n");
    EXPECT_FALSE(contains(run.out, "normalcy violations")) << run.out;
    EXPECT_FALSE(contains(run.out, "normalcy is violated")) << run.out;
    EXPECT_FALSE(contains(run.out, "SAT/Total time")) << run.out;
}

TEST(KelvixNormalcy, ResultFiles)
{
    ScratchDir dir;
    struct Case {
        const char* input;
        const char* file;
        std::vector<std::string> parts;  // of the file, in this order
    } cases[] = {
        // A text file holds the example traces without the messages.
        {"normalcy/mixed.pnml", "mixed.txt", {"\nYES\na+, b-, c+\n"}},
        {"normalcy/mixed.pnml",
         "mixed.xml",
         {"<result status=\"success\" message=\"normalcy is violated\">",
          "<solution cost=\"3\" signal=\"c\" reason=\"mixed_triggers\" normalcy_type_hypothesis=\"?\" "
          "message=\"Normalcy violation due to different triggers' signs for signal c\">",
          "<trace>", "transition=\"c+\"", "</trace>", "<triggers>", "transition=\"a+\"",
          "transition=\"b-\"", "</triggers>"}},
        {"normalcy/contra.pnml",
         "contra.xml",
         {"<solution cost=\"6\" signal=\"c\" reason=\"contradictious_hypotheses\" normalcy_type_hypothesis=\"?\" "
          "message=\"Normalcy violation due to contradictious normalcy type hypotheses for signal c; the two traces "
          "show violations of p- and n-normalcy correspondingly\""}},
        {"code/csc4.pnml",
         "csc4.xml",
         {"<solution cost=\"2\" signal=\"b\" reason=\"CSC_conflict\" normalcy_type_hypothesis=\"n\" "
          "message=\"Normalcy violation due to a CSC conflict for signal b\">"}},
        {"normalcy/other.pnml",
         "other.xml",
         {"<solution cost=\"4\" signal=\"c\" reason=\"other\" normalcy_type_hypothesis=\"n\" message=\"Normalcy "
          "violation for signal c: n-normalcy is violated according to the first trace, p-normalcy is violated "
          "according to the other two traces\">"}},
        {"pnml/cycle4.pnml",
         "none.xml",
         {"<result status=\"success\" message=\"there are no normalcy violations\">"}},
    };
    for (const Case& c : cases) {
        std::string out = dir.path + "/" + c.file;
        ProgramRun run = run_kelvix({"-N", data_file(c.input), out});
        EXPECT_EQ(run.exit_code, 0) << c.file << run.err;
        EXPECT_FALSE(contains(run.out, "SOLUTION")) << run.out;
        std::string text = read_file(out);
        size_t pos = 0;
        for (const std::string& part : c.parts) {
            size_t found = text.find(part, pos);
            ASSERT_NE(found, std::string::npos) << c.file << ": " << part << "\n" << text;
            pos = found + part.size();
        }
    }
    EXPECT_EQ(read_file(dir.path + "/mixed.txt"), "\nYES\na+, b-, c+\n");
}

// Every enumerated solution is its own pair: the enumeration ends and does
// not repeat a solution.
TEST(KelvixNormalcy, AllSolutionsEnd)
{
    for (const char* method : {"-m1", "-m2"}) {
        ProgramRun run = run_kelvix({"-N", "-a", method, data_file("normalcy/other.pnml")});
        EXPECT_EQ(run.exit_code, 0) << method;
        EXPECT_TRUE(contains(run.out, "\nSOLUTION 1:\n")) << run.out;
        std::vector<std::string> blocks;
        for (size_t pos = run.out.find("\nSOLUTION "); pos != std::string::npos;) {
            size_t body = run.out.find('\n', pos + 1);
            size_t next = run.out.find("\nSOLUTION ", body);
            size_t end = next == std::string::npos ? run.out.rfind("\nnormalcy") : next;
            std::string block = run.out.substr(body, end - body);
            for (const std::string& seen : blocks)
                EXPECT_NE(seen, block) << method << run.out;
            blocks.push_back(block);
            pos = next;
        }
        EXPECT_TRUE(contains(run.out, "\nnormalcy is violated\n")) << run.out;
        // An early violation is reported once.
        run = run_kelvix({"-N", "-a", method, data_file("normalcy/mixed.pnml")});
        EXPECT_TRUE(contains(run.out, "\nSOLUTION 0:\n")) << run.out;
        EXPECT_FALSE(contains(run.out, "\nSOLUTION 1:\n")) << run.out;
    }
}

// With -f a CSC conflict is looked for first; its solution is of the CSC
// kind, with both traces.
TEST(KelvixNormalcy, MinimumCostTakesACscConflictFirst)
{
    ProgramRun run = run_kelvix({"-N", "-f", data_file("code/csc4.pnml")});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(contains(
        run.out,
        "\nSOLUTION 0:\n\na+, a-\n\nNormalcy violation due to a CSC conflict for signal b\n"))
        << run.out;
    run = run_kelvix({"-N", "-f", data_file("normalcy/other.pnml")});
    EXPECT_TRUE(contains(run.out, "\nSOLUTION 0:\na+, c+\ntriggers: a+\na+\na+, b+, d+\n"))
        << run.out;
}

}  // namespace
