// kelvix on a device that takes no bytes: every result that cannot be
// written is one error and exit status 2, never a silent success.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "run_program.h"
#include "verilog_reader.h"

namespace {

// Runs kelvix in `dir`; the standard output goes to /dev/full when asked.
ProgramRun run_in(const std::string& dir, const std::vector<std::string>& args, bool stdout_full)
{
    // Relative names in `args` resolve inside `dir`, and the && keeps kelvix from running
    // elsewhere when the cd fails. Each argument is quoted, so the shell passes it on unchanged.
    std::string cmd = "cd " + shell_quote(dir) + " && " + shell_quote(KX_KELVIX_PATH);
    for (const std::string& a : args)
        cmd += " " + shell_quote(a);
    // The redirections come after the cd, so both streams land in `dir`. With `stdout_full` no
    // .out is written, and only the status and the error text tell about the run.
    cmd += stdout_full ? " </dev/null >/dev/full 2>.err" : " </dev/null >.out 2>.err";
    const int rc = system(cmd.c_str());
    ProgramRun run;
    // A run ended by a signal gives -1, which matches no status the tests expect.
    run.exit_code = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    run.out = read_file(dir + "/.out");
    run.err = read_file(dir + "/.err");
    return run;
}

// The regular files of the directory by name, with their bytes; the
// streams that run_in keeps there (".out", ".err") left out.
std::map<std::string, std::string> regular_files(const std::filesystem::path& dir)
{
    // The map sorts by name, so two snapshots compare equal whatever order the directory is listed
    // in.
    std::map<std::string, std::string> files;
    // is_regular_file follows symbolic links, so a link to a file is listed under its own name
    // with the target's bytes. Subdirectories are not entered.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.is_regular_file() && e.path().filename().string()[0] != '.')
            files[e.path().filename()] = read_file(e.path());
    return files;
}

}  // namespace

TEST(LostResults, EveryWriterReportsOnceAndExitsTwo)
{
    // The device is not present on every platform, and without it no write would fail as the cases
    // need.
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    const std::string cycle = data_file("pnml/cycle4.pnml");
    const std::string celement = data_file("synth/fx_c.pnml");
    const std::string resolve = data_file("resolve/two_outputs.pnml");
    const std::string file_lost = "\nError: cannot write a file\n";
    const std::string stdout_lost = "\nError: cannot write to the standard output\n";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool stdout_full;
        // Refers to one of the two message strings above, which outlive the table.
        const std::string& error;
    } cases[] = {
        {"check text file", {"-D", cycle, "/dev/full"}, false, file_lost},
        {"check XML file", {"-D", cycle, "out.xml"}, false, file_lost},
        {"CNF dump before each solve",
         {"-D", "-s", "-a", data_file("deadlock/chain2.pnml")},
         false,
         file_lost},
        {"check on the console", {"-D", cycle}, true, stdout_lost},
        {"brief help", {}, true, stdout_lost},
        {"equations text file", {"-S", celement, "/dev/full"}, false, file_lost},
        {"equations XML file", {"-S", celement, "out.xml"}, false, file_lost},
        {"equations on the console", {"-S", celement}, true, stdout_lost},
        {"unmapped Verilog", {"-S", celement, "out.v"}, false, file_lost},
        {"mapped Verilog", {"-T", celement, "out.v"}, false, file_lost},
        {"decomposition text file", {"-T", celement, "/dev/full"}, false, file_lost},
        {"resolution text file", {"-R", resolve, "/dev/full"}, false, file_lost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each case, so the links made below never meet those of an earlier
        // case.
        ScratchDir dir("kx_lost");
        // Fixed result names that lead to the full device.
        for (const char* name : {"out.xml", "out.v", "formula.cnf"})
            std::filesystem::create_symlink("/dev/full", dir.path + "/" + name);
        const ProgramRun run = run_in(dir.path, c.args, c.stdout_full);
        EXPECT_EQ(run.exit_code, 2);
        // The two counts work together: the expected message appears once, and no other error
        // stands beside it. A writer that reported both the failed write and the failed close
        // would fail here.
        EXPECT_EQ(occurrences(run.err, c.error), 1u) << run.err;
        EXPECT_EQ(occurrences(run.err, "\nError: "), 1u) << run.err;
    }
}

// The same runs with somewhere to write stay successful.
TEST(LostResults, WritableDestinationsStaySuccessful)
{
    // The three runs share this directory, because the checks after the loop read files that they
    // leave behind.
    ScratchDir dir("kx_kept");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-D", data_file("pnml/cycle4.pnml"), "out.txt"},
          {"-D", "-s", data_file("pnml/cycle4.pnml"), "out.xml"},
          {"-S", data_file("synth/fx_c.pnml"), "out.v"}}) {
        const ProgramRun run = run_in(dir.path, args, false);
        EXPECT_EQ(run.exit_code, 0) << args[1] << ": " << run.err;
        // Empty error text rules out warnings as well as errors.
        EXPECT_EQ(run.err, "") << args[1];
    }
    // formula.cnf comes from the second run, the one with -s; out.v below comes from the third.
    EXPECT_FALSE(read_file(dir.path + "/formula.cnf").empty());
    expect_verilog_compiles(dir.path + "/out.v");
}

