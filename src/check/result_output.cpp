/*
 * Sends a task's recorded solutions and verdict to the console, a text file or an XML document,
 * chosen by the output name. The text routes read the solutions already recorded, while the XML
 * routes ask the task to build its own result node, so the search has to be finished first.
 * Nothing here starts a solve.
 */
#include "check/result_output.h"

#include <cstring>

#include "runtime/progress_line.h"
#include "runtime/messages.h"
#include "runtime/output_file.h"

namespace {

// A file that cannot be opened gets a warning and the text goes to standard
// error; a file that cannot be written is an error.
void write_text_result_file(const SolutionList& solutions, const std::string& name,
                            const char* found_text, const char* none_text)
{
    FILE* file = fopen(name.c_str(), "w");
    if (file == nullptr) {
        report_warning(cannot_open_output_message(name));
        // Because this stream is not standard output, the fallback keeps the YES/NO file layout
        // and leaves out both verdict texts.
        write_text_result(solutions, stderr, found_text, none_text);
        return;
    }
    write_text_result(solutions, file, found_text, none_text);
    close_output_file(file);
}

}  // namespace

bool string_equals_cstr(const std::string& text, const char* cstr)
{
    size_t n = std::strlen(cstr);
    // Comparing lengths first keeps memcmp inside both buffers, and a text with an embedded null
    // byte cannot match on its prefix alone.
    return text.size() == n && std::memcmp(text.data(), cstr, n) == 0;
}

void write_text_result(const SolutionList& solutions, FILE* stream, const char* found_text,
                       const char* none_text)
{
    // The stream itself selects the layout. Two solutions print as SOLUTION 0 and SOLUTION 1 plus
    // the found text on the console, but as two YES blocks elsewhere. An empty list gives just the
    // none text on the console and NO elsewhere.
    bool console = stream == stdout;
    if (console)
        progress_hide();
    if (solutions.empty() && !console)
        fputs("NO\n", stream);
    size_t number = 0;
    for (const auto& solution : solutions.items) {
        fputc('\n', stream);
        if (console)
            fprintf(stream, "SOLUTION %zu:\n", number);
        else
            fputs("YES\n", stream);
        solution->print(stream);
        ++number;
    }
    if (console) {
        fprintf(stream, "\n%s\n", solutions.empty() ? none_text : found_text);
        // A pipe sees each result (each step of -R) as it comes.
        fflush(stream);
    }
}

bool write_xml_result_file(SatProblem& task, const std::string& name)
{
    XmlDocument document;
    document.append_node(task.make_xml_result(document));
    if (ends_with(name, ".gz"))
        return write_xml_gz(name, document);
    return write_xml_plain(name, document);
}

void write_check_result(SatProblem& task, const std::string& output_file_name,
                        const char* found_text, const char* none_text)
{
    const std::string& name = output_file_name;
    // Both spellings lead to standard output, not standard error, and so to the numbered layout.
    if (name.empty() || string_equals_cstr(name, "cerr")) {
        write_text_result(task.solutions(), stdout, found_text, none_text);
        return;
    }
    if (ends_with(name, ".xml")) {
        write_xml_result_file(task, name);
        return;
    }
    write_text_result_file(task.solutions(), name, found_text, none_text);
}

void write_results_by_name(SatProblem& task, const std::string& name, const char* found_text,
                           const char* none_text)
{
    if (name.empty() || name == "cerr") {
        write_text_result(task.solutions(), stdout, found_text, none_text);
        return;
    }
    if (name.size() >= 4 && ends_with(name, ".xml")) {
        XmlDocument document;
        document.append_node(task.make_xml_result(document));
        write_xml_plain(name, document);
        return;
    }
    write_text_result_file(task.solutions(), name, found_text, none_text);
}
