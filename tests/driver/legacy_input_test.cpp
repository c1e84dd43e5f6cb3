/*
 * Checks how kelvix reads legacy .mci and .mp inputs, built here as byte strings and written to
 * temporary files. One test runs a hand-encoded prefix and the same net in PNML through two modes,
 * then compares exit status, output and error text once paths and times are evened out. The other
 * gives the loader truncated, self-looping and missing files and compares how the error text
 * begins.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "run_program.h"

namespace {

// Compared byte for byte with the program's error text, so the spelling must stay as printed.
const char kMciWarning[] =
    "\nWarning: the legacy *.mci format is deprecated, as it does not store sufficient information for some "
    "applications and may result in errorneous output; you are STRONGLY ADVISED to switch to the new PNML-based "
    "format\n";

std::string temp_path(const std::string& name)
{
    return testing::TempDir() + "kx_legacy_" + std::to_string(getpid()) + "_" + name;
}

std::string write_temp(const std::string& name, const std::string& bytes)
{
    std::string path = temp_path(name);
    write_file(path, bytes);
    return path;
}

std::string chain_mci()
{
    // In order: 2 conditions, 1 event, its transition 1; condition 1 with place 1, no producer,
    // consumer 1, end; condition 2 with place 2, producer 1, end; two empty lists; 2 places, 1
    // transition, name length 2.
    const int values[] = {2, 1, 1, 1, 0, 1, 0, 2, 1, 0, 0, 0, 2, 1, 2};
    std::string bytes;
    for (int v : values)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>(static_cast<unsigned>(v) >> (8 * i)));
    // The length is explicit because the literal would otherwise end at its first NUL; 11 covers
    // the names and the extra NUL that closes each list.
    bytes.append("p1\0p2\0\0t1\0\0", 11);
    return bytes;
}

// The same prefix in the PNML-based format.
const char kChainPnml[] =
    "<pnml><net type=\"branching_process:low_level_net\"><original_net><net type=\"low_level_net\"><page>"
    "<place id=\"p1\"><name><text>p1</text></name><initialMarking><text>1</text></initialMarking></place>"
    "<place id=\"p2\"><name><text>p2</text></name></place>"
    "<transition id=\"t1\"><name><text>t1</text></name></transition>"
    "<arc source=\"p1\" target=\"t1\"/><arc source=\"t1\" target=\"p2\"/>"
    "</page></net></original_net><page>"
    "<place id=\"c0\"><originalNode ref=\"p1\"/></place>"
    "<transition id=\"e0\"><originalNode ref=\"t1\"/></transition>"
    "<place id=\"c1\"><originalNode ref=\"p2\"/></place>"
    "<arc source=\"c0\" target=\"e0\"/><arc source=\"e0\" target=\"c1\"/>"
    "</page></net></pnml>";

std::string replace_all(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so a `to` that contains `from` is not replaced
    // again. `from` must not be empty, or the loop would not end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

// A prefix and its .mci twin give the same run; the .mci one adds the
// deprecation warning first.
TEST(KelvixLegacyInput, MciRunsLikeItsPnmlTwin)
{
    std::string mci = write_temp("chain.mci", chain_mci());
    std::string pnml = write_temp("chain.pnml", kChainPnml);
    for (const char* mode : {"-D", "-F"}) {
        std::vector<std::string> extra;
        if (std::string(mode) == "-F")
            extra = {"-d", "true"};
        std::vector<std::string> a_args{mode}, b_args{mode};
        a_args.insert(a_args.end(), extra.begin(), extra.end());
        b_args.insert(b_args.end(), extra.begin(), extra.end());
        a_args.push_back(pnml);
        b_args.push_back(mci);
        ProgramRun a = run_kelvix(a_args);
        ProgramRun b = run_kelvix(b_args);
        // The deprecation warning lifts a status of 0 to 1; a higher status stays as it is.
        EXPECT_EQ(b.exit_code, std::max(a.exit_code, 1)) << mode;
        EXPECT_EQ(without_times(replace_all(b.out, mci, pnml)), without_times(a.out)) << mode;
        EXPECT_EQ(b.err, kMciWarning + replace_all(a.err, mci, pnml)) << mode;
        EXPECT_EQ(b.err.find("Error: incorrect"), std::string::npos) << b.err;
    }
    std::remove(mci.c_str());
    std::remove(pnml.c_str());
}

TEST(KelvixLegacyInput, LoaderMessages)
{
    // The 15 integers take 60 bytes, so a cut at 57 leaves one byte of the last integer and no
    // names.
    std::string cut = write_temp("cut.mci", chain_mci().substr(0, 57));
    // The single event both consumes and produces condition 0, which brings out the *T=T* warning
    // expected below.
    std::string mp = write_temp("loop.mp", "1 1 1 1\n1 1 1\n1 0 1 1 0 0\n3\np\nt\n");
    std::string names = write_temp("names.mci", chain_mci());
    struct Case {
        std::vector<std::string> args;
        std::string err_begins;
    } cases[] = {
        {{"-D", cut},
         std::string(kMciWarning) + "\nError: \"" + cut +
             "\" is not in the *.mci format (or not little-endian)\n"},
        {{"-D", mp},
         "\nWarning: the legacy *.mp format is deprecated, as it does not store sufficient information for some "
         "applications and may result in errorneous output; you are STRONGLY ADVISED to switch to the new "
         "PNML-based format\n\nWarning: *T=T* for transition e0; |*T|=1\n"},
        {{"-D", temp_path("missing.mci")},
         "\nError: cannot open \"" + temp_path("missing.mci") + "\" for input\n"},
        {{"-C", names}, kMciWarning},
    };
    for (const Case& c : cases) {
        ProgramRun run = run_kelvix(c.args);
        EXPECT_EQ(run.err.substr(0, c.err_begins.size()), c.err_begins) << c.args.back();
        EXPECT_GE(run.exit_code, 1);
    }
    // The loop accepts any status from 1 up, so the truncated file runs again to pin its status to
    // 2.
    ProgramRun run = run_kelvix({"-D", cut});
    EXPECT_EQ(run.exit_code, 2);
    std::remove(cut.c_str());
    std::remove(mp.c_str());
    std::remove(names.c_str());
}
