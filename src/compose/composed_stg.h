#pragma once
// The composed STG in flat tables: names in one buffer, the arcs of all
// places in one array and those of all transitions in another, so that a
// net of millions of nodes costs little more than its text.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/stg_net.h"

// Node i's arcs: the nodes [begin[i], postset_begin[i]) before it and
// [postset_begin[i], begin[i + 1]) after it.
struct ArcLists {
    std::vector<size_t> begin{0}, postset_begin;
    std::vector<uint32_t> nodes;

    size_t size() const { return postset_begin.size(); }
    std::span<const uint32_t> preset(size_t i) const
    {
        return {nodes.data() + begin[i], nodes.data() + postset_begin[i]};
    }
    std::span<const uint32_t> postset(size_t i) const
    {
        return {nodes.data() + postset_begin[i], nodes.data() + begin[i + 1]};
    }
    // Ends the lists of the next node: its preset is what was appended
    // since the previous node, up to `postset_start`.
    void close(size_t postset_start)
    {
        postset_begin.push_back(postset_start);
        begin.push_back(nodes.size());
    }
    void clear();
};

struct ComposedStg {
    // The signals only: no place or transition.
    StgNet signals;

    // Node names are [begin, begin + size) of `names`.
    struct Name {
        size_t begin;
        size_t size;
    };
    std::string names;

    std::vector<Name> place_names;
    std::vector<uint32_t> place_tokens;
    ArcLists place_arcs;  // of transitions

    std::vector<Name> transition_names;
    std::vector<uint32_t> transition_signal;
    std::vector<uint8_t> transition_sign;
    ArcLists transition_arcs;  // of places

    size_t place_count() const { return place_names.size(); }
    size_t transition_count() const { return transition_names.size(); }
    std::string_view name(Name n) const { return std::string_view(names).substr(n.begin, n.size); }
    std::string_view place_name(size_t p) const { return name(place_names[p]); }
    std::string_view transition_name(size_t t) const { return name(transition_names[t]); }
    Name add_name(std::string_view name);
};

// The same net as records.
std::unique_ptr<StgNet> to_stg_net(ComposedStg&& composed);
