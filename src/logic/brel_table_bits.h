/*
 * Gives words of 64, 128 and 256 bits one common set of operations, so that table code can be
 * written once as templates over the word type. The two narrower types use built-in operators, and
 * the 256-bit struct supplies matching ones over four 64-bit words. Overloaded functions add
 * counting, scanning, truncating and hashing, with wider values handled in 64-bit pieces. The mask
 * builders choose their form from the size of the type.
 */
#pragma once
// The words of the Boolean-relation tables: one bit per input vertex (bit x
// for the vertex whose bit j is the value of input j), 64 bits for up to six
// inputs, 128 for seven and 256 for eight.
#include <bit>
#include <cstddef>
#include <cstdint>

__extension__ typedef unsigned __int128 BrelWideBits;

// 256 bits, word 0 the lowest.
struct BrelWord256 {
    uint64_t w[4] = {0, 0, 0, 0};

    constexpr BrelWord256() = default;
    // Being implicit, this lets template code write v & 1 or v - 1 for the struct as for the
    // built-in words.
    constexpr BrelWord256(uint64_t v) : w{v, 0, 0, 0} {}

    constexpr explicit operator bool() const { return (w[0] | w[1] | w[2] | w[3]) != 0; }
    constexpr bool operator==(const BrelWord256& o) const
    {
        return w[0] == o.w[0] && w[1] == o.w[1] && w[2] == o.w[2] && w[3] == o.w[3];
    }
    constexpr BrelWord256 operator~() const { return from(~w[0], ~w[1], ~w[2], ~w[3]); }
    constexpr BrelWord256& operator&=(const BrelWord256& o)
    {
        for (unsigned i = 0; i < 4; ++i)
            w[i] &= o.w[i];
        return *this;
    }
    constexpr BrelWord256& operator|=(const BrelWord256& o)
    {
        for (unsigned i = 0; i < 4; ++i)
            w[i] |= o.w[i];
        return *this;
    }
    constexpr BrelWord256& operator^=(const BrelWord256& o)
    {
        for (unsigned i = 0; i < 4; ++i)
            w[i] ^= o.w[i];
        return *this;
    }
    friend constexpr BrelWord256 operator&(BrelWord256 a, const BrelWord256& b) { return a &= b; }
    friend constexpr BrelWord256 operator|(BrelWord256 a, const BrelWord256& b) { return a |= b; }
    friend constexpr BrelWord256 operator^(BrelWord256 a, const BrelWord256& b) { return a ^= b; }
    constexpr BrelWord256 operator<<(unsigned s) const
    {
        BrelWord256 r;
        const unsigned words = s / 64, bits = s % 64;
        // A shift by 70 gives words = 1 and bits = 6, so word 2 becomes w[1] << 6 with the top 6
        // bits of w[0] below. From 256 up the loop body never runs and the result is zero.
        for (unsigned i = 3 + 1; i-- > words;) {
            const unsigned from_word = i - words;
            r.w[i] = w[from_word] << bits;
            // With bits at 0 the partner shift would be by 64, which is undefined for a 64-bit
            // word.
            if (bits && from_word > 0)
                r.w[i] |= w[from_word - 1] >> (64 - bits);
        }
        return r;
    }
    constexpr BrelWord256 operator>>(unsigned s) const
    {
        BrelWord256 r;
        const unsigned words = s / 64, bits = s % 64;
        for (unsigned i = 0; i + words < 4; ++i) {
            const unsigned from_word = i + words;
            r.w[i] = w[from_word] >> bits;
            if (bits && from_word < 3)
                r.w[i] |= w[from_word + 1] << (64 - bits);
        }
        return r;
    }
    constexpr BrelWord256 operator-(const BrelWord256& o) const
    {
        BrelWord256 r;
        uint64_t borrow = 0;
        for (unsigned i = 0; i < 4; ++i) {
            const uint64_t d = w[i] - o.w[i];
            // A borrow leaves this word if it is below its subtrahend, or if the difference is 0
            // and a borrow comes in. Taking 1 from the lone bit 64 thus makes word 0 all ones and
            // word 1 zero, as v & (v - 1) needs to clear the lowest set bit.
            const uint64_t out = (w[i] < o.w[i]) || (d < borrow) ? 1 : 0;
            r.w[i] = d - borrow;
            borrow = out;
        }
        return r;
    }

private:
    static constexpr BrelWord256 from(uint64_t a, uint64_t b, uint64_t c, uint64_t d)
    {
        BrelWord256 r;
        r.w[0] = a;
        r.w[1] = b;
        r.w[2] = c;
        r.w[3] = d;
        return r;
    }
};

