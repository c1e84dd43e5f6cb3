// End-to-end runs of the dorunt program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "run_dorunt.h"

using namespace std::string_literals;

namespace {

// Starts with the line break that ends the signal declarations, so a test can put its own
// declarations in front. Options that only change the kind of x leave this part as it is.
const std::string kGraph =
    "\n\n.graph\nx+ x- y+\nx- x+ y-\ny+ x-\ny- x+\n\n.marking { <x-,x+> <y-,x+> }\n.end\n";
// Must stay below kGraph: globals of one file are initialised in the order of their definitions,
// and this one reads the other.
const std::string kComposed = "\n.outputs x y" + kGraph;

// x as an input with x+ only.
const std::string kRisingOnly =
    ".inputs x\n.outputs z\n.graph\nx+ z+\nz+ x+\n.marking { <z+,x+> }\n.end\n";

using Files = std::vector<std::pair<std::string, std::string>>;

// These two files are in the directory of every case, so a case lists only what it needs beyond
// them.
Files components()
{
    return {{"A.g", fixture("fx_a.g")}, {"B.g", fixture("fx_b.g")}};
}

// In the tables below, status 0 means a run without complaint, 1 a run with warnings that still
// writes its net, and 2 an error. Output and error text are compared in full.
struct Case {
    std::string args;
    Files extra;
    std::string out;
    std::string err;
    int status;
};

// Each case gets a new directory, so a file left by one run cannot influence the next. A mismatch
// does not stop the loop, and the arguments printed with it tell which case failed.
void run_cases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        Files files = components();
        files.insert(files.end(), c.extra.begin(), c.extra.end());
        Scratch scratch(files);
        DoruntRun run = scratch.run(c.args);
        EXPECT_EQ(run.out, c.out) << c.args;
        EXPECT_EQ(run.err, c.err) << c.args;
        EXPECT_EQ(run.status, c.status) << c.args;
    }
}

// -i and -d turn the shared signal x into an internal or a dummy signal, and the later of the two
// wins. With -r the dummy transitions get numbered names, so x+ and x- become dum1 and dum2. Two
// components that both drive x are refused unless -o is given.
TEST(DoruntCli, Composition)
{
    // In the case with C.g, x- has no partner and is dropped. Its two places stay: aux is only
    // filled and aux_1 is only emptied, so the single token in aux_1 lets x+ fire once. With -u,
    // x- is kept and the cycle stays whole.
    run_cases({
        {"A.g B.g", {}, kComposed, "", 0},
        {"-i A.g B.g", {}, "\n.outputs y\n.internal x" + kGraph, "", 0},
        {"-d A.g B.g", {}, "\n.outputs y\n.dummy x" + kGraph, "", 0},
        {"-d -i A.g B.g", {}, "\n.outputs y\n.internal x" + kGraph, "", 0},
        {"-i -d A.g B.g", {}, "\n.outputs y\n.dummy x" + kGraph, "", 0},
        {"-d -r A.g B.g",
         {},
         "\n.outputs y\n.dummy dum1 dum2\n\n.graph\ndum1 dum2 y+\ndum2 dum1 y-\ny+ dum2\ny- dum1\n\n"
         ".marking { <dum2,dum1> <y-,dum1> }\n.end\n",
         "",
         0},
        {"-p A.g B.g",
         {},
         "\n.outputs x y\n\n.graph\nx+ x- y+\nx- x+ y-\n\n.marking { <x-,x+> }\n.end\n",
         "\n Removing place <y+,x-> in STG 1\n Removing place <y-,x+> in STG 1",
         0},
        {"A.g A.g",
         {},
         "",
         "\nError: parallel composition failed: x is an output of several STGs\n",
         2},
        {"-o A.g A.g",
         {},
         "\n.outputs x\n\n.graph\nx+ x-\nx- x+\n\n.marking { <x-,x+> }\n.end\n",
         "",
         0},
        {"A.g C.g",
         {{"C.g", kRisingOnly}},
         "\n.outputs x z\n\n.graph\naux_1 x+\nx+ aux z+\nz+ x+\n\n.marking { aux_1 <z+,x+> }\n.end\n",
         "\nWarning: unsynchronised signal transition phase: x-\n",
         1},
        {"-u A.g C.g",
         {{"C.g", kRisingOnly}},
         "\n.outputs x z\n\n.graph\nx+ x- z+\nx- x+\nz+ x+\n\n.marking { <x-,x+> <z+,x+> }\n.end\n",
         "\nWarning: unsynchronised signal transition phase: x-\n",
         1},
    });
}

