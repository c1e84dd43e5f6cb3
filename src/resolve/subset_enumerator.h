#pragma once
// Walks the non-empty subsets of a list in binary counting order: bit i of
// a counter stands for element i. For (p0, p1, p2): {p0}, {p1}, {p0, p1},
// {p2}, {p0, p2}, {p1, p2}, {p0, p1, p2}. Only the current subset is held.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/bit_vector.h"

template <class List>
class SubsetEnumerator {
public:
    explicit SubsetEnumerator(const List& list)
        : list_(list), bits_(static_cast<uint32_t>(list.size()))
    {
    }

    // Adds one to the counter; from all ones it wraps to the empty subset.
    // True while some bit is set.
    bool next()
    {
        const uint32_t n = bits_.bit_count;
        for (uint32_t i = 0; i < n; ++i) {
            if (!bits_.test(i)) {
                bits_.set(i);
                return true;
            }
            bits_.clear(i);
        }
        return false;
    }

    // The elements of the current subset, in list order.
    auto members() const
    {
        std::vector<typename List::value_type> out;
        for (uint32_t i = 0; i < bits_.bit_count; ++i)
            if (bits_.test(i))
                out.push_back(list_[i]);
        return out;
    }

private:
    const List& list_;
    BitVector bits_;
};

// The subsets that a candidate insertion may take of a list of places:
// every non-empty one of a list of at most kEverySubsetUpTo elements, in
// the order above. A longer list (concurrency reductions can pile their
// places up in one preset, doubling the subsets each time) gives its
// single elements and pairs, in the same order, and then the whole list.
inline constexpr uint32_t kEverySubsetUpTo = 8;

template <class List>
std::vector<std::vector<typename List::value_type>> candidate_subsets(const List& list)
{
    std::vector<std::vector<typename List::value_type>> out;
    if (list.size() <= kEverySubsetUpTo) {
        SubsetEnumerator<List> subsets(list);
        while (subsets.next())
            out.push_back(subsets.members());
        return out;
    }
    for (size_t j = 0; j < list.size(); ++j) {
        out.push_back({list[j]});
        for (size_t i = 0; i < j; ++i)
            out.push_back({list[i], list[j]});
    }
    out.emplace_back(list.begin(), list.end());
    return out;
}