// By halves, quarters and bytes: without a population-count instruction
// std::popcount is a library call.
inline unsigned bits_popcount(uint64_t v)
{
    // Each field ends up holding its own bit count: a byte 0xFF becomes 0xAA (2 per pair), 0x44 (4
    // per nibble), then 8. The multiplication sums all bytes into the top one, where the maximum
    // of 64 fits.
    v -= (v >> 1) & 0x5555555555555555ull;
    v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<unsigned>((v * 0x0101010101010101ull) >> 56);
}

inline unsigned bits_popcount(BrelWideBits v)
{
    return bits_popcount(static_cast<uint64_t>(v)) + bits_popcount(static_cast<uint64_t>(v >> 64));
}

inline unsigned bits_popcount(const BrelWord256& v)
{
    return bits_popcount(v.w[0]) + bits_popcount(v.w[1]) + bits_popcount(v.w[2]) +
           bits_popcount(v.w[3]);
}

inline unsigned bits_countr_zero(uint64_t v)
{
    return static_cast<unsigned>(std::countr_zero(v));
}

inline unsigned bits_countr_zero(BrelWideBits v)
{
    const uint64_t low = static_cast<uint64_t>(v);
    // Zero gives 128, the full width, because std::countr_zero of a zero word is 64.
    return low ? bits_countr_zero(low) : 64 + bits_countr_zero(static_cast<uint64_t>(v >> 64));
}

inline unsigned bits_countr_zero(const BrelWord256& v)
{
    for (unsigned i = 0; i < 4; ++i)
        if (v.w[i])
            return 64 * i + bits_countr_zero(v.w[i]);
    return 256;
}

// The vertices 0 to 63.
inline uint64_t bits_low_word(uint64_t v)
{
    return v;
}

inline uint64_t bits_low_word(BrelWideBits v)
{
    return static_cast<uint64_t>(v);
}

inline uint64_t bits_low_word(const BrelWord256& v)
{
    return v.w[0];
}

inline size_t bits_hash(uint64_t v)
{
    // Multiplication carries only upward, so high bits are folded down first to reach the low bits
    // of the hash.
    return static_cast<size_t>((v ^ (v >> 29)) * 0x9E3779B97F4A7C15ull);
}

inline size_t bits_hash(BrelWideBits v)
{
    return bits_hash(static_cast<uint64_t>(v) ^ bits_hash(static_cast<uint64_t>(v >> 64)));
}

inline size_t bits_hash(const BrelWord256& v)
{
    size_t h = 0;
    for (uint64_t word : v.w)
        h = bits_hash(word ^ h);
    return h;
}

// The overloads must stay declared above this template: for built-in types, only those visible
// here are found.
struct BitsHash {
    template <typename Bits>
    size_t operator()(const Bits& v) const
    {
        return bits_hash(v);
    }
};

// The vertices where input j is 1.
template <typename Bits>
constexpr Bits bits_input_mask(unsigned j)
{
    constexpr uint64_t kLow[6] = {0xAAAAAAAAAAAAAAAAull, 0xCCCCCCCCCCCCCCCCull,
                                  0xF0F0F0F0F0F0F0F0ull, 0xFF00FF00FF00FF00ull,
                                  0xFFFF0000FFFF0000ull, 0xFFFFFFFF00000000ull};
    if constexpr (sizeof(Bits) == sizeof(uint64_t)) {
        return kLow[j];
    } else if constexpr (sizeof(Bits) == 2 * sizeof(uint64_t)) {
        if (j == 6)
            return ~Bits{0} << 64;
        return (Bits{kLow[j]} << 64) | Bits{kLow[j]};
    } else {
        Bits r;
        // Inputs 6 and 7 are constant within a word and follow the word number: input 7 fills
        // words 2 and 3.
        for (unsigned i = 0; i < 4; ++i)
            r.w[i] = j < 6 ? kLow[j] : ((i >> (j - 6)) & 1) ? ~uint64_t{0} : 0;
        return r;
    }
}

// All vertices of k inputs.
template <typename Bits>
constexpr Bits bits_all(unsigned k)
{
    // The full-width case is separate because shifting a built-in word by its own width is
    // undefined. For k = 3 the other branch gives (1 << 8) - 1 = 0xFF.
    return (1u << k) == sizeof(Bits) * 8 ? ~Bits{0} : (Bits{1} << (1u << k)) - 1u;
}
