#pragma once
// Order and set tests on lists of nodes by node index.
#include <algorithm>
#include <cstdint>

// Lexicographic by index; a proper prefix is less.
template <class ListA, class ListB>
bool node_ids_less(const ListA& a, const ListB& b)
{
    auto i = std::begin(a);
    auto j = std::begin(b);
    for (; i != std::end(a) && j != std::end(b); ++i, ++j)
        if ((*i)->index != (*j)->index)
            return (*i)->index < (*j)->index;
    return i == std::end(a) && j != std::end(b);
}

template <class ListA, class ListB>
bool node_ids_equal(const ListA& a, const ListB& b)
{
    return std::equal(std::begin(a), std::end(a), std::begin(b), std::end(b),
                      [](const auto* x, const auto* y) { return x->index == y->index; });
}

// Both sorted by index: every node of `sub` is in `super`.
template <class ListA, class ListB>
bool sorted_nodes_include(const ListB& super, const ListA& sub)
{
    auto i = std::begin(super);
    for (auto j = std::begin(sub); j != std::end(sub); ++j) {
        while (i != std::end(super) && (*i)->index < (*j)->index)
            ++i;
        if (i == std::end(super) || (*i)->index != (*j)->index)
            return false;
    }
    return true;
}

// Sorted by index: a node of that index is in the list.
template <class List>
bool sorted_nodes_contain(const List& list, uint32_t index)
{
    auto it = std::lower_bound(std::begin(list), std::end(list), index,
                               [](const auto* node, uint32_t i) { return node->index < i; });
    return it != std::end(list) && (*it)->index == index;
}

// Sorts by index and drops repeated nodes.
template <class Vector>
void sort_unique_nodes(Vector& nodes)
{
    std::sort(nodes.begin(), nodes.end(),
              [](const auto* x, const auto* y) { return x->index < y->index; });
    nodes.erase(std::unique(nodes.begin(), nodes.end(),
                            [](const auto* x, const auto* y) { return x->index == y->index; }),
                nodes.end());
}
