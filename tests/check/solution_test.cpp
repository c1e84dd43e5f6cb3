// Text and XML forms of solutions and of the result frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "check/result_output.h"
#include "check/solution.h"

namespace {

// Indexed by event number, so event 1 is b- and traces in these tests may use only 0 to 2. Steps
// keep pointers into this array rather than copies of the names.
const std::string kNames[] = {"a+", "b-", "t"};

std::unique_ptr<Solution> make_solution(bool indices, std::vector<std::vector<uint32_t>> traces)
{
    auto solution = std::make_unique<Solution>(indices);
    for (const auto& events : traces) {
        // Appended even when the event list is empty, so {{}} gives one trace of no steps while {}
        // gives no trace.
        solution->traces.emplace_back();
        for (uint32_t e : events)
            solution->traces.back().push_back(TraceStep{e, &kNames[e]});
    }
    return solution;
}

std::string console_text(const SolutionList& list)
{
    testing::internal::CaptureStdout();
    write_text_result(list, stdout, "found", "none");
    // Pushes out what stdout still buffers before the captured text is read back.
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

std::string file_text(const SolutionList& list)
{
    FILE* f = tmpfile();
    write_text_result(list, f, "found", "none");
    // The temporary file starts empty, so the position after writing is the length of the text.
    std::string text(static_cast<size_t>(ftell(f)), '\0');
    // Reading after writing on one stream needs a reposition in between, and the text starts at
    // offset 0.
    rewind(f);
    EXPECT_EQ(fread(text.data(), 1, text.size(), f), text.size());
    fclose(f);
    return text;
}

TEST(Solution, TextForms)
{
    // The cost is the number of steps over all traces: {1} and {0, 1} give 1 + 2 = 3. The console
    // says "path cost" for exactly one trace and "total cost of all paths" otherwise, also for
    // none. The file form carries neither cost nor message.
    struct Case {
        bool indices;
        std::vector<std::vector<uint32_t>> traces;
        const char* console;
        const char* file;
    } cases[] = {
        {false,
         {{0, 2}},
         "\nSOLUTION 0:\na+, t\npath cost: 2\n\nfound\n",
         "\nYES\n_SEQUENCE:\na+, t\n"},
        {true,
         {{0, 2}},
         "\nSOLUTION 0:\n0, 2\npath cost: 2\n\nfound\n",
         "\nYES\n_SEQUENCE:\n0, 2\n"},
        {false,
         {{1}, {0, 1}},
         "\nSOLUTION 0:\nb-\na+, b-\ntotal cost of all paths: 3\n\nfound\n",
         "\nYES\n_SEQUENCE:\nb-\n_SEQUENCE:\na+, b-\n"},
        {false, {}, "\nSOLUTION 0:\ntotal cost of all paths: 0\n\nfound\n", "\nYES\n"},
        {false, {{}}, "\nSOLUTION 0:\n\npath cost: 0\n\nfound\n", "\nYES\n_SEQUENCE:\n\n"},
    };
    for (const Case& c : cases) {
        SolutionList list(0);
        list.add(make_solution(c.indices, c.traces));
        EXPECT_EQ(console_text(list), c.console);
        EXPECT_EQ(file_text(list), c.file);
    }
    SolutionList none(0);
    EXPECT_EQ(console_text(none), "\nnone\n");
    EXPECT_EQ(file_text(none), "NO\n");
}

TEST(SolutionList, LimitZeroKeepsTheLatestOnly)
{
    // Limit 0 lets the second add replace the first, while -1 and 3 keep both in order, so the
    // last item holds event 1 in each case.
    for (int32_t limit : {0, -1, 3}) {
        SolutionList list(limit);
        list.add(make_solution(false, {{0}}));
        list.add(make_solution(false, {{1}}));
        ASSERT_EQ(list.size(), limit == 0 ? 1u : 2u);
        EXPECT_EQ(list.items.back()->traces[0][0].event, 1u);
    }
}

TEST(SolutionList, XmlResult)
{
    SolutionList list(-1);
    // Built with indices on, yet the steps are expected to carry both the event number and the
    // transition name.
    list.add(make_solution(true, {{0, 1}}));
    list.add(make_solution(false, {}));
    XmlDocument document;
    document.append_node(list.write_xml_result(document, "found", "none"));
    EXPECT_EQ(print_xml_document(document),
              "<result status=\"success\" message=\"found\">\n"
              "\t<solutions>\n"
              "\t\t<solution cost=\"2\">\n"
              "\t\t\t<trace>\n"
              "\t\t\t\t<step event=\"0\" transition=\"a+\"/>\n"
              "\t\t\t\t<step event=\"1\" transition=\"b-\"/>\n"
              "\t\t\t</trace>\n"
              "\t\t</solution>\n"
              "\t\t<solution cost=\"0\"/>\n"
              "\t</solutions>\n"
              "</result>\n\n");
}

TEST(ResultOutput, StringEqualsCstr)
{
    EXPECT_TRUE(string_equals_cstr("cerr", "cerr"));
    EXPECT_FALSE(string_equals_cstr("cerr2", "cerr"));
    // The explicit length keeps the zero byte and the "rr" behind it. A comparison that stopped at
    // the zero byte would wrongly find this equal to "ce".
    EXPECT_FALSE(string_equals_cstr(std::string("ce\0rr", 5), "ce"));
}

}  // namespace
