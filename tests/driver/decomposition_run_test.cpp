// kelvix -T end to end on the C-element: console text, XML, the mapped
// Verilog netlist, the STG files and the failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"
#include "verilog_reader.h"

namespace {

const std::string kCElement = data_file("synth/fx_c.pnml");

// Runs kelvix with `dir` as the working directory.
ProgramRun run_in(const ScratchDir& dir, const std::vector<std::string>& args)
{
    return run_in_dir(dir.path, KX_KELVIX_PATH, args);
}

bool exists(const ScratchDir& dir, const char* name)
{
    return std::filesystem::exists(dir.path + "/" + name);
}

}  // namespace

TEST(KelvixDecompose, ConsoleResultAndStgFiles)
{
    ScratchDir dir("kx_deco");
    ProgramRun run = run_in(dir, {"-T", kCElement});
    // The .mci writer's deprecation warning.
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_TRUE(
        contains(run.out,
                 "\nSOLUTION 0:\nSignal c (cost 40)\nTriggers (approximation): a b\nContext: c\n"
                 "Equation: a (b + c) + b c; Gate: c_element0:asynch; pins/inputs: A=a B=b"))
        << run.out;
    EXPECT_TRUE(contains(run.out, "\nLogic decomposition finished (area=40.00)\n")) << run.out;
    ASSERT_TRUE(exists(dir, "kelvix.g"));
    EXPECT_TRUE(exists(dir, "kelvix.mci"));
    const std::string g = read_file(dir.path + "/kelvix.g");
    EXPECT_TRUE(contains(g, "\n.inputs a b")) << g;
    EXPECT_TRUE(contains(g, "\n.outputs c")) << g;
    EXPECT_FALSE(contains(g, ".internal")) << g;
}

TEST(KelvixDecompose, WithoutLatchesTheMajorityIsDecomposed)
{
    // No single combinational gate implements c: the Boolean decomposition's
    // sub-function becomes an inserted signal, so each signal is one gate.
    ScratchDir dir("kx_deco");
    ProgramRun run = run_in(dir, {"-T", "-g!", kCElement});
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_FALSE(contains(run.out, ", sub-functions:")) << run.out;
    EXPECT_TRUE(contains(run.out, "\nSignal deco (cost ")) << run.out;
    EXPECT_TRUE(contains(run.out, "\nLogic decomposition finished (area=")) << run.out;
    EXPECT_FALSE(contains(run.err, "failed to decompose")) << run.err;
    ASSERT_TRUE(exists(dir, "kelvix.g"));
    EXPECT_TRUE(contains(read_file(dir.path + "/kelvix.g"), ".internal deco")) << run.out;
}

TEST(KelvixDecompose, MappedVerilogFile)
{
    ScratchDir dir("kx_deco");
    ProgramRun run = run_in(dir, {"-T", kCElement, "out.v"});
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_FALSE(contains(run.out, "SOLUTION")) << run.out;
    EXPECT_EQ(
        read_file(dir.path + "/out.v"),
        "module KELVIX_mapped_implementation(c, a, b);\n    output c;\n    input a, b;\n\n"
        "    // mapped implementation; total area=40.00\n\n    // [c] = a & (b | c) | b & c\n"
        "    \\c_element0:asynch  U0(.C(c), .A(a), .B(b));\n\n    // initial values of the signals\n"
        "    // !a !b !c\nendmodule\n");
    expect_verilog_compiles(dir.path + "/out.v", cell_modules(""));

    // A library's cell and pin names that are not Verilog identifiers are
    // written escaped.
    ProgramRun inv = run_in(dir, {"-T", "-d", data_file("genlib/asynch.genlib"),
                                  data_file("pnml/cycle4.pnml"), "inv.v"});
    EXPECT_EQ(inv.exit_code, 1) << inv.err;
    EXPECT_EQ(
        read_file(dir.path + "/inv.v"),
        "module KELVIX_mapped_implementation(a, b);\n    output a;\n    input b;\n\n"
        "    // mapped implementation; total area=16.00\n\n    // [a] = ~b\n"
        "    \\inv:combinational  U0(.O(a), .\\1A (b));\n\n    // initial values of the signals\n"
        "    // !b !a\nendmodule\n");
    expect_verilog_compiles(dir.path + "/inv.v", cell_modules(data_file("genlib/asynch.genlib")));

    // A netlist file that cannot be opened: a warning, the netlist on the
    // standard error stream.
    ProgramRun lost = run_in(dir, {"-T", kCElement, "no/such/dir/out.v"});
    EXPECT_EQ(lost.exit_code, 1);
    EXPECT_TRUE(contains(lost.err, "Warning: cannot open \"no/such/dir/out.v\" for output"))
        << lost.err;
    EXPECT_TRUE(contains(lost.err, "module KELVIX_mapped_implementation(c, a, b);")) << lost.err;
}

