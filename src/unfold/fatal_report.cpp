/*
 * Ends the process on a fatal error; the exit status is read after the message is reported, so
 * that it covers this error.
 */
#include "unfold/fatal_report.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "runtime/exit_status.h"
#include "runtime/messages.h"

[[noreturn]] void report_fatal_and_exit(const std::string& message)
{
    static std::mutex fatal_mutex;
    fatal_mutex.lock();  // never released: the first caller ends the process
    report_error(message);
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(static_cast<int>(raise_exit_status(0)));
}
