#pragma once
// The equations of a finished synthesis task as one Verilog module of
// continuous assignments; alternatives after the first are commented out.
#include <cstdio>

class SynthesisTask;

void write_unmapped_verilog(SynthesisTask& task, FILE* stream);
