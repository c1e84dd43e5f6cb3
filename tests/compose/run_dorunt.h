/*
 * A test creates a Scratch with its input files, calls run, which waits for the program to end,
 * and checks the returned DoruntRun or reads further files through path. The folder lives as long
 * as the Scratch object, and the next run in it overwrites .stdout and .stderr.
 */
#pragma once
// Runs the dorunt program in a scratch folder and collects what it wrote.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

struct DoruntRun {
    std::string out;
    std::string err;
    int status = -1;
};

inline std::string read_file(const std::string& path)
{
    // A file that cannot be opened gives an empty string, not a failure.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_file(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A fresh folder holding the named files.
class Scratch {
public:
    explicit Scratch(const std::vector<std::pair<std::string, std::string>>& files = {})
    {
        std::string pattern = testing::TempDir() + "dorunt_test_XXXXXX";
        if (mkdtemp(pattern.data()))
            dir_ = pattern;
        else
            ADD_FAILURE() << "mkdtemp failed for " << pattern;
        for (const auto& [name, text] : files)
            write_file(path(name), text);
    }
    ~Scratch() { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // Runs dorunt with `args` (shell words) inside the folder.
    DoruntRun run(const std::string& args) const
    {
        // The quotes hold paths with blanks together, while args stays bare so that the shell
        // splits it. Input from /dev/null gives a program that reads it an immediate end of file.
        std::string command =
            "cd '" + dir_ + "' && '" KX_DORUNT_PATH "' " + args + " >.stdout 2>.stderr </dev/null";
        int raw = std::system(command.c_str());
        DoruntRun result;
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = read_file(path(".stdout"));
        result.err = read_file(path(".stderr"));
        return result;
    }

private:
    std::string dir_;
};

inline std::string fixture(const std::string& name)
{
    return read_file(std::string(KX_TEST_DATA_DIR) + "/" + name);
}
