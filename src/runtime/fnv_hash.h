#pragma once
// 32-bit FNV-1a hashes and the step that folds one hash into another.
#include <cstddef>
#include <cstdint>

inline uint32_t fnv1a_hash(const void* data, size_t count)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    uint32_t h = 0x811c9dc5u;
    for (size_t i = 0; i < count; ++i) {
        h ^= bytes[i];
        h *= 16777619u;
    }
    return h;
}

// The four bytes of a word, lowest first.
inline uint32_t fnv1a_word(uint32_t w)
{
    uint32_t h = 0x811c9dc5u;
    for (int i = 0; i < 4; ++i) {
        h ^= (w >> (8 * i)) & 0xffu;
        h *= 16777619u;
    }
    return h;
}

inline uint32_t hash_combine(uint32_t h, uint32_t x)
{
    return h ^ ((h >> 2) + 0x9e3779b9u + (h << 6) + x);
}
