/*
 * Sends a finished task's equations to one of several outputs, chosen by the ending of the file
 * name. The task supplies the content in each case: the Verilog writer and the results writer read
 * it directly, while the XML form is a node the task builds within the document that will hold it.
 */
#include "synth/synthesis_results.h"

#include <cstdio>

#include "check/result_output.h"
#include "formats/xml_stream.h"
#include "runtime/messages.h"
#include "runtime/output_file.h"
#include "synth/synthesis_task.h"
#include "synth/unmapped_verilog.h"

void write_synthesis_xml(const std::string& output_file_name, SynthesisTask& task)
{
    XmlDocument document;
    document.append_node(task.make_xml_result(document));
    write_xml_plain(output_file_name, document);
}

void write_synthesis_results(SynthesisTask& task, const std::string& output_file_name)
{
    if (output_file_name.size() >= 2 && ends_with(output_file_name, ".v")) {
        FILE* file = fopen(output_file_name.c_str(), "w");
        if (file == nullptr) {
            // When the file cannot be opened the module goes to standard error after the warning,
            // so the derived result is still shown.
            report_warning(cannot_open_output_message(output_file_name));
            write_unmapped_verilog(task, stderr);
            return;
        }
        write_unmapped_verilog(task, file);
        close_output_file(file);
        return;
    }
    const std::string found =
        "Equations derived (literals=" + std::to_string(task.total_literals()) + ")";
    write_results_by_name(task, output_file_name, found.c_str(), "Cannot derive equation");
}