// Arguments are read from left to right and the first error ends the run, so -h after a bad option
// prints no usage. Options must precede the files: in "A.g -o" the last word counts as a file name
// without extension. The extension is case-sensitive and is checked before the file is opened, as
// x.G does not exist here.
TEST(DoruntCli, CommandLine)
{
    run_cases({
        {"-x -h", {}, "", "\nError: unrecognized option: -x\n", 2},
        {"-o -p A.g", {}, "", "\nError: only one option among -o, -p may be specified\n", 2},
        {"-o", {}, "", "\nError: input file name must be specified\n", 2},
        {"A.g -o", {}, "", "\nError: unexpected file extension: \"\"\n", 2},
        {"x.G", {}, "", "\nError: unexpected file extension: \"G\"\n", 2},
        {"net.xml", {}, "", "\nError: unexpected file extension: \"xml\"\n", 2},
        {"nofile.g", {}, "", "\nError: cannot open \"nofile.g\" for input\n", 2},
        // Files after a failing one are never opened.
        {"A.g nofile.g missing.g", {}, "", "\nError: cannot open \"nofile.g\" for input\n", 2},
    });
}

TEST(DoruntCli, FailedOutputIsAnError)
{
    Scratch scratch(components());
    // Run through the shell directly, because the standard output has to go to /dev/full, where
    // writes fail with "no space left". The error may only show when buffered output is flushed,
    // so the program has to check that as well.
    const std::string command =
        "cd '" + scratch.path("") + "' && '" KX_DORUNT_PATH "' A.g B.g >/dev/full 2>err.txt";
    const int raw = std::system(command.c_str());
    EXPECT_EQ(read_file(scratch.path("err.txt")),
              "\nError: cannot write the composed STG to the standard output\n");
    // system returns a wait status, not the exit code; WEXITSTATUS has a meaning only if the
    // program ended normally.
    EXPECT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 2);
}

// No argument at all counts as a request for help, and so does -h behind a valid option, even if a
// file that does not exist follows.
TEST(DoruntCli, UsageGoesToStandardOutput)
{
    Scratch scratch(components());
    for (const char* args : {"", "-h", "--help", "-o -h x.g"}) {
        DoruntRun run = scratch.run(args);
        EXPECT_EQ(run.err, "") << args;
        EXPECT_EQ(run.status, 0) << args;
        // rfind with position 0 tests whether the text starts this way. The comparison stops after
        // "Compiled on ", since what follows depends on the build.
        EXPECT_EQ(run.out.rfind(
                      "\nDORUNT - computes the parallel composition of STGs, version 3.02beta.\n"
                      "Compiled on ",
                      0),
                  0u)
            << args;
        const std::string tail = "both labels will occur in the composed STG.";
        // Guards the subtraction below, which would wrap around for an output shorter than the
        // tail.
        ASSERT_GE(run.out.size(), tail.size());
        EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail) << args;
    }
}

// A list holds one file name per line; empty lines, Windows line ends and a missing last line
// break are accepted. An empty list composes nothing and yields an empty net with status 0, unlike
// a command line without any file, which is an error. The first bad file stops the run, so
// missing.g is not reported.
TEST(DoruntCli, ListFiles)
{
    run_cases({
        {"@l.txt", {{"l.txt", "A.g\n\nB.g\n"}}, kComposed, "", 0},
        {"@l.txt", {{"l.txt", "A.g\r\n\r\nB.g\r\n"}}, kComposed, "", 0},
        {"A.g @l.txt", {{"l.txt", "B.g"}}, kComposed, "", 0},
        {"@l.txt", {{"l.txt", ""}}, "\n\n.graph\n\n.marking { }\n.end\n", "", 0},
        {"@l.txt", {{"l.txt", "\n\n"}}, "\n\n.graph\n\n.marking { }\n.end\n", "", 0},
        {"@none.txt", {}, "", "\nError: cannot open \"none.txt\" for input\n", 2},
        {"@l.txt",
         {{"l.txt", "A.g\nbad.g\nmissing.g\n"}, {"bad.g", ".graph\n"}},
         "",
         "\nError: unexpected EOF (file bad.g, line 2)\n",
         2},
    });
}