TEST(KelvixDecompose, XmlResult)
{
    ScratchDir dir("kx_deco");
    ProgramRun run = run_in(dir, {"-T", kCElement, "out.xml"});
    EXPECT_EQ(run.exit_code, 1) << run.err;
    const std::string xml = read_file(dir.path + "/out.xml");
    EXPECT_TRUE(contains(
        xml, "<result status=\"success\" message=\"Logic decomposition finished (area=40.00)\">"))
        << xml;
    EXPECT_TRUE(contains(
        xml,
        "<solution signal=\"c\" message=\"Logic decomposition for signal c\" equation=\"a (b + "
        "c) + b c\" triggers=\"a, b\" context=\"c\">\n\t\t\t<gate inverted=\"false\">\n\t\t\t\tc_element0:asynch\n\t\t\t\t"
        "<pin name=\"A\" signal=\"a\" inverted=\"false\"/>\n\t\t\t\t<pin name=\"B\" signal=\"b\" "
        "inverted=\"false\"/>"))
        << xml;
}

TEST(KelvixDecompose, VerbosityShowsTheBestDecomposition)
{
    ScratchDir dir("kx_deco");
    ProgramRun run = run_in(dir, {"-T", "-v2", kCElement});
    const std::string rule(52, '$');
    EXPECT_TRUE(contains(run.err, rule + "\nBest decomposition for c\nBOOL Deco (5 lits) for [c]="))
        << run.err;
    EXPECT_TRUE(contains(run.err, "\noverall cost=5.00\n" + rule)) << run.err;
    EXPECT_TRUE(contains(run.err, "\nCG signals' costs: 5\n")) << run.err;
}

// Two runs of several seconds each: left out of CI.
TEST(KelvixDecomposeSlow, AlgebraicCandidatesAndRepeatableRuns)
{
    // Without latches the majority needs a split; the algebraic candidates
    // are reported at -v4, and a second run writes the same bytes (but for
    // the run time on the last line).
    std::string first_out, first_err, first_g, first_v;
    for (int round = 0; round < 2; ++round) {
        ScratchDir dir("kx_deco");
        ProgramRun run = run_in(dir, {"-T", "-g!", "-v4", kCElement, "out.v"});
        EXPECT_EQ(run.exit_code, 1) << run.err;
        EXPECT_TRUE(contains(run.err, "\nTrying algebraic decomposition: c = ")) << run.err;
        EXPECT_TRUE(contains(run.err, "\n\nNew alg. decomposition: OR(")) << run.err;
        const std::string g = read_file(dir.path + "/kelvix.g");
        const std::string v = read_file(dir.path + "/out.v");
        expect_verilog_compiles(dir.path + "/out.v", cell_modules(""));
        EXPECT_TRUE(contains(v, "module KELVIX_mapped_implementation(")) << v;
        const size_t time_line = run.out.rfind("\n SAT/Total time: ");
        EXPECT_NE(time_line, std::string::npos) << run.out;
        run.out = run.out.substr(0, time_line);
        if (round == 0) {
            first_out = run.out;
            first_err = run.err;
            first_g = g;
            first_v = v;
        } else {
            EXPECT_EQ(run.out, first_out);
            EXPECT_EQ(run.err, first_err);
            EXPECT_EQ(g, first_g);
            EXPECT_EQ(v, first_v);
        }
    }
}

// (A library that cannot be opened ends the run before the prefix is read:
// HolvarMessages.ErrorsSayWhatToDoInstead.)
TEST(KelvixDecompose, FailuresWriteNoStg)
{
    ScratchDir dir("kx_deco");
    write_file(
        dir.path + "/nobuf.genlib",
        "GATE zero 1 O=CONST0;\nGATE one 1 O=CONST1;\nGATE inv 1 O=!A;\nPIN * INV 1 999 1 .2 1 .2\n");
    write_file(dir.path + "/bad.genlib", "GATE x 1 O=A*;\n");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"-T", "-d", "nobuf.genlib", kCElement},
         "\nError: the gate \"buffer\" is not in the library\n"},
        {{"-T", "-d", "bad.genlib", kCElement},
         "\nError: incorrect syntax of bad.genlib\nline 1: a literal, '!' or '(' expected, ';' found\n"},
        // A NUL byte ends the library at once: an endless device is one error.
        {{"-T", "-d", "/dev/zero", kCElement},
         "\nError: incorrect syntax of /dev/zero\nline 1: invalid character '\\0'\n"},
        {{"-T", "-d", "/dev/full", kCElement},
         "\nError: incorrect syntax of /dev/full\nline 1: invalid character '\\0'\n"},
        // SIS's libraries without a one-input non-inverting cell.
        {{"-T", "-d", data_file("genlib/mcnc.genlib"), kCElement},
         "\nError: the gate \"buffer\" is not in the library\n"},
        {{"-T", "-d", data_file("genlib/33-4.genlib"), kCElement},
         "\nError: the gate \"buffer\" is not in the library\n"},
        {{"-T", data_file("code/csc4.pnml")},
         "\nError: CSC conflict for output signal b: cannot derive equation\n"},
    };
    for (const Case& c : cases) {
        const std::string what = c.args[c.args.size() - 2];
        ProgramRun run = run_in(dir, c.args);
        EXPECT_EQ(run.exit_code, 2) << what;
        EXPECT_TRUE(contains(run.err, c.message)) << what << run.err;
        EXPECT_TRUE(contains(run.err, "\nError: failed to decompose\n")) << what << run.err;
        EXPECT_FALSE(contains(run.out, "Logic decomposition")) << what << run.out;
        EXPECT_FALSE(exists(dir, "kelvix.g")) << what;
    }
}

