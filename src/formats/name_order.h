#pragma once
// The order of nodes by name: shorter names first, then byte-wise smaller
// ones, equal names in their given order.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// The order of a stable sort of the nodes 0 .. count - 1 by name. The
// names name_of gives must stay in place until the order is returned.
std::vector<uint32_t> name_order(size_t count,
                                 const std::function<std::string_view(size_t)>& name_of);

// Sorts the nodes stably by name.
template <class Node>
void sort_nodes_by_name(std::vector<Node*>& nodes)
{
    const std::vector<uint32_t> order =
        name_order(nodes.size(), [&nodes](size_t i) { return std::string_view(nodes[i]->name); });
    std::vector<Node*> sorted(nodes.size());
    for (size_t i = 0; i < order.size(); ++i)
        sorted[i] = nodes[order[i]];
    nodes.swap(sorted);
}
