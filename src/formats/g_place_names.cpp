/*
 * Picks names for places so that .g text read back gives the same places. A name is split into its
 * name part and an optional sign and number, and the name part is looked up among the signals. The
 * constructor walks the places in index order, collects those whose names fail or repeat, and then
 * stores a generated name for each by index. It keeps a reference to `names`, so that vector must
 * outlive the object.
 */
#include "formats/g_place_names.h"

namespace {

bool name_start(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$' || c == ':' ||
           c == '@';
}

bool name_char(char c)
{
    return name_start(c) || (c >= '0' && c <= '9');
}

// The length of the name part of a node, or 0 when `text` is no node.
size_t node_name_length(std::string_view text)
{
    if (text.empty() || !name_start(text[0]))
        return 0;
    size_t i = 1;
    while (i < text.size() && name_char(text[i]))
        ++i;
    // For "a+/2" this keeps 1 while the scan goes on to the end; "a/" and "a+b" both give 0.
    const size_t name_end = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-' || text[i] == '~'))
        ++i;
    if (i < text.size() && text[i] == '/') {
        size_t digits = ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        if (i == digits)
            return 0;
    }
    return i == text.size() ? name_end : 0;
}

using NameSet = std::unordered_set<std::string_view>;

}  // namespace

bool g_place_name_readable(std::string_view name, const NameSet& signals)
{
    size_t length = node_name_length(name);
    return length > 0 && signals.count(name.substr(0, length)) == 0;
}

GPlaceNames::GPlaceNames(const std::vector<std::string_view>& names,
                         const std::vector<bool>& by_name,
                         const std::vector<std::string_view>& signals)
    : names_(names)
{
    const NameSet signal_set(signals.begin(), signals.end());
    NameSet written;
    written.reserve(names.size());
    std::vector<uint32_t> unreadable;
    for (uint32_t p = 0; p < names.size(); ++p) {
        if (!by_name[p])
            continue;
        if (!g_place_name_readable(names[p], signal_set) || !written.insert(names[p]).second)
            unreadable.push_back(p);
    }
    if (unreadable.empty())
        return;
    // Covers places not written by name too, so a generated name cannot equal one of theirs.
    const NameSet taken(names.begin(), names.end());
    uint64_t n = 0;
    for (uint32_t p : unreadable) {
        std::string fresh;
        do
            fresh = "p_" + std::to_string(++n);
        while (taken.count(fresh) || signal_set.count(fresh));
        renamed_.emplace(p, std::move(fresh));
    }
}
