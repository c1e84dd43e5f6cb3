#include "check/result_output.h"

#include <cstring>

#include "runtime/globals.h"
#include "runtime/messages.h"

bool string_equals_cstr(const std::string& text, const char* cstr)
{
    size_t n = std::strlen(cstr);
    return text.size() == n && std::memcmp(text.data(), cstr, n) == 0;
}

void write_text_result(const SolutionList& solutions, FILE* stream, const char* found_text, const char* none_text)
{
    bool console = stream == stdout;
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
    if (console)
        fprintf(stream, "\n%s\n", solutions.empty() ? none_text : found_text);
}

bool write_xml_result_file(SatProblem& task)
{
    XmlDocument document;
    document.append_node(task.make_xml_result(document));
    if (ends_with(g_output_file_name, ".gz"))
        return write_xml_gz(g_output_file_name, document);
    return write_xml_plain(g_output_file_name, document);
}

void write_check_result(SatProblem& task, const char* found_text, const char* none_text)
{
    if (g_output_file_name.empty() || string_equals_cstr(g_output_file_name, "cerr")) {
        write_text_result(task.solutions, stdout, found_text, none_text);
        return;
    }
    if (ends_with(g_output_file_name, ".xml")) {
        write_xml_result_file(task);
        return;
    }
    FILE* file = fopen(g_output_file_name.c_str(), "w");
    if (file == nullptr) {
        report_warning(cannot_open_output_message(g_output_file_name));
        write_text_result(task.solutions, stderr, found_text, none_text);
        return;
    }
    write_text_result(task.solutions, file, found_text, none_text);
    fclose(file);
}

void write_results_by_name(SatProblem& task, const std::string& name, const char* found_text, const char* none_text)
{
    if (name.empty() || name == "cerr") {
        write_text_result(task.solutions, stdout, found_text, none_text);
        return;
    }
    if (name.size() >= 4 && ends_with(name, ".xml")) {
        XmlDocument document;
        document.append_node(task.make_xml_result(document));
        write_xml_plain(name, document);
        return;
    }
    FILE* file = fopen(name.c_str(), "w");
    if (file == nullptr) {
        report_warning(cannot_open_output_message(name));
        write_text_result(task.solutions, stderr, found_text, none_text);
        return;
    }
    write_text_result(task.solutions, file, found_text, none_text);
    fclose(file);
}
