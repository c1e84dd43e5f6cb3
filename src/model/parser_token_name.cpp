#include "model/parser_token_name.h"

#include <cstring>

namespace {

// Copies a double-quoted name without its quotes; -1 when the name must be
// kept as it is (an apostrophe, a comma, a backslash not doubled, or no
// closing quote).
std::ptrdiff_t strip_quotes(char* dest, const char* name)
{
    std::ptrdiff_t n = 0;
    for (const char* p = name + 1;; ++p) {
        char c = *p;
        switch (c) {
            case '\0':
            case '\'':
            case ',':
                return -1;
            case '\\':
                if (*++p != '\\')
                    return -1;
                break;
            case '"':
                if (dest)
                    dest[n] = '\0';
                return n;
            default:
                break;
        }
        if (dest)
            dest[n] = *p;
        ++n;
    }
}

}  // namespace

std::ptrdiff_t parser_token_display_name(char* dest, const char* name)
{
    if (*name == '"') {
        std::ptrdiff_t n = strip_quotes(dest, name);
        if (n >= 0)
            return n;
    }
    std::ptrdiff_t n = static_cast<std::ptrdiff_t>(strlen(name));
    if (dest)
        memcpy(dest, name, static_cast<size_t>(n) + 1);
    return n;
}
