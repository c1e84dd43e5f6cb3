#pragma once
// The words of the Boolean-relation tables: one bit per input vertex (bit x
// for the vertex whose bit j is the value of input j), 64 bits for up to six
// inputs and 128 for seven.
#include <bit>
#include <cstddef>
#include <cstdint>

__extension__ typedef unsigned __int128 BrelWideBits;

inline unsigned bits_popcount(uint64_t v)
{
    return static_cast<unsigned>(std::popcount(v));
}

inline unsigned bits_popcount(BrelWideBits v)
{
    return bits_popcount(static_cast<uint64_t>(v)) + bits_popcount(static_cast<uint64_t>(v >> 64));
}

inline unsigned bits_countr_zero(uint64_t v)
{
    return static_cast<unsigned>(std::countr_zero(v));
}

inline unsigned bits_countr_zero(BrelWideBits v)
{
    const uint64_t low = static_cast<uint64_t>(v);
    return low ? bits_countr_zero(low) : 64 + bits_countr_zero(static_cast<uint64_t>(v >> 64));
}

inline size_t bits_hash(uint64_t v)
{
    return static_cast<size_t>((v ^ (v >> 29)) * 0x9E3779B97F4A7C15ull);
}

inline size_t bits_hash(BrelWideBits v)
{
    return bits_hash(static_cast<uint64_t>(v) ^ bits_hash(static_cast<uint64_t>(v >> 64)));
}

struct BitsHash {
    template <typename Bits>
    size_t operator()(Bits v) const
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
    } else {
        if (j == 6)
            return ~Bits{0} << 64;
        return (Bits{kLow[j]} << 64) | Bits{kLow[j]};
    }
}

// All vertices of k inputs.
template <typename Bits>
constexpr Bits bits_all(unsigned k)
{
    return (1u << k) == sizeof(Bits) * 8 ? ~Bits{0} : (Bits{1} << (1u << k)) - 1u;
}
