#pragma once
#include "driver/command_line.h"

// Writes the brief or the full help to the standard output; the full help
// prints the defaults it mentions and the cost texts from `line`.
void print_help(bool brief, const ParsedCommandLine& line);
// The first line of the help banner, with a line break.
void print_version();
