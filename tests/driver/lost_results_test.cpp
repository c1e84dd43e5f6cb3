// kelvix on a device that takes no bytes: every result that cannot be
// written is one error and exit status 2, never a silent success.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"
#include "verilog_reader.h"

namespace {

// Runs kelvix in `dir`; the standard output goes to /dev/full when asked.
ProgramRun run_in(const std::string& dir, const std::vector<std::string>& args, bool stdout_full)
{
    std::string cmd = "cd " + shell_quote(dir) + " && " + shell_quote(KX_KELVIX_PATH);
    for (const std::string& a : args)
        cmd += " " + shell_quote(a);
    cmd += stdout_full ? " </dev/null >/dev/full 2>.err" : " </dev/null >.out 2>.err";
    const int rc = system(cmd.c_str());
    ProgramRun run;
    run.exit_code = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    run.out = read_file(dir + "/.out");
    run.err = read_file(dir + "/.err");
    return run;
}

}  // namespace

TEST(LostResults, EveryWriterReportsOnceAndExitsTwo)
{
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
        ScratchDir dir("kx_lost");
        // Fixed result names that lead to the full device.
        for (const char* name : {"out.xml", "out.v", "formula.cnf"})
            std::filesystem::create_symlink("/dev/full", dir.path + "/" + name);
        const ProgramRun run = run_in(dir.path, c.args, c.stdout_full);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_EQ(occurrences(run.err, c.error), 1u) << run.err;
        EXPECT_EQ(occurrences(run.err, "\nError: "), 1u) << run.err;
    }
}

// The same runs with somewhere to write stay successful.
TEST(LostResults, WritableDestinationsStaySuccessful)
{
    ScratchDir dir("kx_kept");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-D", data_file("pnml/cycle4.pnml"), "out.txt"},
          {"-D", "-s", data_file("pnml/cycle4.pnml"), "out.xml"},
          {"-S", data_file("synth/fx_c.pnml"), "out.v"}}) {
        const ProgramRun run = run_in(dir.path, args, false);
        EXPECT_EQ(run.exit_code, 0) << args[1] << ": " << run.err;
        EXPECT_EQ(run.err, "") << args[1];
    }
    EXPECT_FALSE(read_file(dir.path + "/formula.cnf").empty());
    expect_verilog_compiles(dir.path + "/out.v");
}
