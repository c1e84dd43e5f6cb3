#pragma once
#include <cstddef>

// The display form of a parser token name, as verbose syntax errors show it:
// a double-quoted name loses its quotes (a doubled backslash inside becomes
// one); a quoted name holding an apostrophe, a comma or another backslash
// sequence, and any unquoted name, is copied unchanged. Writes to `dest`
// unless it is null; returns the length of the copy (no terminating zero
// is counted or written).
std::ptrdiff_t parser_token_display_name(char* dest, const char* name);
