/*
 * Runs the built programs as child processes on inputs that are missing, misnamed, endless, of the
 * wrong net type or malformed, and checks the exit code and the error text. Most tests walk a
 * table of argument lists and expected messages through a helper that returns a ProgramRun with
 * the exit code and both output streams. The last test compares two runs with each other, one on a
 * plain file and one on its gzip copy.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <zlib.h>

#include "run_program.h"

namespace {

std::string fixture(const char* name)
{
    // The std::string wrapper makes the first + a concatenation; two string literals cannot be
    // added.
    return std::string(KX_TEST_DATA_DIR) + "/pnml/" + name;
}

}  // namespace

TEST(KelvixInput, FileNamesChooseTheFormat)
{
    // The extension is whatever follows the last dot, and its case counts. "./dir/file" has only
    // the leading dot, so "/dir/file" is reported, and "x.mci.gz" yields "gz" because only .pnml
    // may carry that second suffix. The two missing files have accepted names, so they get as far
    // as the open.
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"-D", "missing.pnml"}, "cannot open \"missing.pnml\" for input"},
        {{"-D", "missing.pnml.gz"}, "cannot open \"missing.pnml.gz\" for input"},
        {{"-D", "net.PNML"}, "unexpected file extension: \"PNML\""},
        {{"-D", "noext"}, "unexpected file extension: \"\""},
        {{"-D", "x.mci.gz"}, "unexpected file extension: \"gz\""},
        {{"-D", "./dir/file"}, "unexpected file extension: \"/dir/file\""},
        {{"-U", "x.mp"}, "unexpected file extension: \"mp\""},
    };
    for (const Case& c : cases) {
        ProgramRun run = run_kelvix(c.args);
        EXPECT_EQ(run.exit_code, 2) << c.args.back();
        // The file name is echoed on standard output even when the load then fails.
        EXPECT_EQ(run.out, "\nfile: " + c.args.back());
        // Past the error, a line says what kelvix reads.
        std::string hint;
        // A failed open gets no hint, so the string stays empty for those rows. The list depends
        // on the mode: -U leaves out *.mp, which is why "x.mp" is refused there.
        if (contains(c.message, "extension"))
            hint = std::string(
                       "kelvix reads unfolding prefixes: *.pnml or *.pnml.gz files made by "
                       "holvar from an STG (holvar stg.g stg.pnml), or legacy ") +
                   (c.args[0] == "-D" ? "*.mci and *.mp files\n" : "*.mci files\n");
        EXPECT_EQ(run.err, std::string("\nError: ") + c.message + "\n" + hint) << c.args.back();
    }
}

// An input that is an endless device (or one of zeros) is one error at once,
// never a read until memory runs out.
TEST(KelvixInput, EndlessDevicesAreOneError)
{
    ScratchDir dir("kx_devices");
    // The link's name picks the reader, so one device exercises each format.
    for (const char* name : {"z.pnml", "z.pnml.gz", "z.mci", "z.mp", "z.g"})
        std::filesystem::create_symlink("/dev/zero", dir.path + "/" + name);
    // Reading /dev/full yields zeros just as /dev/zero does; only writing to it fails.
    std::filesystem::create_symlink("/dev/full", dir.path + "/f.pnml");
    struct Case {
        const char* program;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {KX_KELVIX_PATH, {"-D", "z.pnml"}, "invalid character '\\0'"},
        {KX_KELVIX_PATH, {"-C", "f.pnml"}, "invalid character '\\0'"},
        {KX_KELVIX_PATH, {"-D", "z.pnml.gz"}, "invalid character '\\0'"},
        {KX_KELVIX_PATH, {"-C", "z.mci"}, "\"z.mci\" is not in the *.mci format"},
        {KX_KELVIX_PATH, {"-D", "z.mp"}, "syntax error (file z.mp, line 1)"},
        {KX_UNFOLD_PATH, {"z.g", "out.pnml"}, "invalid character '\\0', code 0 (file z.g, line 1)"},
    };
    for (const Case& c : cases) {
        ProgramRun run = run_in_dir(dir.path, c.program, c.args);
        const std::string what = c.args[0] + " " + c.args[1];
        EXPECT_EQ(run.exit_code, 2) << what;
        // Exactly one error: a reader that went on after the first bad byte and complained again
        // would fail here.
        EXPECT_EQ(occurrences(run.err, "Error: "), 1u) << what << run.err;
        EXPECT_TRUE(contains(run.err, c.message)) << what << run.err;
    }
    // The unfolder case must not leave an output file behind when its input is refused.
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/out.pnml"));
}

TEST(KelvixInput, ModesAcceptTheirNetTypes)
{
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"-F", "-d", "true", fixture("mps.pnml")},
         "unexpected net type: merged_process:STG\nthe current mode takes only these net types: "
         "branching_process:low_level_net, branching_process:STG, merged_process:low_level_net"},
        {{"-C", fixture("chain.pnml")},
         "unexpected net type: branching_process:low_level_net\nthe current mode takes only these "
         "net types: branching_process:STG"},
    };
    for (const Case& c : cases) {
        ProgramRun run = run_kelvix(c.args);
        EXPECT_EQ(run.exit_code, 2) << c.args[0];
        // Equality, not a substring search, so an extra warning fails the test too.
        EXPECT_EQ(run.err, std::string("\nError: ") + c.message + "\n") << c.args[0];
    }
}

TEST(KelvixInput, FailedLoadsDoNotRunTheMode)
{
    // The loading error is the only message: the mode is not reached.
    ProgramRun run = run_kelvix({"-D", fixture("mp_unsafe_isolated.pnml")});
    EXPECT_EQ(run.exit_code, 2);
    // The warnings come after the error, and c3 is named both as unsafe and as isolated.
    EXPECT_EQ(run.err,
              "\nError: the initial marking is not safe: place(s) c3\n"
              "\nWarning: *T=T* for transition e0; |*T|=1\n"
              "\nWarning: the net contains 1 isolated place(s): c3\n"
              "\nWarning: the net contains 1 unmarked place(s) with no producing arcs: c0\n");
    run = run_kelvix({"-C", fixture("inconsistent.pnml")});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, "\nError: the STG is inconsistent, signal a; trace:\na-\n");
}

TEST(KelvixInput, GzipInputBehavesLikeThePlainFile)
{
    std::string plain = fixture("assumed_value.pnml");
    // The process id keeps test processes running at the same time from sharing the file, and the
    // suffix selects the gzip reader.
    std::string gz =
        testing::TempDir() + "kx_assumed_value_" + std::to_string(getpid()) + ".pnml.gz";
    std::string text = read_file(plain);
    gzFile out = gzopen(gz.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    gzwrite(out, text.data(), static_cast<unsigned>(text.size()));
    // Closing flushes the compressed data, so it must come before the run that reads the file.
    gzclose(out);
    ProgramRun a = run_kelvix({"-C", plain});
    ProgramRun b = run_kelvix({"-C", gz});
    EXPECT_EQ(a.exit_code, b.exit_code);
    EXPECT_EQ(a.err, b.err);
    // Pinning the text as well keeps two runs that are wrong in the same way from passing.
    EXPECT_EQ(a.err,
              "\nWarning: signal a is assigned initial value 0\n"
              "\nWarning: signal x is dead\n"
              "\nWarning: signal x is assigned initial value 0\n");
    std::remove(gz.c_str());
}
