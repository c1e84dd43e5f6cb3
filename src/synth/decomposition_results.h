#pragma once
// Output of a finished decomposition task.
#include <string>

class LogicDecompositionTask;
class SolutionList;

// The mapped Verilog netlist for a name ending in ".v"; the summary through
// the result writer.
void write_decomposition_results(LogicDecompositionTask& task);
// "Logic decomposition finished (area=N.00)" over the truncated areas.
std::string decomposition_result_text(const SolutionList& solutions);
