#pragma once
// The output file name of a run checked against the files the run reads and
// the other files it writes, so that a result never overwrites them.
#include "driver/command_line.h"

// True when the output file is none of them; otherwise false after the
// error "cannot open "<name>" for output: <why>".
bool output_file_is_free(const ParsedCommandLine& line);
