#pragma once
// A quick scan of XML text for the depth of its element nesting, so that a
// document too deep for the recursive parser is refused before parsing.
#include <cstddef>

// Deepest elements a document may nest; real inputs stay below ten.
inline constexpr size_t kMaxXmlNesting = 1000;

// True when no element of `text` lies more than `limit` elements deep (an
// element at the top lies 1 deep). The
// scan follows the markup the parser knows (comments, CDATA, declarations,
// quoted attribute values); on malformed text it may count too deep but
// never too shallow, and the parser reports the syntax error.
bool xml_nesting_within(const char* text, size_t size, size_t limit);
