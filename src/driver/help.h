#pragma once
#include "runtime/options.h"

// Writes the brief or the full help to the standard output; the full help
// prints the defaults it mentions from `options` and the current
// cost-expression texts.
void print_help(bool brief, const Options& options);
// The first line of the help banner, with a line break.
void print_version();
