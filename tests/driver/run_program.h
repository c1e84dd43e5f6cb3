#pragma once
// Runs a program of the build with arguments and a given standard input and
// collects its exit code and both output streams; the helpers the end-to-end
// tests share around such runs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "written_stgs.h"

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

// A fresh directory below $TMPDIR (or /tmp), removed with the object.
struct ScratchDir {
    std::string path;
    explicit ScratchDir(const char* tag = "kx_run")
    {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = tmp && *tmp ? tmp : "/tmp";
        pattern += "/";
        pattern += tag;
        pattern += "_XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()))
            path = buf.data();
        else
            ADD_FAILURE() << "mkdtemp failed";
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir()
    {
        if (!path.empty()) {
            expect_written_stgs_readable(path);
            std::filesystem::remove_all(path);
        }
    }
};

// Sets $TMPDIR for the lifetime of the object, then puts back what was there.
struct TmpdirOverride {
    bool had = false;
    std::string saved;
    explicit TmpdirOverride(const std::string& dir)
    {
        const char* old = getenv("TMPDIR");
        had = old != nullptr;
        saved = had ? old : "";
        setenv("TMPDIR", dir.c_str(), 1);
    }
    TmpdirOverride(const TmpdirOverride&) = delete;
    TmpdirOverride& operator=(const TmpdirOverride&) = delete;
    ~TmpdirOverride()
    {
        if (had)
            setenv("TMPDIR", saved.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
};

// Standard input is a pipe that carries `input` and then ends.
inline ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                              const std::string& input = "")
{
    ProgramRun run;
    ScratchDir dir;
    if (dir.path.empty())
        return run;
    {
        std::ofstream in(dir.path + "/in", std::ios::binary);
        in << input;
    }
    std::string cmd = "cd ";
    cmd += shell_quote(dir.path);
    cmd += " && cat in | ";
    cmd += shell_quote(program);
    for (const std::string& a : args) {
        cmd += ' ';
        cmd += shell_quote(a);
    }
    cmd += " >out 2>err";
    int rc = system(cmd.c_str());
    run.exit_code = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    run.out = read_file(dir.path + "/out");
    run.err = read_file(dir.path + "/err");
    return run;
}

// Runs `program` in `dir`, which keeps the files it writes (the captured
// output files are removed).
inline ProgramRun run_in_dir(const std::string& dir, const std::string& program,
                             const std::vector<std::string>& args)
{
    ProgramRun run;
    std::string cmd = "cd " + shell_quote(dir) + " && " + shell_quote(program);
    for (const std::string& a : args)
        cmd += " " + shell_quote(a);
    cmd += " </dev/null >.out 2>.err";
    const int rc = system(cmd.c_str());
    run.exit_code = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    run.out = read_file(dir + "/.out");
    run.err = read_file(dir + "/.err");
    std::filesystem::remove(dir + "/.out");
    std::filesystem::remove(dir + "/.err");
    return run;
}

inline ProgramRun run_kelvix(const std::vector<std::string>& args, const std::string& input = "")
{
    return run_program(KX_KELVIX_PATH, args, input);
}

// A file of tests/data.
inline std::string data_file(const std::string& name)
{
    return std::string(KX_TEST_DATA_DIR) + "/" + name;
}

inline void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    EXPECT_TRUE(out.good()) << path;
}

inline bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

inline size_t occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The run times differ from run to run: each " SAT/Total time: x/y"
// becomes " SAT/Total time: -/-".
inline std::string without_times(const std::string& text)
{
    const std::string label = " SAT/Total time: ";
    auto time_end = [&text](size_t at) {
        while (at < text.size() &&
               (std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == '.'))
            ++at;
        return at;
    };
    std::string out;
    size_t done = 0;
    for (size_t at = text.find(label); at != std::string::npos; at = text.find(label, done)) {
        size_t sat = at + label.size();
        size_t sat_end = time_end(sat);
        size_t total_end =
            sat_end < text.size() && text[sat_end] == '/' ? time_end(sat_end + 1) : sat_end;
        if (sat_end == sat || total_end == sat_end + 1 || total_end == sat_end) {
            out.append(text, done, sat - done);
            done = sat;
            continue;
        }
        out.append(text, done, at - done);
        out += label + "-/-";
        done = total_end;
    }
    return out + text.substr(done);
}

// The verdict: the line before the solver statistics.
inline std::string verdict_line(const std::string& out)
{
    const size_t end = out.rfind("\n\nOriginal Num Var/Cl/Lit");
    if (end == std::string::npos)
        return "";
    const size_t begin = out.rfind('\n', end - 1);
    return out.substr(begin + 1, end - begin - 1);
}

// The line that -R's text result adds after "cannot make further progress
// (...)" when concurrency reductions were not allowed.
inline const char* const kReductionHint =
    "concurrency reduction (-r) may resolve the conflicts left";

// The verdict of a -R run: its last line before the statistics, or the two
// last when the last is the reduction hint.
inline std::string resolve_verdict(const std::string& out)
{
    const std::string last = verdict_line(out);
    if (last != kReductionHint)
        return last;
    const size_t end =
        out.rfind(std::string("\n") + kReductionHint + "\n\nOriginal Num Var/Cl/Lit");
    const size_t begin = out.rfind('\n', end - 1);
    return out.substr(begin + 1, end - begin - 1) + "\n" + kReductionHint;
}

// kelvix's warning for a prefix without cut-off events.
inline const char* const kNoCutoffsWarning =
    "\nWarning: the prefix has no cut-off events; if they were discarded by the unfolder then false deadlocks "
    "could have been introduced\n";
