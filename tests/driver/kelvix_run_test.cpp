// End-to-end runs of the kelvix program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"

namespace {

using Args = std::vector<std::string>;

bool ends_with(const std::string& s, const std::string& tail)
{
    // Guards the subtraction: for a tail longer than s it would wrap to a huge offset and compare
    // would throw.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Feeds malformed command lines and expects status 2, a single error on stderr and nothing on
// stdout. Many rows pass -w3 before the faulty argument, so they would show the prompt if a bad
// line could still lead to a wait. Numeric limits are probed just past the edge: 2147483648 is one
// more than the largest accepted value, 2147483647.
TEST(KelvixCommandLine, BadLinesExitTwoWithOneErrorAndNeverWait)
{
    struct Case {
        Args args;
        // The text between "Error: " and the final newline. It may span two lines, as for -m3 with
        // -D, where the second line says what the mode does take. For clashing options the names
        // follow the command line: -a5 -f gives "-a, -f", while -f -a gives "-f, -a".
        std::string message;
    } cases[] = {
        {{"-x", "-D", "f.pnml"}, "unrecognized mode: -x"},
        {{"-w3", "-D", "f.pnml"}, "unrecognized mode: -w3"},
        {{"-D", "-w3", "-y", "f.pnml"}, "unrecognized option: -y"},
        {{"-D", "-w3", "-w4", "f.pnml"}, "unrecognized option: -w4"},
        {{"-D", "-w3", "-$2", "f.pnml"}, "unrecognized option: -$2"},
        {{"-D", "-w3", "-a5x", "f.pnml"}, "unrecognized option: -a5x"},
        {{"-D", "-a ", "f.pnml"}, "unrecognized option: -a "},
        {{"-D", "-a-2", "f.pnml"}, "unrecognized option: -a-2"},
        {{"-D", "-a2147483648", "f.pnml"}, "unrecognized option: -a2147483648"},
        {{"-D", "-a99999999999999999999999", "f.pnml"},
         "unrecognized option: -a99999999999999999999999"},
        {{"-T", "-g!x", "f.pnml"}, "unrecognized option: -g!x"},
        {{"-T", "-g!!", "f.pnml"}, "unrecognized option: -g!!"},
        {{"-T", "-g-1", "f.pnml"}, "unrecognized option: -g-1"},
        {{"-D", "-", "f.pnml"}, "unrecognized option: -"},
        {{"-D", "-vv", "f.pnml"}, "unrecognized option: -vv"},
        {{"-D", "-v10", "f.pnml"}, "unrecognized option: -v10"},
        {{"-D", "-s1", "f.pnml"}, "unrecognized option: -s1"},
        {{"-D", "-y", "f.pnml"}, "unrecognized option: -y"},
        {{"-R", "-cx", "f.pnml"}, "unrecognized option: -cx"},
        {{"-R", "-ccsc", "f.pnml"}, "unrecognized option: -ccsc"},
        {{"-D", "-w3", "-m3", "f.pnml"},
         "option -m3 is invalid in the current mode\n-D takes -m1 (use cut-offs) or -m2 (ignore "
         "cut-offs)"},
        {{"-C", "-m0", "f.pnml"},
         "option -m0 is invalid in the current mode\n-C takes -m1 (process all signals/places "
         "together) or -m2 (process each signal/place in turn)"},
        {{"-D", "-m12", "f.pnml"}, "unrecognized option: -m12"},
        {{"-F", "-w3", "-m1", "-d", "p"},
         "option -m1 is invalid in the current mode\n-F takes no -m option; -C, -D, -N and -U "
         "do"},
        // Every option that some modes take names them.
        {{"-C", "-w3", "-r", "f.pnml"},
         "option -r is invalid in the current mode\n-C takes no -r option; -R does"},
        {{"-C", "-ccsc=1", "f.pnml"},
         "option -ccsc=1 is invalid in the current mode\n-C takes no -c option; -R and -T do"},
        {{"-E", "-a", "f.pnml"},
         "option -a is invalid in the current mode\n-E takes no -a option; -C, -D, -F, -Fs, -N, "
         "-R, -T and -U do"},
        {{"-D", "-l+", "f.pnml"},
         "option -l+ is invalid in the current mode\n-D takes no -l option; -C, -E, -Fs, -G, -N, "
         "-R, -S, -T and -U do"},
        {{"-C", "-p1", "f.pnml"},
         "option -p1 is invalid in the current mode\n-C takes no -p option; -R and -T do"},
        {{"-R", "-t", "f.pnml"},
         "option -t is invalid in the current mode\n-R takes no -t option; -T does"},
        {{"-D", "-d", "p", "f.pnml"},
         "option -d is invalid in the current mode\n-D takes no -d option; -F, -Fs and -T do"},
        {{"-D", "-e", "f.pnml"},
         "option -e is invalid in the current mode\n-D takes no -e option; -R and -T do"},
        {{"-S", "-e5x", "f.pnml"},
         "option -e5x is invalid in the current mode\n-S takes no -e option; -R and -T do"},
        // -e's value: a whole number of millions of propagations.
        {{"-R", "-ex", "f.pnml"},
         "option -ex: -e takes a whole number of millions of propagations (0 to 2147483647), "
         "not \"x\""},
        {{"-R", "-e-3", "f.pnml"},
         "option -e-3: -e takes a whole number of millions of propagations (0 to 2147483647), "
         "not \"-3\""},
        {{"-T", "-e1.5", "f.pnml"},
         "option -e1.5: -e takes a whole number of millions of propagations (0 to 2147483647), "
         "not \"1.5\""},
        {{"-T", "-e2147483648", "f.pnml"},
         "option -e2147483648: -e takes a whole number of millions of propagations (0 to "
         "2147483647), not \"2147483648\""},
        {{"-D", "-w3", "-a5", "-f", "f.pnml"}, "only one option among -a, -f may be specified"},
        {{"-D", "-w3", "-f", "-a", "f.pnml"}, "only one option among -f, -a may be specified"},
        {{"-E", "-f", "-a", "f.pnml"},
         "option -f is invalid in the current mode\n-E takes no -f option; -C, -D, -F, -Fs, -N, "
         "-R, -T and -U do"},
        {{"-F", "-w3", "-d", "p"}, "no data is provided with the -d option"},
        {{"-F", "-w3", "f.pnml"},
         "the -d option must be used in the current mode to provide additional information"},
        {{"-D", "-w3"}, "unfolding file name must be specified"},
    };
    for (const Case& c : cases) {
        // Joins the arguments into one label, so that a failing row can be told from the others.
        std::string line;
        for (const std::string& a : c.args)
            line += a + " ";
        // The newline is standard input for the program. If it did wait, this would release it,
        // and the test would fail on the printed prompt instead of hanging.
        ProgramRun run = run_kelvix(c.args, "\n");
        EXPECT_EQ(run.exit_code, 2) << line;
        // Exact equality means that only one fault is reported even when a line has several: -E -f
        // -a complains about -f being invalid in the mode and says nothing of the clash with -a.
        EXPECT_EQ(run.err, "\nError: " + c.message + "\n") << line;
        EXPECT_EQ(run.out, "") << line;
    }
}

// The same failing command is run with different -w levels, and only the prompt at the end of
// stdout may differ.
TEST(KelvixWait, WaitsByStatusAndLevel)
{
    // Every mode ends with an error for now (status 2), so -w1 and -w2 wait
    // and -w0 does not.
    const std::string prompt = "\n Press `Enter'...";
    struct Case {
        const char* option;
        // Whether the prompt is expected after a run that ends with status 2. A bare -w behaves
        // like -w3, so it waits too.
        bool waits;
    } cases[] = {{"-w0", false}, {"-w1", true}, {"-w2", true}, {"-w3", true}, {"-w", true}};
    for (const Case& c : cases) {
        ProgramRun run = run_kelvix({"-D", c.option, "f.pnml"}, "\n");
        EXPECT_EQ(run.exit_code, 2) << c.option;
        // The whole of stdout is compared. For -w1 it is the file line followed directly by the
        // prompt, whose own leading newline separates the two; for -w0 it is the file line alone.
        EXPECT_EQ(run.out, "\nfile: f.pnml" + std::string(c.waits ? prompt : "")) << c.option;
    }
    // End of input ends the wait as well.
    ProgramRun run = run_kelvix({"-D", "-w", "f.pnml"}, "");
    EXPECT_EQ(run.out, "\nfile: f.pnml" + prompt);
    // Waiting leaves the exit status as the run set it.
    EXPECT_EQ(run.exit_code, 2);
}

// Without arguments the program prints the short help on stdout and succeeds. The checks pin its
// start, its end, the form of the option list and the absence of text that belongs to the extended
// help.
TEST(KelvixHelp, BriefHelp)
{
    ProgramRun run = run_kelvix({});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    // Calling rfind with position 0 can only match at the very start, so this is a prefix test.
    // The version number itself is left open.
    EXPECT_EQ(run.out.rfind("\nKELVIX model checking/synthesis system, version ", 0), 0u);
    EXPECT_TRUE(contains(
        run.out,
        "\n\nUsage:\n\tkelvix [-h]\nor\n\tkelvix mode [options] inputfilename [outputfilename]"));
    EXPECT_TRUE(contains(run.out, "\n  -x - Saves the results in kelvix.xml."));
    // The pointer to -h must directly follow the last option and close the output.
    EXPECT_TRUE(ends_with(
        run.out, "\n  -x - Saves the results in kelvix.xml.\nType kelvix -h for extended help.\n"));
    // Help is printed instead of processing an input, so the line that names the input file must
    // not appear.
    EXPECT_FALSE(contains(run.out, "file:"));
    // These phrases come with the longer explanations. Finding one here would mean that extended
    // text had leaked into the brief form.
    EXPECT_FALSE(contains(run.out, "If outputfilename is omitted"));
    EXPECT_FALSE(contains(run.out, "The differences from -F are:"));
    EXPECT_FALSE(contains(run.out, "This option is available"));
    // The brief help lists the options one per line, without blank lines.
    EXPECT_TRUE(contains(run.out,
                         "\n\nOptions:"
                         "\n  -! - Disable branching on auxiliary variables."
                         "\n  -$N - Switch to SAT solver N (0-1)."
                         "\n  -@ - Output configurations rather than traces."
                         "\n  -a[N] - Compute all solutions (might be slow)."));
    // One string covers three neighbouring options, so it also fixes their order and shows that
    // nothing stands between them.
    EXPECT_TRUE(contains(
        run.out,
        "\n  -vN - The verbosity level (0<=N<=9, the default is 0)."
        "\n  -w[N] - Wait for user input before exiting (prevents the window from closing)."
        "\n  -x - Saves the results in kelvix.xml."));
    // A blank line before an option is the layout of the extended help. The blank line before the
    // "Options:" heading does not match, as no option follows it directly.
    EXPECT_FALSE(contains(run.out, "\n\n  -"));
}

// Samples the extended help at a number of places instead of comparing it whole, so a failure
// names the fragment that is missing.
TEST(KelvixHelp, FullHelp)
{
    ProgramRun run = run_kelvix({"-h"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    // Several fragments run across the end of one paragraph into the start of the next. They
    // therefore check line breaks, indentation and the order of the sections as well as the words.
    const char* parts[] = {
        "\n\nIf outputfilename is omitted then stdout is used.",
        "\n\nIf -h is specified then full help is printed. If no\ncommand-line parameters are given then brief help is printed.",
        "\n      net enabledness, an entity can be enabled via a sequence of dummies.\n  Encoding conflicts",
        "and no prefix is equivalent to \"d\"),\ne.g. O.x-/1, I.csc+/1, i.a-, d.dum/1, t1.",
        "  the operations +, -, *, /, %, and the following macros referring to the STG:\n",
        "\n      csc=#s*8, usc=#s*4, del=#s*2, trig=#s*1, seq=#s*4, conc=#s*8, lock=50.",
        "\n  It is an error to specify this option in any other mode.\n  The default is -p0.\n\n  -r - ",
        "The default is -w0, and -w is equivalent to -w3.",
        "\n  -! - Disable branching on auxiliary variables.\n  Some of the variables",
        "you feel lucky.\n  This option is available in all modes.\n\n  -$N - Switch",
        // Typos of the help stay as they are.
        "Additional constraints are genereted",
        "parallel (concurrent) inserions.",
        "a VELIQ proterty",
    };
    for (const char* p : parts)
        EXPECT_TRUE(contains(run.out, p)) << p;
    // The help lists a single % among the cost operators. A doubled one would mean that a
    // printf-style escape had reached the output unprocessed.
    EXPECT_FALSE(contains(run.out, "%%"));
    // The advice to type -h makes sense only in the brief help.
    EXPECT_FALSE(contains(run.out, "Type kelvix -h"));
    // Here the last option is followed by its availability sentence, which the brief form leaves
    // out, and the output ends right there.
    EXPECT_TRUE(ends_with(
        run.out,
        "\n\n  -x - Saves the results in kelvix.xml.\n  This option is available in all modes.\n"));
}

// The build date in the version line becomes "DATE", as in the fixtures.
std::string without_build_date(std::string text)
{
    const std::string version = "version 1.0 of ";
    // The length is 3 + 1 + 2 + 1 + 4, so a one-digit day has to be padded to two places. With a
    // shorter date the replacement would swallow the character after it.
    const size_t kDateLength = 11;  // "Mmm dd yyyy"
    size_t at = text.find(version);
    // Only the first match is replaced. If the marker is not found, for instance after a change of
    // the version number, the text comes back unchanged and the comparison with the fixture fails
    // visibly.
    if (at != std::string::npos)
        text.replace(at + version.size(), kDateLength, "DATE");
    return text;
}

// Compares the complete output with stored files, so any change to the help wording, even in
// spacing, needs the same change in the fixture. The third row shows that a leading -h wins over
// the mode and file after it.
TEST(KelvixHelp, BothHelpsAreKeptByteForByte)
{
    struct Case {
        Args args;
        const char* fixture;
    } cases[] = {
        {{}, "help/brief.txt"},
        {{"-h"}, "help/full.txt"},
        {{"-h", "-D", "f.pnml"}, "help/full.txt"},
    };
    for (const Case& c : cases) {
        ProgramRun run = run_kelvix(c.args);
        EXPECT_EQ(run.exit_code, 0) << c.fixture;
        EXPECT_EQ(run.err, "") << c.fixture;
        // Only the program's output is normalised; the fixture must already contain the word DATE
        // in place of the date.
        EXPECT_EQ(without_build_date(run.out),
                  read_file(std::string(KX_TEST_DATA_DIR) + "/" + c.fixture))
            << c.fixture;
    }
}

// Counterpart of the fixture row that starts with -h: once a mode stands first, -h is parsed as an
// ordinary option, is not known, and ends the run with status 2 instead of printing help.
TEST(KelvixHelp, OnlyTheFirstArgumentAsksForHelp)
{
    ProgramRun run = run_kelvix({"-D", "-h", "f.pnml"});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, "\nError: unrecognized option: -h\n");
}

}  // namespace
