/*
 * Runs read_veliq_property on text given directly or, after "@", by the name of a file, device or
 * FIFO, and checks the expression, the exact messages on stderr and the exit status. Most reads go
 * through read_property, which sets the global exit status before the read and clears it and the
 * temporary files afterwards, so one test does not affect the next. Expressions are compared by
 * their printed form, which spaces operators out.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "runtime/exit_status.h"
#include "runtime/temp_files.h"
#include "veliq/read_veliq_property.h"
#include "veliq/veliq_printer.h"
#include "veliq_test_support.h"

using namespace std::string_literals;

namespace {

struct Read {
    VeliqExpr result;
    std::string messages;
    uint32_t status;
};

// The status is process-wide and an error already in it makes a read fail, so it is set before the
// read and put back to 0 once its value has been saved. A non-zero status_before plays the part of
// an earlier error.
Read read_property(const std::string& mode_data, uint32_t status_before = 0)
{
    Read out;
    g_exit_status.store(status_before);
    testing::internal::CaptureStderr();
    out.result = read_veliq_property(mode_data);
    out.messages = testing::internal::GetCapturedStderr();
    out.status = g_exit_status.load();
    g_exit_status.store(0);
    delete_temp_files();
    return out;
}

// The kind is tested first, so the operand is taken only from a fail node.
bool is_read_failure(const VeliqExpr& e)
{
    return e.kind() == VELIQ_FAIL &&
           veliq_unary_operand(e)->text() == "Failed to read the property";
}

// The process id keeps test processes running at the same time from sharing a file. An unset or
// empty TMPDIR means /tmp.
std::string temp_path(const char* name)
{
    const char* dir = getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name + std::to_string(getpid());
}

TEST(ReadVeliqProperty, FailuresGiveTheFailValue)
{
    struct Case {
        std::string data;
        std::string messages;
    };
    // The end column in a location is one past the last character: "false" fills columns 6 to 10
    // and is reported as 1.6-11, and the six letters of PLACES as 1.1-7. In "true;" what remains
    // without the bad character is a complete expression, so the single message shows that a wrong
    // character alone fails the read.
    const Case cases[] = {
        {"true false",
         "\nError: incorrect syntax of the expression: syntax error, unexpected TOK_FALSE (located at 1.6-11)\n"},
        {"@missing.txt", "\nError: cannot open \"missing.txt\" for input\n"},
        {"@", "\nError: cannot open \"\" for input\n"},
        {"true;", "\nError: incorrect character: ;\n"},
        {"$P 1 & /* open",
         "\nError: run-away comment: /* open\n"
         "\nError: incorrect syntax of the expression: syntax error, unexpected $end (located at 1.15)\n"},
        {"\"\\400\"",
         "\nError: bad escape sequence in a std::string: \\400\n"
         "\nError: incorrect syntax of the expression: syntax error, unexpected $end (located at 1.6)\n"},
        {"PLACES",
         "\nError: incorrect syntax of the expression: "
         "Type mismatch in the overall specification: a Boolean expression is expected (located at 1.1-7)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        Read r = read_property(c.data);
        EXPECT_TRUE(is_read_failure(r.result)) << veliq_expr_to_string(r.result);
        EXPECT_EQ(r.messages, c.messages);
        EXPECT_EQ(r.status, 2u);
    }
}

// The text is valid, so only the status of 2 set beforehand can cause the failure, and no message
// is added for it.
TEST(ReadVeliqProperty, AnEarlierErrorFailsTheRead)
{
    Read r = read_property("true", 2);
    EXPECT_TRUE(is_read_failure(r.result));
    EXPECT_EQ(r.messages, "");
}

TEST(ReadVeliqProperty, TheTextGoesThroughATemporaryFileRemovedAtShutdown)
{
    size_t before = g_temp_files.size();
    Read ok = read_property("$$P \"p1\" | forall s in SIGNALS { s' }");
    EXPECT_EQ(ok.messages, "");
    EXPECT_EQ(veliq_expr_to_string(ok.result), "$$ P \"p1\" | forall s in SIGNALS { s' }");

    // Called directly because read_property would delete the temporary file before it could be
    // looked at. The expression is checked after the deletion, so it must not depend on the file.
    VeliqExpr t = read_veliq_property("true");
    ASSERT_EQ(g_temp_files.size(), before + 1);
    std::string name = g_temp_files.back();
    EXPECT_NE(name.find("_tmp"), std::string::npos);
    EXPECT_EQ(access(name.c_str(), F_OK), 0);
    delete_temp_files();
    EXPECT_NE(access(name.c_str(), F_OK), 0);
    EXPECT_EQ(t.kind(), VELIQ_BOOL);
    EXPECT_TRUE(t.boolean());
}

TEST(ReadVeliqProperty, AFileNamedAfterAtHoldsThePredicate)
{
    std::string path = temp_path("veliq_pred_");
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // With no newline at the end, the comment has to be closed by the end of the file.
    fputs("$P \"p2\" // comment", f);
    fclose(f);
    Read r = read_property("@" + path);
    remove(path.c_str());
    EXPECT_EQ(r.messages, "");
    EXPECT_EQ(r.status, 0u);
    EXPECT_EQ(veliq_expr_to_string(r.result), "$ P \"p2\"");
}

// A NUL byte ends the read at once, inside a comment too, so an endless
// device is one error; a FIFO (as in -d @<(...)) is read to its end.
TEST(ReadVeliqProperty, NulBytesEndTheReadAndFifosAreRead)
{
    struct Case {
        std::string text;
        std::string messages;
    };
    // The s suffix keeps the bytes after an embedded \0, where a plain literal would be cut. In
    // the first case, a read going on past the NUL would meet a second "true" and add a syntax
    // error. In the last, the NUL is in column 6 and the end is reported at 1.7.
    const Case cases[] = {
        {"true // c\0\ntrue"s, "\nError: incorrect character: \\0\n"},
        {"true /* c\0 */"s, "\nError: incorrect character: \\0\n"},
        {"$P \"p\0\""s,
         "\nError: incorrect character: \\0\n"
         "\nError: incorrect syntax of the expression: syntax error, unexpected $end (located at 1.7)\n"},
    };
    const std::string path = temp_path("veliq_nul_");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // Written by length, since fputs would stop at the NUL.
        fwrite(c.text.data(), 1, c.text.size(), f);
        fclose(f);
        Read r = read_property("@" + path);
        EXPECT_TRUE(is_read_failure(r.result));
        EXPECT_EQ(r.messages, c.messages);
        EXPECT_EQ(r.status, 2u);
    }
    remove(path.c_str());

    Read zero = read_property("@/dev/zero");
    EXPECT_TRUE(is_read_failure(zero.result));
    // rfind with position 0 tests for a prefix, so further messages may follow the first.
    EXPECT_EQ(zero.messages.rfind("\nError: incorrect character: \\0\n", 0), 0u) << zero.messages;
    EXPECT_EQ(zero.status, 2u);

    const std::string fifo = temp_path("veliq_fifo_");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for writing blocks until a reader opens it, so the writer needs its own
    // thread. It is joined before the FIFO is removed.
    std::thread writer([&] {
        FILE* f = fopen(fifo.c_str(), "wb");
        if (f) {
            fputs("$P \"p2\"", f);
            fclose(f);
        }
    });
    Read r = read_property("@" + fifo);
    writer.join();
    remove(fifo.c_str());
    EXPECT_EQ(r.messages, "");
    EXPECT_EQ(veliq_expr_to_string(r.result), "$ P \"p2\"");
}

// 200,000 operands make a left-deep tree that the parser stack does not
// limit; reading, printing, copying and destroying it must not recurse.
TEST(ReadVeliqProperty, LongChainsOfOperatorsAreRead)
{
    std::string text = "$P 1";
    // Adds 199,999 operands to the first one; each " & $P 1" is 7 characters, so the text has 4 +
    // 199,999 * 7 = 1,399,997.
    for (int i = 1; i < 200000; ++i)
        text += " & $P 1";
    std::string path = temp_path("veliq_chain_");
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    Read r = read_property("@" + path);
    remove(path.c_str());
    EXPECT_EQ(r.messages, "");
    // The copy and the original are both alive here and are both destroyed at the end of the test,
    // which covers destruction as well.
    VeliqExpr copy = r.result;
    std::string printed = veliq_expr_to_string(copy);
    EXPECT_EQ(printed.size(), text.size() + 200000);  // "$ P 1" for "$P 1"
    EXPECT_EQ(printed.substr(0, 13), "$ P 1 & $ P 1");
}

}  // namespace
