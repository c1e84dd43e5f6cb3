#pragma once
// Walks the non-empty subsets of a list in binary counting order: bit i of
// a counter stands for element i. For (p0, p1, p2): {p0}, {p1}, {p0, p1},
// {p2}, {p0, p2}, {p1, p2}, {p0, p1, p2}. Only the current subset is held.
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
