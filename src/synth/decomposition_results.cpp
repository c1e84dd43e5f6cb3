/*
 * Writes the outcome of a finished decomposition, either as a mapped netlist or as a one-line
 * summary. A name ending in ".v" selects the netlist; other names hand a success text and a
 * failure text to the result writer. The failure text may be a pointer into the success text, so
 * that string must stay alive until the writer returns.
 */
#include "synth/decomposition_results.h"

#include <cstdio>
#include <string>

#include "check/result_output.h"
#include "formats/xml_stream.h"
#include "runtime/messages.h"
#include "runtime/output_file.h"
#include "synth/logic_decomposition_task.h"
#include "synth/mapped_verilog.h"

void write_decomposition_results(LogicDecompositionTask& task, const std::string& name)
{
    if (ends_with(name, ".v")) {
        FILE* stream = fopen(name.c_str(), "w");
        if (!stream) {
            // The netlist still comes out on stderr after the warning, and that stream is not
            // closed here.
            report_warning(cannot_open_output_message(name));
            write_mapped_verilog(task.model(), task.solutions(), stderr);
            return;
        }
        write_mapped_verilog(task.model(), task.solutions(), stream);
        close_output_file(stream);
        return;
    }
    const std::string positive = decomposition_result_text(task.solutions());
    write_check_result(task, name, positive.c_str(),
                       decomposition_failure_text(task.model(), positive));
}

std::string decomposition_result_text(const SolutionList& solutions)
{
    double total = 0.0;
    // Decomposition solutions truncate before the sum is taken: areas 2.7 and 3.6 give 5, not 6.3.
    for (const auto& s : solutions.items)
        total += static_cast<double>(s->total_cost());
    return "Logic decomposition finished (area=" + format_fixed2(total) + ")";
}

const char* decomposition_failure_text(const StgNet& net, const std::string& positive)
{
    // Without output and internal signals no solution is the whole result.
    return net.outputs_begin == net.dummies_begin ? positive.c_str() : "Failed to decompose";
}
