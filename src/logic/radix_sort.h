#pragma once
// A stable sort of items by 64-bit keys, one pass per byte in which some
// keys differ.
#include <cstddef>
#include <cstdint>
#include <vector>

template <class Item, class KeyOf>
void radix_sort(std::vector<Item>& items, KeyOf key_of)
{
    if (items.empty())
        return;
    uint64_t differ = 0;
    const uint64_t first = key_of(items.front());
    for (const Item& item : items)
        differ |= key_of(item) ^ first;
    std::vector<Item> next(items.size());
    for (uint32_t shift = 0; shift < 64; shift += 8) {
        if (((differ >> shift) & 0xffu) == 0)
            continue;
        size_t start[257] = {};
        for (const Item& item : items)
            ++start[((key_of(item) >> shift) & 0xffu) + 1];
        for (uint32_t b = 0; b < 256; ++b)
            start[b + 1] += start[b];
        for (const Item& item : items)
            next[start[(key_of(item) >> shift) & 0xffu]++] = item;
        items.swap(next);
    }
}
