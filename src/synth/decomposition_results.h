#pragma once
// Output of a finished decomposition task.

class LogicDecompositionTask;

// The mapped Verilog netlist for a name ending in ".v"; the summary through
// the result writer.
void write_decomposition_results(LogicDecompositionTask& task);