TEST(DoruntCli, FilesThatCannotBeRead)
{
    const std::string is_directory = "\nError: cannot read \"d.g\": Is a directory\n";
    // missing.g comes after the directory, so an error about it would show that the run went on
    // after the failure.
    const Files list = {{"l.txt", "A.g\nd.g\nmissing.g\n"}};
    struct ReadCase {
        std::string args;
        Files extra;
        std::string err;
    };
    // The text of n.txt needs the s suffix: without it the string would be built from a plain
    // pointer and end at the NUL, and the case would lose the byte it is about.
    const std::vector<ReadCase> cases = {
        {"d.g", {}, is_directory},
        {"A.g d.g missing.g", {}, is_directory},
        {"@l.txt", list, is_directory},
        {"-ll.txt @l.txt", list, is_directory},
        // A directory as the list itself.
        {"@d.g", {}, "\nError: syntax error (file d.g, line 1)\n"},
        {"e.g", {{"e.g", ""}}, "\nError: unexpected EOF (file e.g, line 1)\n"},
        {"A.g e.g missing.g", {{"e.g", ""}}, "\nError: unexpected EOF (file e.g, line 1)\n"},
        // Opens, but reading fails.
        {"m.g A.g", {}, "\nError: cannot read \"m.g\": Input/output error\n"},
        // A NUL byte ends the read at once: an endless device is one error,
        // and so is a file of many gigabytes that is one hole.
        {"A.g z.g", {}, "\nError: invalid character '\\0', code 0 (file z.g, line 1)\n"},
        {"A.g full.g", {}, "\nError: invalid character '\\0', code 0 (file full.g, line 1)\n"},
        {"A.g hole.g", {}, "\nError: invalid character '\\0', code 0 (file hole.g, line 1)\n"},
        {"@/dev/zero", {}, "\nError: syntax error (file /dev/zero, line 1)\n"},
        {"@n.txt",
         {{"n.txt", "A.g\nB.g\0\nmissing.g\n"s}},
         "\nError: syntax error (file n.txt, line 2)\n"},
    };
    // run_cases does not fit here, as the directory, the links and the sparse file have to be
    // created after the scratch directory and before the run.
    for (const ReadCase& c : cases) {
        Files files = components();
        files.insert(files.end(), c.extra.begin(), c.extra.end());
        Scratch scratch(files);
        // A directory can be opened for reading on Linux, but reading from it fails, so the error
        // has to come from the read and not from the open.
        ASSERT_EQ(mkdir(scratch.path("d.g").c_str(), 0755), 0);
        // The link is resolved by the program under test, so it opens its own memory. Reading
        // starts at address 0, which is not mapped, and gives an input/output error.
        ASSERT_EQ(symlink("/proc/self/mem", scratch.path("m.g").c_str()), 0);
        ASSERT_EQ(symlink("/dev/zero", scratch.path("z.g").c_str()), 0);
        // Only writing to /dev/full fails; reading it returns NUL bytes like /dev/zero.
        ASSERT_EQ(symlink("/dev/full", scratch.path("full.g").c_str()), 0);
        const int hole = open(scratch.path("hole.g").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(hole, 0);
        // 2^36 bytes are 64 GiB, but a hole takes up no blocks on file systems with sparse files.
        // The shift is done in off_t because it would overflow an int.
        ASSERT_EQ(ftruncate(hole, off_t{1} << 36), 0);
        close(hole);
        DoruntRun run = scratch.run(c.args);
        EXPECT_EQ(run.out, "") << c.args;
        EXPECT_EQ(run.err, c.err) << c.args;
        EXPECT_EQ(run.status, 2) << c.args;
    }
}

// A component read from a pipe, in several pieces, composes as the same
// file read from the disk.
TEST(DoruntCli, ComponentFromAPipe)
{
    // A comment longer than a pipe's buffer before the net.
    const std::string a = "#" + std::string(200000, 'c') + "\n" + fixture("fx_a.g");
    // A.g replaces the usual fixture with the long version, and B.g is the plain one.
    Scratch scratch({{"A.g", a}, {"B.g", fixture("fx_b.g")}});
    // The link gives the standard input a name ending in .g, which the check of the extension
    // demands.
    ASSERT_EQ(symlink("/dev/stdin", scratch.path("p.g").c_str()), 0);
    // The exit status of a pipeline is that of its last command, here the program under test. echo
    // writes it to a file, since system would otherwise report the status of echo itself.
    const std::string command = "cd '" + scratch.path("") +
                                "' && cat A.g | '" KX_DORUNT_PATH
                                "' p.g B.g >out.txt 2>err.txt; echo $? >status.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(read_file(scratch.path("out.txt")), kComposed);
    EXPECT_EQ(read_file(scratch.path("err.txt")), "");
    EXPECT_EQ(read_file(scratch.path("status.txt")), "0\n");
    // The same long A.g read from the disk must give the same net, so a difference above would be
    // due to the pipe.
    EXPECT_EQ(scratch.run("A.g B.g").out, kComposed);
}

TEST(DoruntCli, PlaceNameLog)
{
    // One line for each component, in the order of the command line: first the places of A.g, then
    // those of B.g.
    const std::string log = "<x+,x-> <x-,x+>\n<x+,y+> <x-,y-> <y+,x-> <y-,x+>\n";
    {
        Scratch scratch(components());
        DoruntRun run = scratch.run("-lout.txt A.g B.g");
        EXPECT_EQ(run.out, kComposed);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(read_file(scratch.path("out.txt")), log);
        // Without a name attached, the log goes to dorunt.log in the current directory.
        run = scratch.run("-l A.g B.g");
        EXPECT_EQ(read_file(scratch.path("dorunt.log")), log);
        // -l takes no separate argument: "x.log" is the first file.
        run = scratch.run("-l x.log A.g");
        EXPECT_EQ(run.err, "\nError: unexpected file extension: \"log\"\n");
    }
    // A log that cannot be written does not cost the user the result: the net is printed in both
    // cases and only the status tells them apart, 2 if the file cannot be opened and 1 if writing
    // fails.
    run_cases({
        {"-lno_such_dir/x.log A.g B.g",
         {},
         kComposed,
         "\nError: cannot open \"no_such_dir/x.log\" for output\n",
         2},
        // A full disk: one warning, the STG is still written.
        {"-l/dev/full A.g B.g", {}, kComposed, "\nWarning: cannot write a file\n", 1},
    });
    {
        // The log never overwrites an input file.
        Scratch scratch(components());
        scratch.run("-lx A.g B.g");
        DoruntRun run = scratch.run("-lA.g A.g B.g");
        EXPECT_EQ(run.out, kComposed);
        EXPECT_EQ(run.err, "\nError: cannot open \"A.g\" for output: it is an input file\n");
        EXPECT_EQ(run.status, 2);
        // The refusal must come before the file is opened for writing, since opening would already
        // empty it.
        EXPECT_EQ(read_file(scratch.path("A.g")), fixture("fx_a.g"));
        write_file(scratch.path("l.txt"), "B.g\n");
        // A list file counts as an input as well, although it holds no net.
        run = scratch.run("-ll.txt A.g @l.txt");
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(read_file(scratch.path("l.txt")), "B.g\n");
        // Also under another name of the same file.
        run = scratch.run("-l./A.g A.g B.g");
        EXPECT_EQ(run.err, "\nError: cannot open \"./A.g\" for output: it is an input file\n");
        run = scratch.run("-l./l.txt A.g @l.txt");
        EXPECT_EQ(run.err, "\nError: cannot open \"./l.txt\" for output: it is an input file\n");
        EXPECT_EQ(read_file(scratch.path("l.txt")), "B.g\n");
    }
}

// Errors suppress the net, even when there are warnings too; warnings alone leave it and give
// status 1. In u.g the place p starts with two tokens, which is not safe. In t.g the transition t
// takes one token and puts out two, so q grows with each firing, while in s.g it returns just what
// it took.
TEST(DoruntCli, NetChecks)
{
    run_cases({
        {"A.g u.g",
         {{"u.g", ".inputs a\n.graph\np a+\na+ p\n.marking { p=2 }\n.end\n"}},
         "",
         "\nError: the initial marking is not safe: place(s) p\n"
         "\nWarning: *T=T* for transition a+; |*T|=1\n",
         2},
        {"e.g",
         {{"e.g", ".inputs a\n.graph\na+ p\n.marking { p }\n.end\n"}},
         "",
         "\nError: the net contains 1 transition(s) with empty preset: a+\n"
         "\nWarning: *T<T* for transition a+; the net may be unbounded\n",
         2},
        {"t.g",
         {{"t.g", ".inputs t\n.graph\np t\nt p q\n.marking { p }\n.end\n"}},
         "\n.inputs t\n\n.graph\nt q t\n\n.marking { <t,t> }\n.end\n",
         "\nWarning: *T<T* for transition t; the net may be unbounded\n",
         1},
        {"s.g",
         {{"s.g", ".inputs t\n.graph\np t\nt p\n.marking { p }\n.end\n"}},
         "\n.inputs t\n\n.graph\nt t\n\n.marking { <t,t> }\n.end\n",
         "\nWarning: *T=T* for transition t; |*T|=1\n",
         1},
        {"i.g",
         {{"i.g", ".inputs a\n.graph\na+ a-\na- a+\n.marking { <a-,a+> q r=0 }\n.end\n"}},
         // q and r duplicate each other: the unmarked one stays.
         "\n.inputs a\n\n.graph\na+ a-\na- a+\n\n.marking { <a-,a+> }\n.end\n",
         "\nWarning: assigning marking to a place q that was not declared in the net (file i.g, line 5)\n"
         "\nWarning: assigning marking to a place r that was not declared in the net (file i.g, line 5)\n"
         "\nWarning: the net contains 2 isolated place(s): q, r\n"
         "\nWarning: the net contains 1 unmarked place(s) with no producing arcs: r\n",
         1},
    });
}

// Goes through a file because gzopen writes to files. The result is a complete gzip file in memory
// that a test can store under another name or cut short.
std::string gzipped(const std::string& text)
{
    Scratch scratch;
    gzFile out = gzopen(scratch.path("z.gz").c_str(), "wb");
    gzwrite(out, text.data(), static_cast<unsigned>(text.size()));
    // Closing writes the remaining data and the gzip trailer, so it must come before the file is
    // read back.
    gzclose(out);
    return read_file(scratch.path("z.gz"));
}

// Changes the first occurrence only. The expectation names a search text that is gone from the
// fixture; otherwise a case could pass without the change it is meant to test.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

TEST(DoruntCli, PnmlInputs)
{
    const std::string b = fixture("fx_b.pnml");
    // More than the first 4 MiB read block.
    const std::string big =
        replaced(b, "</page>", "<!--" + std::string(10 << 20, 'x') + "--></page>");
    // The same net as PNML, plain or compressed, must compose like its .g form. In big.pnml the
    // added comment alone has 10 << 20 bytes, 10 MiB, so the document spans several reads while
    // the net stays the same.
    run_cases({
        {"A.g b.pnml", {{"b.pnml", b}}, kComposed, "", 0},
        {"A.g b.pnml.gz", {{"b.pnml.gz", gzipped(b)}}, kComposed, "", 0},
        {"A.g big.pnml", {{"big.pnml", big}}, kComposed, "", 0},
        {"x.pnml",
         {{"x.pnml", replaced(b, "\"STG\"", "\"X\"")}},
         "",
         "\nError: unexpected net type: X\n",
         2},
        {"e.pnml", {{"e.pnml", ""}}, "", "\nError: XML node \"ROOT\" has no children\n", 2},
    });
    // Broken documents end in one error and no output.
    const std::vector<std::pair<std::string, std::string>> broken = {
        {"pp.pnml", replaced(b, "source=\"t1\" target=\"p1\"", "source=\"p2\" target=\"p1\"")},
        {"tt.pnml", replaced(b, "source=\"t1\" target=\"p1\"", "source=\"t1\" target=\"t2\"")},
        {"ref.pnml", replaced(b, "ref=\"sx\" sign=\"+\"", "ref=\"p1\" sign=\"+\"")},
        {"id.pnml", replaced(b, "id=\"t4\"", "id=\"sx\"")},
        {"cut.pnml.gz", gzipped(b).substr(0, 200)},
        {"tag.pnml", replaced(b, "</page>", "</pages>")},
    };
    // The cases are an arc between two places, an arc between two transitions, a reference to
    // something that is not a signal, an id used twice, a compressed file cut after 200 bytes and
    // a closing tag that does not match.
    for (const auto& [name, text] : broken) {
        Scratch scratch({{name, text}});
        DoruntRun run = scratch.run(name);
        EXPECT_EQ(run.out, "") << name;
        EXPECT_EQ(run.status, 2) << name;
        // Only the start is compared, as the rest of the message differs from case to case.
        EXPECT_EQ(run.err.rfind("\nError: ", 0), 0u) << name << ": " << run.err;
    }
}

}  // namespace
