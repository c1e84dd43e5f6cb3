/*
 * Decides in one forward pass whether the elements of an XML text nest no deeper than a limit,
 * without recursion or building a tree. The main loop jumps from one '<' to the next, and a helper
 * chosen by the following characters returns the position behind that construct. Only start and
 * end tags move the depth counter. A helper that finds no end returns `size`, which ends the scan.
 */
#include "formats/xml_nesting.h"

#include "formats/xml_chars.h"

#include <cstring>

namespace {

// Position just behind the first `end` at or after `from`, or `size`.
size_t skip_past(const char* text, size_t size, size_t from, const char* end)
{
    size_t n = strlen(end);
    for (size_t i = from; i + n <= size; ++i) {
        const void* hit = memchr(text + i, end[0], size - i);
        // The hit may lie too near the end for the whole of `end`, hence the second length test.
        // In "x--->" the dash at 1 fails to match "-->", the one at 2 matches, and 5 is returned.
        if (!hit)
            return size;
        i = static_cast<size_t>(static_cast<const char*>(hit) - text);
        if (i + n <= size && memcmp(text + i, end, n) == 0)
            return i + n;
    }
    return size;
}

// Behind the '>' that closes a tag starting at `from`, skipping quoted
// values; `empty` tells whether the tag ended with "/>".
size_t skip_tag(const char* text, size_t size, size_t from, bool& empty)
{
    char last = 0;
    for (size_t i = from; i < size; ++i) {
        char c = text[i];
        if (c == '"' || c == '\'') {
            const void* hit = memchr(text + i + 1, c, size - i - 1);
            if (!hit)
                return size;
            i = static_cast<size_t>(static_cast<const char*>(hit) - text);
            // A quoted value leaves its quote here, so a slash inside it, as in b="/", does not
            // make the tag look empty.
            last = c;
            continue;
        }
        if (c == '>') {
            empty = last == '/';
            return i + 1;
        }
        last = c;
    }
    empty = false;
    return size;
}

// Behind a DOCTYPE, whose bracketed internal subset may hold '>'.
size_t skip_doctype(const char* text, size_t size, size_t from)
{
    // Counts open brackets, so a '>' that ends a declaration in the subset is passed over; a stray
    // ']' is ignored to keep the count from wrapping.
    size_t brackets = 0;
    for (size_t i = from; i < size; ++i) {
        char c = text[i];
        if (c == '[')
            ++brackets;
        else if (c == ']' && brackets > 0)
            --brackets;
        else if (c == '>' && brackets == 0)
            return i + 1;
    }
    return size;
}

bool starts(const char* text, size_t size, size_t at, const char* prefix)
{
    size_t n = strlen(prefix);
    return at + n <= size && memcmp(text + at, prefix, n) == 0;
}

}  // namespace

bool xml_nesting_within(const char* text, size_t size, size_t limit)
{
    // The parser stops at the first zero byte.
    if (const void* zero = memchr(text, '\0', size))
        size = static_cast<size_t>(static_cast<const char*>(zero) - text);
    size_t depth = 0;
    size_t i = 0;
    while (i < size) {
        const void* hit = memchr(text + i, '<', size - i);
        if (!hit)
            break;
        i = static_cast<size_t>(static_cast<const char*>(hit) - text) + 1;
        if (i >= size)
            break;
        if (text[i] == '?') {
            i = skip_past(text, size, i + 1, "?>");
        } else if (starts(text, size, i, "!--")) {
            // Starting behind "!--" keeps the opening dashes from serving as part of the closing
            // "-->".
            i = skip_past(text, size, i + 3, "-->");
        } else if (starts(text, size, i, "![CDATA[")) {
            i = skip_past(text, size, i + 8, "]]>");
        } else if (starts(text, size, i, "!DOCTYPE") && i + 8 < size && xml_blank(text[i + 8])) {
            i = skip_doctype(text, size, i + 8);
        } else if (text[i] == '!') {
            // Must stay after the three more specific '!' cases, which may contain '>' before
            // their real end.
            i = skip_past(text, size, i + 1, ">");
        } else if (text[i] == '/') {
            bool empty = false;
            i = skip_tag(text, size, i + 1, empty);
            // Names are not matched, and a surplus end tag leaves the depth at 0.
            if (depth > 0)
                --depth;
        } else {
            bool empty = false;
            i = skip_tag(text, size, i, empty);
            // Tested before an empty element is taken back, so it counts as a level: with limit 2,
            // a childless element at depth 3 fails even when written with "/>".
            if (++depth > limit)
                return false;
            if (empty)
                --depth;
        }
    }
    return true;
}
