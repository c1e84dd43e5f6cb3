#pragma once
// The verbosity level and the progress, statistics and debug texts it lets
// through to standard error.
#include <cstdint>
#include <string>
#include <type_traits>

#include "runtime/messages.h"

// Verbosity level 0-9, copied from the option `verbosity`.
extern uint32_t g_verbosity;

// Whether the verbosity is `level` or more: for the work that a level asks
// for besides its texts (intermediate STGs written, results written to
// standard error, caches bypassed so that every step writes its trace).
inline bool verbose_at(uint32_t level)
{
    return g_verbosity >= level;
}

// At verbosity `level` and above: formats (cut at 9,999 characters, as
// format_message), writes to standard error and flushes it.
void print_verbose(uint32_t level, const char* format, ...) KX_PRINTF(2, 3);
// At verbosity `level` and above: writes `text` whole and flushes.
void print_verbose(uint32_t level, const std::string& text);
// At verbosity `level` and above: writes the text that `make_text` returns;
// below it the text is not built.
template <typename MakeText>
requires std::is_invocable_r_v<std::string, MakeText&>
void print_verbose(uint32_t level, MakeText&& make_text)
{
    if (g_verbosity >= level)
        print_verbose(level, std::string(make_text()));
}
