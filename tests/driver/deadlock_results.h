#pragma once
// The result files of kelvix -D: the documents of a deadlock after t1 and
// of a deadlock-free input, and a table of runs that write them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"

inline const char* const kDeadlockAfterT1Text = "\nYES\n_SEQUENCE:\nt1\n";
inline const char* const kDeadlockFreeText = "NO\n";
inline const char* const kDeadlockAfterT1Xml =
    "<result status=\"success\" message=\"the system has a deadlock\">\n"
    "\t<solutions>\n"
    "\t\t<solution cost=\"1\">\n"
    "\t\t\t<trace>\n"
    "\t\t\t\t<step event=\"0\" transition=\"t1\"/>\n"
    "\t\t\t</trace>\n"
    "\t\t</solution>\n"
    "\t</solutions>\n"
    "</result>\n\n";
inline const char* const kDeadlockFreeXml =
    "<result status=\"success\" message=\"the system is deadlock-free\">\n"
    "\t<solutions/>\n"
    "</result>\n\n";

struct ResultFileCase {
    std::string input;  // a file of tests/data
    const char* file;   // the result file's name
    const char* content;
};

// Runs kelvix -D on each input with the result file in a fresh directory:
// the file holds the content, the verdict stays off the console and the
// timing line stays on it.
inline void expect_deadlock_result_files(const std::vector<ResultFileCase>& cases)
{
    ScratchDir dir;
    for (const ResultFileCase& c : cases) {
        std::string out = dir.path + "/" + c.file;
        ProgramRun run = run_kelvix({"-D", data_file(c.input), out});
        EXPECT_EQ(read_file(out), c.content) << c.input << " " << c.file;
        EXPECT_EQ(run.out.find("the system"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("\n SAT/Total time: "), std::string::npos) << c.input << run.out;
    }
}
