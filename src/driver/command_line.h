#pragma once
#include <memory>
#include <string>

#include "runtime/options.h"

// Parses `kelvix [-h]` or `kelvix mode [options] inputfilename
// [outputfilename]` into the options, the three global strings and the
// cost-expression table. Null when help was printed or an error was
// reported.
std::unique_ptr<Options> parse_command_line(int argc, char** argv);

std::string option_error_exclusive(const std::string& pair);
std::string option_error_invalid_in_mode(const std::string& argument);
