#pragma once
// Output of a finished decomposition task.
#include <string>

class LogicDecompositionTask;
class SolutionList;
class StgNet;

// The mapped Verilog netlist for a name ending in ".v"; the summary through
// the result writer.
void write_decomposition_results(LogicDecompositionTask& task, const std::string& name);
// "Logic decomposition finished (area=N.00)" over the truncated areas.
std::string decomposition_result_text(const SolutionList& solutions);
// The text for a run without solutions: "Failed to decompose", or the
// positive text when the net has no output or internal signal.
const char* decomposition_failure_text(const StgNet& net, const std::string& positive);
