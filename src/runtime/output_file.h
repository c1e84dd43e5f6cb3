#pragma once
// Closing the files and streams that results are written to, so that a full
// disk or a closed pipe is reported instead of passing as a success.
#include <cstdio>

// Closes `file`; true when every write to it and the close succeeded.
// Otherwise false, after the error "cannot write a file" unless the writer
// has already reported its failure (`failure_reported`).
bool close_output_file(FILE* file, bool failure_reported = false);

// Flushes the standard output; true when everything written to it arrived.
bool flush_standard_output();
