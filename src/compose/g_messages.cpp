/*
 * Builds the wording of the .g reader's messages as plain strings. Nothing is printed here, and
 * the caller decides whether a text is an error or a warning. Each function joins its own words
 * with the names or source text it is given and leaves the position suffix to one shared helper.
 */
#include "compose/g_messages.h"

#include "runtime/messages.h"

namespace {

std::string at(const std::string& text, const std::string& file, unsigned line)
{
    return text + " (file " + file + format_message(", line %u)", line);
}

}  // namespace

// The cast through signed char gives the same code whether or not plain char is signed: byte 0xE9
// is -23 and prints as 4294967273 with a 32-bit unsigned, while `A` prints as 65.
std::string invalid_character_message(char c, const std::string& file, unsigned line)
{
    // The code is the byte read as signed, printed unsigned.
    unsigned code = static_cast<unsigned>(static_cast<int>(static_cast<signed char>(c)));
    // A NUL byte would cut the message short wherever it is printed.
    const std::string shown = c == '\0' ? std::string("\\0") : std::string(1, c);
    return at("invalid character '" + shown + "', code " + format_message("%u", code), file, line);
}

std::string unexpected_eof_message(const std::string& file, unsigned line)
{
    return at("unexpected EOF", file, line);
}

// No break is put between `text` and the closing words, so they start a new line only if `text`
// ends with one. The initial state, timing and implementation messages work the same way.
std::string ignored_capacity_message(const std::string& text, const std::string& file,
                                     unsigned line)
{
    return at("place capacity information\n" + text + "is ignored", file, line);
}

std::string ignored_initial_state_message(const std::string& text, const std::string& file,
                                          unsigned line)
{
    return at("initial state information\n" + text + "is ignored", file, line);
}

std::string ignored_timing_message(const std::string& text, const std::string& file, unsigned line)
{
    return at("timing information\n" + text + "is ignored", file, line);
}

// Adds the line break after `text` itself, unlike the other messages about ignored sections.
std::string ignored_constraint_message(const std::string& text, const std::string& file,
                                       unsigned line)
{
    return at("concurrency reduction constraint\n" + text + "\nis ignored", file, line);
}

std::string ignored_implementation_message(const std::string& text, const std::string& file,
                                           unsigned line)
{
    return at("implementation information\n" + text + "is ignored", file, line);
}

std::string no_such_place_message(const std::string& name, const std::string& file, unsigned line)
{
    return at("there is no place " + name, file, line);
}

std::string undeclared_marked_place_message(const std::string& name, const std::string& file,
                                            unsigned line)
{
    return at("assigning marking to a place " + name + " that was not declared in the net", file,
              line);
}

// The names appear as passed, source first, as in `a+->b-`.
std::string duplicate_g_arc_message(const std::string& t1, const std::string& t2,
                                    const std::string& file, unsigned line)
{
    return at("the arc " + t1 + "->" + t2 + " is declared more then once", file, line);
}

std::string place_to_place_arc_message(const std::string& p1, const std::string& p2,
                                       const std::string& file, unsigned line)
{
    return at("cannot create a place-to-place arc: " + p1 + "->" + p2, file, line);
}

std::string repeated_marking_message(const std::string& name, const std::string& file,
                                     unsigned line)
{
    return at("marking assigned several times to place " + name +
                  ", all but last assignments are ignored",
              file, line);
}

// Takes the entry as text, so a count too large for an integer type can still be quoted.
std::string marking_out_of_range_message(const std::string& entry, const std::string& file,
                                         unsigned line)
{
    return at("token count out of range: " + entry, file, line);
}

std::string duplicate_signal_message(const std::string& name, const std::string& file,
                                     unsigned line)
{
    return at("signal " + name + " is declared more then once", file, line);
}
