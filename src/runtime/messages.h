#pragma once
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

#include "runtime/exit_status.h"

#define KX_PRINTF(f, a) __attribute__((format(printf, f, a)))

// printf-style formatting, cut at 9,999 characters.
std::string format_message(const char* format, ...) KX_PRINTF(1, 2);
std::string format_message_v(const char* format, va_list args);

// Formats, writes to `stream` and flushes it.
void print_to_stream(FILE* stream, const char* format, ...) KX_PRINTF(2, 3);

// "\nError: %s\n" on standard error, status at least 2.
void report_error(const std::string& message);
// "\nWarning: %s\n" on standard error, status at least 1.
void report_warning(const std::string& message);
// A line that follows an error or warning to say what to do instead:
// "%s\n" on standard error; the status is not changed.
void report_hint(const std::string& hint);

// Ends a process that cannot go on, with `code`: the standard streams are
// flushed; static objects are cleaned up (`exit`) only on the main thread
// while no worker thread runs, otherwise they are left alone (`_Exit`), so
// no thread sees them destroyed. Temporary files stay behind.
[[noreturn]] void end_process(uint32_t code);
// Reports the error ("\nError: %s\n", status at least 2), raises the status
// to `status` and ends the process with it. The first caller of the process
// ends it; a second one, on another thread, blocks until the process is gone.
[[noreturn]] void report_fatal_and_exit(const std::string& message, uint32_t status = STATUS_ERROR);
// A broken invariant of the program: "\nInternal error: %s\n" on standard
// error, then abort.
[[noreturn]] void internal_error(const std::string& what);

std::string format_fixed2(double value);

std::string cannot_open_input_message(const std::string& file_name);
std::string cannot_open_output_message(const std::string& file_name);
// "cannot read" the file, with the reason of errno value `error` unless 0.
std::string cannot_read_message(const std::string& file_name, int error);
std::string syntax_error_message(const std::string& file_name, unsigned line);
std::string not_mci_format_message(const std::string& file_name);
std::string no_such_solver_message(unsigned solver);
std::string temp_file_delete_message(const std::string& file_name, const std::string& reason);
