/*
 * Drops texts above the current level; the rest go to standard error, flushed at once, after the
 * progress line is hidden, the formatted overload passing through the string one.
 */
#include "runtime/verbosity.h"

#include <cstdarg>
#include <cstdio>

#include "runtime/progress_line.h"

uint32_t g_verbosity = 0;

void print_verbose(uint32_t level, const char* format, ...)
{
    if (g_verbosity < level)
        return;
    va_list args;
    va_start(args, format);
    std::string s = format_message_v(format, args);
    va_end(args);
    print_verbose(level, s);
}

void print_verbose(uint32_t level, const std::string& text)
{
    if (g_verbosity < level)
        return;
    progress_hide();
    fwrite(text.data(), 1, text.size(), stderr);
    fflush(stderr);
}
