// kelvix -E, -G and -S end to end on the C-element and a few edge inputs:
// console text, text and XML files and the unmapped Verilog module.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"
#include "verilog_reader.h"

namespace {

const std::string kCElement = data_file("synth/fx_c.pnml");

// Runs kelvix in a scratch directory with the output file `out` and returns
// the run and the file's content ("<none>" when it was not written).
struct FileRun {
    ProgramRun run;
    std::string file;
};

// A Verilog file is handed to the Verilog reader too.
FileRun run_with_output(const std::vector<std::string>& args, const std::string& out)
{
    ScratchDir dir("kx_synth");
    std::string path = dir.path + "/" + out;
    std::vector<std::string> all = args;
    all.push_back(path);
    FileRun result;
    result.run = run_kelvix(all);
    result.file = std::filesystem::exists(path) ? read_file(path) : "<none>";
    if (result.file != "<none>" && out.size() > 2 && out.substr(out.size() - 2) == ".v")
        expect_verilog_compiles(path);
    return result;
}

}  // namespace

// The synthesis tests hand their Verilog files to iverilog when it is
// installed; CI installs it and sets KX_REQUIRE_IVERILOG.
TEST(VerilogReader, IsInstalled)
{
    if (iverilog_installed())
        return;
    if (getenv("KX_REQUIRE_IVERILOG"))
        FAIL() << "iverilog is not installed (Debian package iverilog)";
    GTEST_SKIP() << "iverilog is not installed (Debian package iverilog): the Verilog files "
                    "of the synthesis tests are not compiled";
}

TEST(SynthesisRun, ConsoleEquationsOfEachMode)
{
    struct Case {
        const char* mode;
        std::vector<std::string> parts;
    } cases[] = {
        {"-E",
         {"\nSOLUTION 0:\nSignal c (cost 5)\nTriggers (approximation): a b\nContext: c\nEquation (5 lits): ",
          "\nEquations derived (literals=5)\n\nOriginal Num Var/Cl/Lit"}},
        {"-G",
         {"\nSOLUTION 0:\nSignal c SET (cost 2)\nTriggers (approximation): a b\nContext:\nEquation (2 lits): a b\n"
          "\nSOLUTION 1:\nSignal c RESET (cost 2)\nTriggers (approximation): a b\nContext:\nEquation (2 lits): a' b'\n"
          "\nEquations derived (literals=4)\n"}},
        {"-S",
         {"\nSOLUTION 0:\nSignal c SET (cost 2)\n", "Equation (2 lits): a b\n",
          "\nSOLUTION 1:\nSignal c RESET (cost 2)\n", "Equation (2 lits): a' b'\n",
          "\nEquations derived (literals=4)\n"}},
    };
    for (const Case& c : cases) {
        for (const char* out : {"", "cerr"}) {
            std::vector<std::string> args = {c.mode, kCElement};
            if (*out)
                args.push_back(out);
            ProgramRun run = run_kelvix(args);
            EXPECT_EQ(run.exit_code, 0) << c.mode << " " << out;
            EXPECT_EQ(run.err, "") << c.mode;
            for (const std::string& part : c.parts)
                EXPECT_TRUE(contains(run.out, part)) << c.mode << " " << out << ": " << part << "\n"
                                                     << run.out;
            EXPECT_TRUE(contains(run.out, "\n SAT/Total time: ")) << c.mode;
        }
    }
}

TEST(SynthesisRun, ComplexGateVerilogModule)
{
    FileRun r = run_with_output({"-E", kCElement}, "out.v");
    EXPECT_EQ(r.run.exit_code, 0);
    const std::string head =
        "module KELVIX_unmapped_implementation(c, a, b);\n    output c;\n    input a, b;\n\n"
        "    // complex-gate implementation, each 'assign' statement is assumed to be ATOMIC;\n"
        "    // total cost=5\n\n    assign c = ";
    const std::string tail =
        "; // cost=5\n\n    // initial values of the signals\n    // !a !b !c\nendmodule\n";
    ASSERT_GT(r.file.size(), head.size() + tail.size());
    EXPECT_EQ(r.file.substr(0, head.size()), head);
    EXPECT_EQ(r.file.substr(r.file.size() - tail.size()), tail);
    // The equation between them is the 5-literal function of the C-element.
    const std::string equation =
        r.file.substr(head.size(), r.file.size() - head.size() - tail.size());
    EXPECT_EQ(std::count(equation.begin(), equation.end(), 'a') +
                  std::count(equation.begin(), equation.end(), 'b') +
                  std::count(equation.begin(), equation.end(), 'c'),
              5)
        << equation;
    EXPECT_FALSE(contains(r.run.out, "SOLUTION"));
}