// An output file that is a file the run reads, or one it writes itself, is
// refused before any work: one error, exit status 2, and every file of the
// directory as it was.
TEST(LostResults, OutputOverAFileOfTheRunIsRefused)
{
    // The cases reach the input through its plain name, through ./ and sub/../, and through a
    // symbolic and a hard link. Comparing name strings would therefore miss some of them; the
    // files themselves have to be compared.
    const std::string input = "\nError: cannot open \"%\" for output: it is an input file\n";
    struct Case {
        std::vector<std::string> args;  // the last is the output name, `%` in the message
        std::string message;
    } cases[] = {
        {{"-D", "p.pnml", "p.pnml"}, input},
        {{"-C", "p.pnml", "./p.pnml"}, input},
        {{"-U", "p.pnml", "sub/../p.pnml"}, input},
        {{"-N", "p.pnml", "link.pnml"}, input},
        {{"-E", "p.pnml", "hard.pnml"}, input},
        {{"-G", "link.pnml", "p.pnml"}, input},
        {{"-S", "-x", "p.pnml", "p.pnml"}, input},
        {{"-R", "-f", "p.pnml", "p.pnml"}, input},
        {{"-T", "p.pnml", "p.pnml"}, input},
        {{"-T", "-d", "lib.genlib", "p.pnml", "lib.genlib"}, input},
        {{"-F", "-d", "@q.txt", "p.pnml", "q.txt"}, input},
        {{"-R", "-f", "p.pnml", "kelvix.g"},
         "\nError: cannot open \"%\" for output: -R writes the resolved STG there\n"},
        {{"-R", "p.pnml", "sub/../kelvix.mci"},
         "\nError: cannot open \"%\" for output: -R writes the prefix of the resolved STG "
         "there\n"},
        {{"-T", "p.pnml", "./kelvix.g"},
         "\nError: cannot open \"%\" for output: -T writes the decomposed STG there\n"},
        {{"-T", "p.pnml", "kelvix.mci"},
         "\nError: cannot open \"%\" for output: -T writes the prefix of the decomposed STG "
         "there\n"},
        {{"-R", "-v3", "p.pnml", "kelvix2.mci"},
         "\nError: cannot open \"%\" for output: -R -v3 writes the STG of a step there\n"},
        {{"-T", "-v4", "p.pnml", "kelvix10.g"},
         "\nError: cannot open \"%\" for output: -T -v3 writes the STG of a step there\n"},
        {{"-D", "-s", "p.pnml", "formula.cnf"},
         "\nError: cannot open \"%\" for output: -s writes the CNF formula there\n"},
    };
    const std::string prefix = read_file(data_file("synth/fx_c.pnml"));
    const std::string stg = read_file(data_file("synth/case_element.g"));
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args)
            line += a + " ";
        SCOPED_TRACE(line);
        ScratchDir dir("kx_refused");
        const std::filesystem::path d = dir.path;
        // Needed for names such as sub/../p.pnml, which resolve only when sub exists.
        std::filesystem::create_directory(d / "sub");
        write_file(dir.path + "/p.pnml", prefix);
        // A relative link target is resolved from the link's own directory, so this leads to the
        // p.pnml just written.
        std::filesystem::create_symlink("p.pnml", d / "link.pnml");
        // A second name for the same file: writing through hard.pnml would change p.pnml too.
        std::filesystem::create_hard_link(d / "p.pnml", d / "hard.pnml");
        // This library and q.txt below are read through -d, so they count as inputs although they
        // are not the net.
        write_file(dir.path + "/lib.genlib", "GATE inv 1 O=!a; PIN * INV 1 999 1 0 1 0\n");
        write_file(dir.path + "/q.txt", "1\n");
        // kelvix.g exists before the run while kelvix.mci does not, so the cases cover a result
        // name that is already taken and one that is still free.
        write_file(dir.path + "/kelvix.g", stg);
        // Taken after the whole setup and just before the run, so any later difference is the
        // program's doing.
        const std::map<std::string, std::string> before = regular_files(d);

        const ProgramRun run = run_in(dir.path, c.args, false);
        EXPECT_EQ(run.exit_code, 2);
        std::string message = c.message;
        // The message must quote the name as it was given: for ./p.pnml it reads cannot open
        // "./p.pnml" for output, not a shortened path.
        message.replace(message.find('%'), 1, c.args.back());
        // The whole error text is compared, so a second error or an added warning fails the case.
        EXPECT_EQ(run.err, message);
        EXPECT_EQ(run.out, "");
        // Catches an input that was emptied or overwritten, and also a new file, such as a
        // kelvix.mci left by a run that started work before refusing.
        EXPECT_TRUE(regular_files(d) == before);
    }
}
