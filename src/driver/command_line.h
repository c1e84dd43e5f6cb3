#pragma once
#include <memory>
#include <string>

#include "runtime/option_map.h"

// The options map with every key at its default, in insertion order.
OptionMap default_options();

// Parses `kelvix [-h]` or `kelvix mode [options] inputfilename
// [outputfilename]` into an options map, the three global strings and the
// cost-expression table. Null when help was printed or an error was
// reported.
std::unique_ptr<OptionMap> parse_command_line(int argc, char** argv);

std::string option_error_exclusive(const std::string& pair);
std::string option_error_invalid_in_mode(const std::string& argument);
