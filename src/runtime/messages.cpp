/*
 * Formats messages, writes them to a stream and ends the process when it cannot go on. Errors and
 * warnings go through print_to_stream and then raise the shared exit status, which the fatal path
 * reads back as the process's exit code. The remaining functions only build message texts for
 * their callers.
 */
#include "runtime/messages.h"

#include "runtime/progress_line.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "runtime/exit_status.h"
#include "runtime/runtime.h"

namespace {
constexpr size_t kMessageBuffer = 10000;
}

std::string format_message_v(const char* format, va_list args)
{
    char buffer[kMessageBuffer];
    int n = vsnprintf(buffer, sizeof buffer, format, args);
    if (n < 0)
        return std::string();
    // vsnprintf returns the length the whole text would have had, not what was stored: for 12000
    // characters the buffer holds 9999 and the final null.
    size_t len =
        static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1;
    return std::string(buffer, len);
}

std::string format_message(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string s = format_message_v(format, args);
    va_end(args);
    return s;
}

void print_to_stream(FILE* stream, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string s = format_message_v(format, args);
    va_end(args);
    // The progress line is hidden before the write, so the message does not run into it.
    progress_hide();
    fwrite(s.data(), 1, s.size(), stream);
    fflush(stream);
}

void report_error(const std::string& message)
{
    print_to_stream(stderr, "\nError: %s\n", message.c_str());
    raise_exit_status(STATUS_ERROR);
}

void report_warning(const std::string& message)
{
    print_to_stream(stderr, "\nWarning: %s\n", message.c_str());
    // Leaves the status at 2 if an error came before.
    raise_exit_status(STATUS_WARNING);
}

void report_hint(const std::string& hint)
{
    print_to_stream(stderr, "%s\n", hint.c_str());
}

[[noreturn]] void end_process(uint32_t code)
{
    // Flushed here because _Exit need not write out buffered output.
    std::fflush(stdout);
    std::fflush(stderr);
    if (!static_cleanup_is_safe())
        std::_Exit(static_cast<int>(code));
    std::exit(static_cast<int>(code));
}

[[noreturn]] void report_fatal_and_exit(const std::string& message, uint32_t status)
{
    static std::mutex fatal_mutex;
    fatal_mutex.lock();  // never released: the first caller ends the process
    report_error(message);
    raise_exit_status(status);
    // Raising to 0 changes nothing and returns the status reached so far. The exit code is thus
    // the highest level raised: after an out-of-memory status of 5, a fatal error with status 2
    // still ends with 5.
    end_process(raise_exit_status(STATUS_OK));
}

[[noreturn]] void internal_error(const std::string& what)
{
    // Writes directly instead of through print_to_stream, so neither the message buffer nor the
    // progress line is involved once an invariant is broken.
    std::fprintf(stderr, "\nInternal error: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

std::string format_fixed2(double value)
{
    return format_message("%.2f", value);
}

std::string cannot_open_input_message(const std::string& file_name)
{
    return "cannot open \"" + file_name + "\" for input";
}

std::string cannot_open_output_message(const std::string& file_name)
{
    return "cannot open \"" + file_name + "\" for output";
}

std::string cannot_read_message(const std::string& file_name, int error)
{
    // The reason is added only for a nonzero error, as in: cannot read "a": followed by the
    // system's text.
    return "cannot read \"" + file_name + "\"" + (error ? std::string(": ") + strerror(error) : "");
}

std::string syntax_error_message(const std::string& file_name, unsigned line)
{
    return "syntax error (file " + file_name + ", line " + format_message("%u", line) + ")";
}

std::string not_mci_format_message(const std::string& file_name)
{
    return "\"" + file_name + "\" is not in the *.mci format (or not little-endian)";
}

std::string no_such_solver_message(unsigned solver)
{
    return format_message("there is no SAT solver %u; the default SAT solver is used", solver);
}

std::string temp_file_delete_message(const std::string& file_name, const std::string& reason)
{
    return "failed to delete a temporary file " + file_name + ": " + reason;
}
