/*
 * Builds the short texts of insertions and reductions from the names of their places and
 * transitions. The insertion kind picks the layout, and the two list functions join the single
 * texts with their own separators. Node pointers are followed without a null check, except for a
 * reduction's target.
 */
#include "resolve/transformation_text.h"

namespace {

// The separator starts empty and becomes a comma after the first name, so an empty list adds
// nothing and no comma trails.
template <class List>
void append_names(std::string& out, const List& nodes)
{
    const char* separator = "";
    for (const auto* node : nodes) {
        out += separator;
        out += node->name;
        separator = ",";
    }
}

// The places, braced unless there is exactly one; nothing when they are
// all of the side they come from.
void append_place_part(std::string& out, const std::vector<StgPlace*>& places, uint32_t side_size)
{
    // Only the counts are compared, which relies on the places being distinct members of that
    // side. For a transition t with preset p, q: taking p alone gives "p|t", taking both gives
    // "|t".
    if (places.size() == side_size)
        return;
    bool braces = places.size() != 1;
    if (braces)
        out += '{';
    append_names(out, places);
    if (braces)
        out += '}';
}

}  // namespace

std::string insertion_text(const SignalInsertion& r)
{
    std::string out;
    switch (r.kind) {
        case INSERT_BEFORE:
            append_place_part(out, r.places, r.t->preset.size);
            out += '|';
            out += r.t->name;
            break;
        case INSERT_AFTER:
            out += r.t->name;
            out += '|';
            append_place_part(out, r.places, r.t->postset.size);
            break;
        // The star in the arrow shows that the insertion is marked.
        case INSERT_CONCURRENT:
            out += r.u->name;
            out += r.marked ? " -||*-> " : " -||-> ";
            out += r.t->name;
            break;
        // Every other kind is written as sources and targets, both always braced, as in
        // "{a*,b}-$->{c}" where the first source is marked.
        default:
            out += '{';
            for (size_t i = 0; i < r.sources.size(); ++i) {
                if (i != 0)
                    out += ',';
                out += r.sources[i]->name;
                // marks may have fewer bits than there are sources; the bound keeps the test in
                // range, and sources beyond it count as unmarked.
                if (i < r.marks.bit_count && r.marks.test(static_cast<uint32_t>(i)))
                    out += '*';
            }
            out += "}-$->{";
            append_names(out, r.targets);
            out += '}';
            break;
    }
    return out;
}

std::string insertion_to_string(const std::vector<SignalInsertion>& list)
{
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i != 0)
            out += ", ";
        out += insertion_text(list[i]);
    }
    return out;
}

std::string insertion_pointers_text(const std::vector<const SignalInsertion*>& list)
{
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i != 0)
            out += "\n ";
        out += insertion_text(*list[i]);
    }
    return out;
}

std::string reduction_to_string(const ConcurrencyReduction& r)
{
    std::string out;
    // One source stands bare, as in "a --> b"; several, or none, get braces.
    bool braces = r.sources.size() != 1;
    if (braces)
        out += '{';
    append_names(out, r.sources);
    if (braces)
        out += '}';
    out += r.marked ? " -*-> " : " --> ";
    // Without a target the text ends after the arrow.
    if (r.target != nullptr)
        out += r.target->name;
    return out;
}
