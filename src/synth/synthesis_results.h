#pragma once
// Output of the equations of a finished synthesis task.
#include <string>

class SynthesisTask;

// A name ending in ".v" gets the Verilog module; otherwise the summary and
// the equations go where the check results go (standard output, an XML
// result document, or a text file).
void write_synthesis_results(SynthesisTask& task, const std::string& output_file_name);
// The task's result element as the root of a new document in the file.
void write_synthesis_xml(const std::string& output_file_name, SynthesisTask& task);
