#pragma once
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

// Bytes [first, first + 8) of a name as a big-endian word, zeros past its
// end: words of equal-length names compare as their bytes do.
inline uint64_t name_word(std::string_view name, size_t first)
{
    unsigned char bytes[8] = {};
    if (first < name.size())
        std::memcpy(bytes, name.data() + first, std::min<size_t>(8, name.size() - first));
    uint64_t word;
    std::memcpy(&word, bytes, 8);
    if constexpr (std::endian::native == std::endian::little)
        word = __builtin_bswap64(word);
    return word;
}
