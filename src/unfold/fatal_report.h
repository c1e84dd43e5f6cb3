#pragma once
#include <string>

// Reports a fatal error once for the whole process ("\nError: %s\n", status
// at least 2), flushes the streams and ends the process with the exit status
// without running static destructors, so it is safe on any worker thread.
// A second caller blocks until the process is gone.
[[noreturn]] void report_fatal_and_exit(const std::string& message);
