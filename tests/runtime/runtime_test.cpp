/*
 * Exercises the exit status, the message functions, fatal exits and the temporary file list. The
 * tests share the globals g_exit_status and g_temp_files, so those that raise the status set it to
 * zero before and after, and the temporary file test needs the list to be empty when it starts.
 * Fatal exits run in a child process, which is judged by its exit code, its standard error and a
 * file that receives its standard output.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "runtime/exit_status.h"
#include "runtime/messages.h"
#include "runtime/runtime.h"
#include "runtime/temp_files.h"

namespace {

TEST(ExitStatus, OnlyRisesAndReturnsThePreviousValue)
{
    g_exit_status = 0;
    EXPECT_EQ(raise_exit_status(1), 0u);
    EXPECT_EQ(raise_exit_status(2), 1u);
    // The return value shows the effect of the call before it: 1 is below the current 2, so the
    // status stays, and the next call still returns 2.
    EXPECT_EQ(raise_exit_status(1), 2u);
    EXPECT_EQ(raise_exit_status(0), 2u);
    g_exit_status = 0;
}

TEST(Messages, FormatIsCutAt9999Characters)
{
    std::string big(20000, 'x');
    std::string s = format_message("%s", big.c_str());
    EXPECT_EQ(s.size(), 9999u);
    EXPECT_EQ(format_message("%d-%s", 7, "a"), "7-a");
}

TEST(Messages, ReportErrorPrintsAndRaises)
{
    g_exit_status = 0;
    testing::internal::CaptureStderr();
    report_warning("w");
    report_error("e");
    report_warning("w2");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "\nWarning: w\n\nError: e\n\nWarning: w2\n");
    // Raising to 0 changes nothing and so serves as a read. The warning after the error has not
    // lowered the status from 2.
    EXPECT_EQ(raise_exit_status(0), 2u);
    g_exit_status = 0;
}

// Writes its line when static objects are cleaned up at process exit.
struct StaticCleanupMark {
    ~StaticCleanupMark() { std::fputs("static clean-up\n", stderr); }
};

enum class FatalCaller { kMainThread, kMainThreadWithWorker, kWorkerThread };

// Ends the process as the caller says, with "kept" unflushed on the
// standard output, which goes to `out`.
[[noreturn]] void end_fatally(FatalCaller caller, uint32_t status, const std::string& out)
{
    // Constructed on the first call, so its destructor is registered only in the process that is
    // about to end. Its line on standard error tells an exit that runs static clean-up from one
    // that skips it.
    static StaticCleanupMark mark;
    // Code 99 matches none of the expected codes, so a failed redirection cannot pass as a fatal
    // exit.
    if (!std::freopen(out.c_str(), "w", stdout))
        std::_Exit(99);
    // With full buffering the four characters stay in memory until something flushes them. They
    // reach the file only if the fatal path flushes standard output.
    std::setvbuf(stdout, nullptr, _IOFBF, 1024);
    std::fputs("kept", stdout);
    if (caller == FatalCaller::kWorkerThread) {
        // The process ends inside the thread while this one waits in join, so the captured
        // references stay valid.
        std::thread([&] { report_fatal_and_exit("stop", status); }).join();
    } else if (caller == FatalCaller::kMainThreadWithWorker) {
        // The scope is alive on the main thread during the report, and the expected output then
        // lacks the clean-up line, just as for a real worker thread.
        WorkerThreadScope worker;
        report_fatal_and_exit("stop", status);
    }
    report_fatal_and_exit("stop", status);
}

TEST(FatalExitDeathTest, ReportsFlushesAndEndsWithTheStatus)
{
    struct Case {
        FatalCaller caller;
        uint32_t status;
        int code;
        const char* err;
    };
    const Case cases[] = {
        {FatalCaller::kMainThread, STATUS_ERROR, 2, "\nError: stop\nstatic clean-up\n"},
        {FatalCaller::kMainThread, STATUS_OUT_OF_MEMORY, 5, "\nError: stop\nstatic clean-up\n"},
        {FatalCaller::kMainThreadWithWorker, STATUS_ERROR, 2, "\nError: stop\n"},
        {FatalCaller::kWorkerThread, STATUS_ERROR, 2, "\nError: stop\n"},
    };
    const std::string out = testing::TempDir() + "fatal_exit_stdout.txt";
    for (const Case& c : cases) {
        // Removes leftovers, so a child that wrote nothing cannot pass on the text of an earlier
        // case.
        std::remove(out.c_str());
        // The status starts at a warning, so the child must end with the status it was given and
        // not with this one.
        g_exit_status = STATUS_WARNING;
        // Eq compares the whole of standard error, so extra or missing output fails too.
        EXPECT_EXIT(end_fatally(c.caller, c.status, out), testing::ExitedWithCode(c.code),
                    testing::Eq(std::string(c.err)))
            << static_cast<int>(c.caller);
        std::ifstream in(out);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept")
            << static_cast<int>(c.caller);
        std::remove(out.c_str());
    }
    g_exit_status = 0;
}

TEST(FatalExitDeathTest, InternalErrorAborts)
{
    EXPECT_EXIT(internal_error("option x has no value"), testing::KilledBySignal(SIGABRT),
                testing::Eq(std::string("\nInternal error: option x has no value\n")));
}

TEST(Messages, Builders)
{
    EXPECT_EQ(cannot_open_input_message("a b"), "cannot open \"a b\" for input");
    EXPECT_EQ(cannot_open_output_message("o"), "cannot open \"o\" for output");
    EXPECT_EQ(syntax_error_message("f.mp", 12), "syntax error (file f.mp, line 12)");
    EXPECT_EQ(not_mci_format_message("p.mci"),
              "\"p.mci\" is not in the *.mci format (or not little-endian)");
    EXPECT_EQ(no_such_solver_message(3),
              "there is no SAT solver 3; the default SAT solver is used");
    // The double nearest to 1.005 lies slightly below it, so two decimals give 1.00 and not 1.01.
    EXPECT_EQ(format_fixed2(1.005), "1.00");
    EXPECT_EQ(format_fixed2(2.5), "2.50");
}

TEST(TempFiles, MissingFileGivesOneWarningAndTheListEmpties)
{
    g_exit_status = 0;
    FILE* a = create_temp_file();
    FILE* b = create_temp_file();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(g_temp_files.size(), 2u);
    std::string first = g_temp_files[0], second = g_temp_files[1];
    EXPECT_NE(first.find("/_tmp"), std::string::npos);
    fputs("data", a);
    fclose(a);
    fclose(b);
    // One of the two listed files is removed by hand, so the clean-up meets one missing file and
    // one that exists.
    ASSERT_EQ(remove(first.c_str()), 0);

    testing::internal::CaptureStderr();
    delete_temp_files();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "\nWarning: failed to delete a temporary file " + first +
                  ": the file name or path was not found, or the path specifies a directory\n");
    EXPECT_TRUE(g_temp_files.empty());
    // The missing first file must not stop the clean-up from deleting the second.
    EXPECT_EQ(fopen(second.c_str(), "r"), nullptr);
    EXPECT_EQ(raise_exit_status(0), 1u);
    g_exit_status = 0;
}

}  // namespace
