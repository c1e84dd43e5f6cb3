/*
 * Flushes before checking for errors, since buffered data may fail only then; fclose still runs
 * after a failed flush, releasing the stream.
 */
#include "runtime/output_file.h"

#include "runtime/messages.h"

bool close_output_file(FILE* file, bool failure_reported)
{
    const bool written = fflush(file) == 0 && !ferror(file);
    const bool closed = fclose(file) == 0;
    if ((!written || !closed) && !failure_reported)
        report_error("cannot write a file");
    return written && closed;
}

bool flush_standard_output()
{
    return fflush(stdout) == 0 && !ferror(stdout);
}
