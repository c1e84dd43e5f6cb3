#pragma once
// Verilog models of the cells of a GENLIB library, one module per cell
// with the library's cell and pin names: a combinational cell assigns its
// function to its output; a latch keeps its output in a register that its
// function, with the output fed back, sets from the inputs.
#include <string>

// The modules of the library text's cells (a later cell of a name already
// seen is left out); empty when the text is not GENLIB, after `*where` is
// set to the reason.
std::string verilog_cell_models(const std::string& genlib_text, std::string* where);
