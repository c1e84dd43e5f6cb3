#pragma once
#include <memory>
#include <string>

#include "model/cost_expression.h"
#include "runtime/options.h"

// What the command line gives a run besides the file names.
struct ParsedCommandLine {
    Options options;
    CostTexts cost_texts = default_cost_texts();
    // The text after -d, as its mode takes it: the VELIQ predicate (or
    // @filename) of -F and -Fs, the GENLIB file of -T (empty: the built-in
    // library).
    std::string predicate_source;
    std::string gate_library_file;
    std::string input_file_name;
    // Empty: the results go to standard output.
    std::string output_file_name;
};

// Parses `kelvix [-h]` or `kelvix mode [options] inputfilename
// [outputfilename]`. Null when help was
// printed or an error was reported. The cost texts may point into argv.
std::unique_ptr<ParsedCommandLine> parse_command_line(int argc, char** argv);

std::string option_error_exclusive(const std::string& pair);
std::string option_error_invalid_in_mode(const std::string& argument);