TEST(SynthesisRun, ElementVerilogModules)
{
    struct Case {
        const char* mode;
        std::vector<std::string> lines;
    } cases[] = {
        {"-G",
         {"\n    // gC implementation, each 'assign' statement is assumed to be ATOMIC;\n    // total cost=4\n",
          "\n    // SET=a & b, RESET=~a & ~b, cost=4\n",
          "\n    assign c = a & b | c & (a | b);\n"}},
        {"-S",
         {"\n    // standard-C implementation, each 'assign' statement is assumed to be ATOMIC;\n    // total cost=4\n",
          "\n\n    // Signal c cost=4\n    assign c_SET = a & b; // cost=2\n    assign c_RESET = ~a & ~b; // cost=2\n"
          "    assign c = c_SET & ~c_RESET | c & (c_SET | ~c_RESET); // C-element with one inverted input\n",
          "\n    // !a !b !c !c_SET c_RESET\nendmodule\n"}},
    };
    for (const Case& c : cases) {
        FileRun r = run_with_output({c.mode, kCElement}, "out.v");
        EXPECT_EQ(r.run.exit_code, 0) << c.mode;
        for (const std::string& line : c.lines)
            EXPECT_TRUE(contains(r.file, line)) << c.mode << ": " << line << "\n" << r.file;
    }
}

TEST(SynthesisRun, XmlResultDocument)
{
    FileRun r = run_with_output({"-E", kCElement}, "out.xml");
    EXPECT_EQ(r.run.exit_code, 0);
    for (const char* part :
         {"<result status=\"success\" message=\"Equations derived (literals=5)\">",
          "<solution cost=\"5\" message=\"alternative implementations of c\">",
          "<signal>c</signal>",
          "<triggers>\n\t\t\t\t<signal>a</signal>\n\t\t\t\t<signal>b</signal>",
          "<implementation cost=\"5\">\n\t\t\t\t<context>\n\t\t\t\t\t<signal>c</signal>",
          "<equation>\n\t\t\t\t\t<text>"})
        EXPECT_TRUE(contains(r.file, part)) << part << "\n" << r.file;

    // Without equations the result is a failure, though the run ends
    // without an error.
    FileRun none = run_with_output({"-E", data_file("synth/inputs_only.pnml")}, "out.xml");
    EXPECT_EQ(none.run.exit_code, 0);
    EXPECT_TRUE(
        contains(none.file, "<result status=\"failure\" message=\"Cannot derive equation\">"))
        << none.file;
    EXPECT_TRUE(contains(none.file, "<solutions/>")) << none.file;
}

TEST(SynthesisRun, TextFilesByNameAndWithoutSolutions)
{
    // Any other name, an upper-case suffix included, is a text file.
    FileRun text = run_with_output({"-E", kCElement}, "a.V");
    EXPECT_EQ(text.run.exit_code, 0);
    EXPECT_EQ(text.file.substr(0, 23), "\nYES\nSignal c (cost 5)\n");
    EXPECT_FALSE(contains(text.file, "Equations derived"));

    ProgramRun console = run_kelvix({"-E", data_file("synth/inputs_only.pnml")});
    EXPECT_EQ(console.exit_code, 0);
    EXPECT_TRUE(contains(console.out, "\nCannot derive equation\n")) << console.out;

    FileRun listing = run_with_output({"-G", data_file("synth/inputs_only.pnml")}, "out.txt");
    EXPECT_EQ(listing.file, "NO\n");
}

// An STG without output and internal signals: each mode writes a module
// that a Verilog reader takes, without gates; the synthesis modes keep the
// failure text in it as a comment.
TEST(SynthesisRun, WithoutOutputsEveryModeWritesAModuleWithoutGates)
{
    const std::string tail = "\n\n    // initial values of the signals\n    // !a\nendmodule\n";
    const struct {
        const char* mode;
        int status;  // -T writes kelvix.mci, whose format is deprecated
        std::string module;
    } cases[] = {
        {"-E", 0,
         "module KELVIX_unmapped_implementation(a);\n    input a;\n\n"
         "    // Failed to synthesise the specification" +
             tail},
        {"-G", 0,
         "module KELVIX_unmapped_implementation(a);\n    input a;\n\n"
         "    // Failed to synthesise the specification" +
             tail},
        {"-S", 0,
         "module KELVIX_unmapped_implementation(a);\n    input a;\n\n"
         "    // Failed to synthesise the specification" +
             tail},
        {"-T", 1,
         "module KELVIX_mapped_implementation(a);\n    input a;\n\n"
         "    // mapped implementation; total area=0.00" +
             tail},
    };
    for (const auto& c : cases) {
        ScratchDir dir("kx_synth");
        ProgramRun run = run_in_dir(dir.path, KX_KELVIX_PATH,
                                    {c.mode, data_file("synth/inputs_only.pnml"), "out.v"});
        EXPECT_EQ(run.exit_code, c.status) << c.mode << run.err;
        EXPECT_EQ(read_file(dir.path + "/out.v"), c.module) << c.mode;
        expect_verilog_compiles(dir.path + "/out.v");
    }
}

