// Writing a task's solutions by an explicit output name.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "check/result_output.h"
#include "runtime/exit_status.h"
#include "runtime/options.h"

namespace {

// Trace steps keep a pointer to this string, so it must outlive the solutions; namespace scope
// ensures that.
const std::string kStep = "a+";

// A task whose solutions are set by hand; nothing is ever solved.
class StubTask : public SatProblem {
public:
    explicit StubTask(const Options& options) : SatProblem(options) {}
    XmlNode* make_xml_result(XmlDocument& document) override
    {
        return solutions().write_xml_result(document, "found", "none");
    }
    void list_solution_traces(Solution&) override {}
    bool validate_solution(Solution&) override { return true; }
    void emit_constraints(int32_t) override {}
    void solution_literals(LiteralVector& out) override { out.clear(); }
    uint32_t add_configuration_variables() override { return 0; }

    // A solution of one step.
    void add_solution()
    {
        auto s = std::make_unique<Solution>(false);
        s->traces.push_back({TraceStep{0, &kStep}});
        // Ownership passes to the task's list, and s is empty afterwards.
        solution_list().add(std::move(s));
    }
};

Options stub_options()
{
    Options o;
    o.solver = SolverKind::kMinisat;
    o.all_solutions = 5;
    return o;
}

// A file that cannot be opened reads as an empty string, so a missing output shows up as a failed
// comparison.
std::string read_file(const std::string& name)
{
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Output {
    std::string out, err;
};

// Writes the task's results under the given name and returns what reached the two console streams.
// The status is reset first, so its value afterwards comes from this call alone.
Output written(StubTask& task, const std::string& name)
{
    g_exit_status = STATUS_OK;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    write_results_by_name(task, name, "found", "none");
    // Text still in the C library's buffer would otherwise miss the capture.
    fflush(stdout);
    Output o{testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
    return o;
}

TEST(ResultsByName, ConsoleFileXmlAndUnopenableNames)
{
    StubTask task(stub_options());
    const std::string console = "\nSOLUTION 0:\na+\npath cost: 1\n\nfound\n";
    // Taken before any solution is added, so only the message for an empty result appears.
    Output empty_task = written(task, "");
    EXPECT_EQ(empty_task.out, "\nnone\n");
    task.add_solution();
    struct Case {
        const char* name;
    } console_names[] = {{""}, {"cerr"}};
    // Both names lead to standard output; "cerr" does not select the error stream.
    for (const Case& c : console_names) {
        Output o = written(task, c.name);
        EXPECT_EQ(o.out, console) << c.name;
        EXPECT_EQ(o.err, "");
    }

    std::string dir = testing::TempDir();
    std::string text_name = dir + "/results_by_name.txt";
    Output o = written(task, text_name);
    // A successful write to a file prints nothing on the console.
    EXPECT_EQ(o.out + o.err, "");
    EXPECT_EQ(read_file(text_name), "\nYES\n_SEQUENCE:\na+\n");

    std::string xml_name = dir + "/results_by_name.xml";
    written(task, xml_name);
    std::string xml = read_file(xml_name);
    // Only two fragments are matched, which leaves the rest of the document free to change.
    EXPECT_NE(xml.find("<result status=\"success\" message=\"found\">"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<step event=\"0\" transition=\"a+\"/>"), std::string::npos) << xml;

    // Case matters: an upper-case suffix is a text file.
    std::string upper_name = dir + "/results_by_name.XML";
    written(task, upper_name);
    EXPECT_EQ(read_file(upper_name), "\nYES\n_SEQUENCE:\na+\n");

    // The directory does not exist, so opening fails; the results then go to the error stream in
    // the text file format, after the warning.
    o = written(task, dir + "/no/such/dir/out.txt");
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "\nWarning: cannot open \"" + dir +
                         "/no/such/dir/out.txt\" for output\n\nYES\n_SEQUENCE:\na+\n");
    EXPECT_EQ(g_exit_status, STATUS_WARNING);
    // The status is global, so the expected warning is cleared before other tests run.
    g_exit_status = STATUS_OK;
}

}  // namespace
