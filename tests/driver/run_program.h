#pragma once
// Runs a program of the build with arguments and a given standard input and
// collects its exit code and both output streams.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct ProgramRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

inline std::string shell_quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

inline std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Standard input is a pipe that carries `input` and then ends.
inline ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                              const std::string& input = "")
{
    const char* tmp = getenv("TMPDIR");
    std::string dir = tmp && *tmp ? tmp : "/tmp";
    dir += "/kx_run_XXXXXX";
    std::vector<char> buf(dir.begin(), dir.end());
    buf.push_back('\0');
    ProgramRun run;
    if (!mkdtemp(buf.data())) {
        ADD_FAILURE() << "mkdtemp failed";
        return run;
    }
    dir = buf.data();
    {
        std::ofstream in(dir + "/in", std::ios::binary);
        in << input;
    }
    std::string cmd = "cd ";
    cmd += shell_quote(dir);
    cmd += " && cat in | ";
    cmd += shell_quote(program);
    for (const std::string& a : args) {
        cmd += ' ';
        cmd += shell_quote(a);
    }
    cmd += " >out 2>err";
    int rc = system(cmd.c_str());
    run.exit_code = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    run.out = read_file(dir + "/out");
    run.err = read_file(dir + "/err");
    std::filesystem::remove_all(dir);
    return run;
}

inline ProgramRun run_kelvix(const std::vector<std::string>& args, const std::string& input = "")
{
    return run_program(KX_KELVIX_PATH, args, input);
}
