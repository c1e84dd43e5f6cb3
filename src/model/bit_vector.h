#pragma once
// Growable bit vector used as a set of indices. The word array always has
// bit_count / 32 + 1 words; bits at positions bit_count and above stay 0.
#include <algorithm>
#include <cstdint>
#include <vector>

class BitVector {
public:
    std::vector<uint32_t> words;
    uint32_t bit_count = 0;

    BitVector() : words(1, 0) {}
    explicit BitVector(uint32_t bits) : words(bits / 32 + 1, 0), bit_count(bits) {}

    bool test(uint32_t i) const { return (words[i >> 5] >> (i & 31)) & 1u; }
    void set(uint32_t i) { words[i >> 5] |= 1u << (i & 31); }
    void clear(uint32_t i) { words[i >> 5] &= ~(1u << (i & 31)); }
    void flip(uint32_t i) { words[i >> 5] ^= 1u << (i & 31); }
    void clear_all() { std::fill(words.begin(), words.end(), 0u); }

    // Number of set bits.
    uint32_t count() const;
    // Every one of the bit_count bits is set (true when empty).
    bool all_ones() const;

    // -1, 0 or 1: a shorter vector is smaller; for equal lengths the lowest
    // differing position decides, the vector with the bit set being greater.
    static int compare(const BitVector& a, const BitVector& b);
    // a &= b over b's length; b not longer than a, both non-empty.
    static void and_assign(BitVector& a, const BitVector& b);
    // a takes b's bits below b.bit_count and ones from there to its end;
    // b not longer than a.
    static void assign_pad_ones(BitVector& a, const BitVector& b);

    friend bool operator==(const BitVector& a, const BitVector& b) { return compare(a, b) == 0; }
};