TEST(SynthesisRun, CscConflictStopsBeforeAnyResult)
{
    // The first output y has an equation, the second z a conflict: the run
    // ends with the error and writes nothing.
    for (const char* out : {"out.v", "out.xml", "out.txt"}) {
        FileRun r = run_with_output({"-E", data_file("synth/conflict_second.pnml")}, out);
        EXPECT_EQ(r.run.exit_code, 2) << out;
        EXPECT_EQ(r.run.err, "\nError: CSC conflict for output signal z: cannot derive equation\n")
            << out;
        EXPECT_EQ(r.file, "<none>") << out;
        EXPECT_FALSE(contains(r.run.out, "SAT/Total time")) << out;
    }
    ProgramRun run = run_kelvix({"-S", data_file("code/csc4.pnml")});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, "\nError: CSC conflict for output signal b: cannot derive equation\n");
    EXPECT_FALSE(contains(run.out, "SOLUTION"));
}

TEST(SynthesisRun, UnwritableFilesFallBackToTheErrorStream)
{
    for (const char* name : {"out.v", "out.txt"}) {
        const std::string path = "/nonexistent-dir/" + std::string(name);
        ProgramRun run = run_kelvix({"-E", kCElement, path});
        EXPECT_EQ(run.exit_code, 1) << name;
        const std::string warning = "\nWarning: cannot open \"" + path + "\" for output\n";
        EXPECT_EQ(run.err.substr(0, warning.size()), warning) << name;
        // Nothing is lost: the result follows the warning.
        EXPECT_TRUE(contains(
            run.err, std::string(name) == "out.v" ? "assign c = " : "\nYES\nSignal c (cost 5)"))
            << run.err;
    }
}

TEST(SynthesisRun, OtherInputKindsKeepTheLoaderError)
{
    for (const char* mode : {"-E", "-G", "-S"}) {
        for (const char* fixture : {"deadlock/chain.pnml", "merged/chain-mp.pnml"}) {
            ProgramRun run = run_kelvix({mode, data_file(fixture)});
            EXPECT_EQ(run.exit_code, 2) << mode << " " << fixture;
            EXPECT_TRUE(contains(run.err, "\nError: unexpected net type: ")) << run.err;
        }
    }
}

TEST(SynthesisRun, WarningsOncePerRunOrOncePerEncoding)
{
    // The prefix's warnings and the conflict-free notice come once per run;
    // the one of +l on a net with conflicts once per encoding of the
    // relation (two per function of -G: the difference sets, the covers).
    const std::string dummies =
        "\nWarning: there are dummy cut-offs; the result will not be reliable\n";
    const std::string inclusion =
        "\nWarning: +l is valid only for (dynamically) conflict-free nets; the result may be incorrect\n";
    const std::string conflict_free =
        "\nThe net is (dynamically) conflict-free: optimized method is used.";
    struct Case {
        std::vector<std::string> args;
        std::string err;
        size_t notices;
    } cases[] = {
        {{"-E", "code/dummy_cutoff.pnml"}, dummies, 1},
        {{"-G", "code/dummy_cutoff.pnml"}, dummies, 1},
        {{"-S", "code/dummy_cutoff.pnml"}, dummies, 1},
        {{"-S", "-s", "code/dummy_cutoff.pnml"}, dummies, 1},
        {{"-E", "-l+", "code/choice.pnml"}, inclusion + inclusion, 0},
        {{"-G", "-l+", "code/choice.pnml"}, inclusion + inclusion + inclusion + inclusion, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.back() = data_file(args.back());
        ProgramRun run = run_kelvix(args);
        const std::string line = c.args[0] + " " + c.args[1];
        EXPECT_EQ(run.exit_code, 1) << line;
        EXPECT_EQ(run.err, c.err) << line;
        EXPECT_EQ(occurrences(run.out, conflict_free), c.notices) << line;
        EXPECT_TRUE(contains(run.out, "\nEquations derived (literals=")) << line;
    }
}