// The task reads its library once the prefix is checked: the prefix's
// warnings come first.
TEST(KelvixDecompose, PrefixWarningsPrecedeLibraryErrors)
{
    ScratchDir dir("kx_deco");
    write_file(
        dir.path + "/nobuf.genlib",
        "GATE zero 1 O=CONST0;\nGATE one 1 O=CONST1;\nGATE inv 1 O=!A;\nPIN * INV 1 999 1 .2 1 .2\n");
    ProgramRun run = run_in(dir, {"-T", "-d", "nobuf.genlib", data_file("pnml/dummy_sign.pnml")});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_TRUE(contains(run.err,
                         "\nWarning: there are dummy cut-offs; the result will not be reliable\n"
                         "\nError: the gate \"buffer\" is not in the library\n"))
        << run.err;
}

TEST(KelvixDecompose, CellsWhoseFunctionIgnoresTheirInput)
{
    // O=CONST1+a and O=a+!a are constant cells with an input pin: alone they
    // leave every required gate missing; added to a usable library they
    // change nothing.
    ScratchDir dir("kx_deco");
    const std::string regressions = data_file("../fuzz/regressions/genlib/");
    std::string cells;
    for (const char* name : {"const1-plus-a.genlib", "a-or-not-a.genlib"}) {
        const std::string library = regressions + name;
        cells += read_file(library);
        ProgramRun run = run_in(dir, {"-T", "-d", library, kCElement});
        EXPECT_EQ(run.exit_code, 2) << name;
        EXPECT_EQ(run.err,
                  "\nError: the gate \"const0\" is not in the library\n"
                  "\nError: the gate \"const1\" is not in the library\n"
                  "\nError: the gate \"buffer\" is not in the library\n"
                  "\nError: the gate \"inverter\" is not in the library\n"
                  "\nError: the gate \"[n]or2[_1]/[n]and2[_1]\" is not in the library\n"
                  "\nError: failed to decompose\n")
            << name;
        EXPECT_FALSE(exists(dir, "kelvix.g")) << name;
    }
    const std::string usable =
        read_file(data_file("genlib/mcnc.genlib")) + "GATE buf 2 O=a; PIN * NONINV 1 999 1 0 1 0\n";
    write_file(dir.path + "/usable.genlib", usable);
    write_file(dir.path + "/with-cells.genlib", usable + cells);
    ProgramRun plain = run_in(dir, {"-T", "-d", "usable.genlib", kCElement, "plain.v"});
    ProgramRun with = run_in(dir, {"-T", "-d", "with-cells.genlib", kCElement, "with.v"});
    EXPECT_EQ(plain.exit_code, 1) << plain.err;
    EXPECT_EQ(with.exit_code, 1) << with.err;
    EXPECT_EQ(with.err, plain.err);
    const std::string v = read_file(dir.path + "/with.v");
    EXPECT_TRUE(contains(v, "total area=9.00")) << v;
    EXPECT_EQ(v, read_file(dir.path + "/plain.v"));
}

TEST(KelvixDecompose, StgFileThatCannotBeWritten)
{
    // A directory in the way of kelvix.g.
    ScratchDir dir("kx_deco");
    std::filesystem::create_directory(dir.path + "/kelvix.g");
    ProgramRun run = run_in(dir, {"-T", kCElement});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_TRUE(contains(run.err, "\nError: cannot open \"kelvix.g\" for output\n")) << run.err;
    EXPECT_FALSE(contains(run.out, "Logic decomposition")) << run.out;
}

// From verbosity 5 on, every insertion question is answered by searches of
// its own; at the default verbosity the questions about one STG share
// verdicts and formulas. Both must give the same netlist and STG.
TEST(KelvixDecompose, SharedSearchesGiveTheNetlistOfSeparateOnes)
{
    const std::string input = data_file("synth/ao2222_stall_resolved.mci");
    ScratchDir shared("kx_deco_shared");
    ScratchDir separate("kx_deco_separate");
    ProgramRun a = run_in(shared, {"-T", input, "out.v"});
    ProgramRun b = run_in(separate, {"-T", "-v5", input, "out.v"});
    EXPECT_EQ(a.exit_code, b.exit_code);
    ASSERT_TRUE(exists(shared, "out.v")) << a.err;
    ASSERT_TRUE(exists(separate, "out.v")) << b.err;
    EXPECT_EQ(read_file(shared.path + "/out.v"), read_file(separate.path + "/out.v"));
    EXPECT_EQ(read_file(shared.path + "/kelvix.g"), read_file(separate.path + "/kelvix.g"));
}
