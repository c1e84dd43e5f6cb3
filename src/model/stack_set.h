#pragma once
// A stack of integers in 0..n with a membership bit per value; clearing
// costs time proportional to the size, not to n.
#include <cstdint>
#include <vector>

#include "model/bit_vector.h"

class StackSet {
public:
    std::vector<uint32_t> items;  // `capacity` slots
    uint32_t size = 0;
    uint32_t capacity = 0;
    BitVector member_bits;  // n + 1 bits
    uint32_t member_bit_count = 0;

    explicit StackSet(uint32_t n)
        : items(n), capacity(n), member_bits(n + 1), member_bit_count(n + 1)
    {
    }

    bool contains(uint32_t x) const { return member_bits.test(x); }
    bool empty() const { return size == 0; }
    // Pushes x unless it is already held; true when pushed.
    bool push(uint32_t x)
    {
        if (member_bits.test(x))
            return false;
        member_bits.set(x);
        items[size++] = x;
        return true;
    }
    uint32_t pop()
    {
        const uint32_t x = items[--size];
        member_bits.clear(x);
        return x;
    }
    // Pushes the index of each node of the list not held yet, in list order.
    template <class NodeList>
    void push_all_new(const NodeList& nodes)
    {
        for (const auto* node : nodes)
            push(node->index);
    }
    // Pushes every value held by other that is not held yet, in other's order.
    void push_all_new(const StackSet& other)
    {
        for (uint32_t i = 0; i < other.size; ++i)
            push(other.items[i]);
    }
    // Drops every value held by other, keeping the order of the rest.
    void remove_members_of(const StackSet& other)
    {
        uint32_t kept = 0;
        for (uint32_t i = 0; i < size; ++i) {
            const uint32_t x = items[i];
            if (x < other.member_bits.bit_count && other.contains(x))
                member_bits.clear(x);
            else
                items[kept++] = x;
        }
        size = kept;
    }
    void clear()
    {
        for (uint32_t i = 0; i < size; ++i)
            member_bits.clear(items[i]);
        size = 0;
    }
};
